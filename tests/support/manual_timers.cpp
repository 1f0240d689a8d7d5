/*
 * Simulated time for code that takes its timers from a TimerSource. Each ManualTimer lists the
 * address of its entry with its ManualTimers while it lives, so the ManualTimers must outlive it.
 * advance() moves both clocks to the earliest due entry, calls it back and looks again until
 * nothing is due by the target.
 */
#include "support/manual_timers.h"

#include <algorithm>

#include <QTimeZone>

namespace tolvane::test {

struct ManualTimers::Entry {
    bool active = false;
    bool repeating = false;
    qint64 intervalMs = 0;
    qint64 dueMs = 0;
    std::function<void()> callback;
};

class ManualTimer final : public Timer {
public:
    ManualTimer(ManualTimers& owner)
        : m_owner(owner)
    {
        m_owner.m_timers.push_back(&m_entry);
    }

    ~ManualTimer() override
    {
        auto& timers = m_owner.m_timers;
        timers.erase(std::remove(timers.begin(), timers.end(), &m_entry), timers.end());
    }

    void start(std::chrono::milliseconds interval, bool repeating, std::function<void()> callback) override
    {
        m_entry.active = true;
        m_entry.repeating = repeating;
        // At least 1 ms: a repeating timer of 0 would stay due at the same moment and advance()
        // would never end.
        m_entry.intervalMs = std::max<qint64>(1, interval.count());
        m_entry.dueMs = m_owner.m_elapsedMs + m_entry.intervalMs;
        m_entry.callback = std::move(callback);
    }

    void stop() override { m_entry.active = false; }
    bool isActive() const override { return m_entry.active; }

private:
    ManualTimers& m_owner;
    ManualTimers::Entry m_entry;
};

ManualTimers::ManualTimers(QDateTime start)
    : m_now(std::move(start))
{
}

std::unique_ptr<Timer> ManualTimers::createTimer()
{
    return std::make_unique<ManualTimer>(*this);
}

void ManualTimers::advance(std::chrono::milliseconds by)
{
    const qint64 target = m_elapsedMs + by.count();
    for (;;) {
        // Searched afresh each round, as a callback may have changed the list. A repeating timer
        // of 40 ms advanced by 100 fires at 40 and 80 and is then due at 120.
        Entry* next = nullptr;
        for (Entry* entry : m_timers) {
            if (entry->active && entry->dueMs <= target && (!next || entry->dueMs < next->dueMs))
                next = entry;
        }
        if (!next)
            break;
        m_now = m_now.addMSecs(next->dueMs - m_elapsedMs);
        m_elapsedMs = next->dueMs;
        // Settled before the callback runs, so that a start() or stop() made inside it has the
        // last word.
        if (next->repeating)
            next->dueMs += next->intervalMs;
        else
            next->active = false;
        // The callback may stop, restart or destroy timers, this one included.
        std::function<void()> callback = next->callback;
        callback();
    }
    m_now = m_now.addMSecs(target - m_elapsedMs);
    m_elapsedMs = target;
}

void ManualTimers::suspend(std::chrono::milliseconds by)
{
    m_now = m_now.addMSecs(by.count());
    m_elapsedMs += by.count();
    // Overdue times are pulled up to now: a repeating timer of 10 ms that slept for 100 fires once
    // at 100, not ten times, and is next due at 110.
    for (Entry* entry : m_timers)
        entry->dueMs = std::max(entry->dueMs, m_elapsedMs);
}

int ManualTimers::activeCount() const
{
    return int(std::count_if(m_timers.begin(), m_timers.end(), [](const Entry* e) { return e->active; }));
}

} // namespace tolvane::test
