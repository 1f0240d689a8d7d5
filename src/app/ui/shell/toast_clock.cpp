/*
 * Mirrors the store's toast in m_shown and runs one timer, whose callback clears the text it was
 * started for.
 */
#include "ui/shell/toast_clock.h"

#include "store/state_store.h"

namespace tolvane {

ToastClock::ToastClock(StateStore& store, TimerSource& timers, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_timer(timers.createTimer())
{
    connect(&m_store, &StateStore::toastChanged, this, [this] { toastChanged(); });
    // Picks up a toast set before the connection existed; with none, both optionals are empty and
    // the call returns early.
    toastChanged();
}

ToastClock::~ToastClock() = default;

void ToastClock::toastChanged()
{
    const std::optional<QString>& toast = m_store.toast();
    if (toast == m_shown)
        return;
    m_shown = toast;
    if (!toast) {
        m_timer->stop();
        return;
    }
    m_timer->start(shownFor, false, [this] {
        if (m_store.toast() == m_shown)
            m_store.clearToast();
    });
}

} // namespace tolvane
