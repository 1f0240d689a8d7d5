#pragma once

#include <functional>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace tolvane::test {

// Runs the event loop until the condition holds or the time is up; results that services post to the
// main thread arrive through it.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 8000)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (elapsed.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

} // namespace tolvane::test
