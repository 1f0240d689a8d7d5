#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <QObject>

namespace tolvane {

// A one-shot or repeating timer whose callback runs on the thread that owns it. Services take a
// TimerSource so tests can drive time by hand instead of sleeping.
class Timer {
public:
    virtual ~Timer() = default;
    virtual void start(std::chrono::milliseconds interval, bool repeating, std::function<void()> callback) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

class TimerSource {
public:
    virtual ~TimerSource() = default;
    virtual std::unique_ptr<Timer> createTimer() = 0;
};

// Real timers on the Qt event loop of the creating thread.
class QtTimerSource final : public TimerSource {
public:
    std::unique_ptr<Timer> createTimer() override;
    static QtTimerSource& instance();
};

} // namespace tolvane
