#pragma once

#include "base/timer_source.h"

#include <memory>
#include <optional>

#include <QObject>
#include <QString>

namespace tolvane {

class StateStore;

// Clears the store's toast 2.6 s after a text is first shown. A different text restarts the time; the
// same text set again neither restarts nor extends it; a toast cleared elsewhere cancels the wait.
class ToastClock final : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds shownFor{2600};

    ToastClock(StateStore& store, TimerSource& timers, QObject* parent = nullptr);
    ~ToastClock() override;

private:
    void toastChanged();

    StateStore& m_store;
    std::unique_ptr<Timer> m_timer;
    std::optional<QString> m_shown;
};

} // namespace tolvane
