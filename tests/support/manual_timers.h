#pragma once

#include "base/timer_source.h"

#include <QDateTime>
#include <QTimeZone>

#include <vector>

namespace tolvane::test {

// Timers that fire only when the test advances time; the clock moves with them.
class ManualTimers final : public TimerSource {
public:
    explicit ManualTimers(QDateTime start = QDateTime(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc()));

    std::unique_ptr<Timer> createTimer() override;

    // Moves the clock forward, firing every timer that falls due, in time order.
    void advance(std::chrono::milliseconds by);
    // Moves the wall clock only, as when the user sets it or the machine slept: no timer fires.
    void jump(std::chrono::milliseconds by) { m_now = m_now.addMSecs(by.count()); }
    // The machine sleeps: both clocks move on, and each timer that fell due meanwhile fires once, at the
    // next advance, as a real one does on waking.
    void suspend(std::chrono::milliseconds by);
    QDateTime now() const { return m_now; }
    std::function<QDateTime()> clock() const
    {
        return [this] { return m_now; };
    }
    // Seconds since the start (or the last restartBootClock()), as a boot clock that moves with the timers.
    std::function<double()> monotonic() const
    {
        return [this] { return double(m_elapsedMs - m_bootStartMs) / 1000.0; };
    }
    // The machine was started again: its boot clock counts from 0.
    void restartBootClock() { m_bootStartMs = m_elapsedMs; }
    int activeCount() const;

private:
    friend class ManualTimer;
    struct Entry;
    std::vector<Entry*> m_timers;
    QDateTime m_now;
    qint64 m_elapsedMs = 0;
    qint64 m_bootStartMs = 0;
};

} // namespace tolvane::test
