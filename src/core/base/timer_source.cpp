/*
 * Implements timers over QTimer, each owned by its caller and created through one shared source.
 */
#include "base/timer_source.h"

#include <QTimer>

namespace tolvane {
namespace {

class QtTimer final : public Timer {
public:
    QtTimer()
    {
        // Qt's default coarse timer may be off by 5% of the interval, 50 ms in a second.
        m_timer.setTimerType(Qt::PreciseTimer);
        // Capturing this needs no context object: m_timer is a member, and its connection ends
        // with it.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_callback)
                m_callback();
        });
    }

    void start(std::chrono::milliseconds interval, bool repeating, std::function<void()> callback) override
    {
        m_callback = std::move(callback);
        m_timer.setSingleShot(!repeating);
        m_timer.start(interval);
    }

    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_callback;
};

} // namespace

std::unique_ptr<Timer> QtTimerSource::createTimer()
{
    return std::make_unique<QtTimer>();
}

QtTimerSource& QtTimerSource::instance()
{
    static QtTimerSource source;
    return source;
}

} // namespace tolvane
