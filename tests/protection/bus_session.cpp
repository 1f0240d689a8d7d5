/*
 * Tells whether the private bus is in use and waits for conditions that events bring about.
 */
#include "bus_session.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace tolvane::test {

bool underPrivateBus()
{
    return qEnvironmentVariable(privateBusVariable) == QStringLiteral("1");
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    while (!condition()) {
        // Checked after the condition, so a condition that the last events fulfilled still counts.
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace tolvane::test
