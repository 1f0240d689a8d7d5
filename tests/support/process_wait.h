#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include <QElapsedTimer>

namespace tolvane::test {

// Polls a condition that another process brings about (a file, a socket, a window) until it holds or the
// limit passes; this process has no event loop to run meanwhile.
inline bool waitForProcess(const std::function<bool()>& condition, int limitMs = 10000)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (elapsed.elapsed() > limitMs)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace tolvane::test
