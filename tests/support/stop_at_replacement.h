#pragma once

#include "support/child_signal.h"

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include <sys/stat.h>
#include <sys/types.h>

#include <QElapsedTimer>
#include <QFile>
#include <QString>

namespace tolvane::test {

// Catches the moment a child process that replaces the file at `path` whole (each atomic write gives it a
// new inode) makes `holds` true: the child is stopped at each replacement while `holds` is asked, and left
// stopped once it is true, for the caller to end it. `begin` brings the moment about once the watch has
// begun, and gives the child's pid. False when that did not come within `limitMs`, or for no child; the
// child then runs on.
inline bool stopAtReplacement(const QString& path, const std::function<pid_t()>& begin,
                              const std::function<bool()>& holds, int limitMs = 20000)
{
    const auto inode = [&path] {
        struct stat item {};
        return ::stat(QFile::encodeName(path).constData(), &item) == 0 ? item.st_ino : ino_t(0);
    };
    ino_t seen = inode();
    const pid_t pid = begin();
    if (pid <= 0)
        return false;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < limitMs) {
        if (const ino_t now = inode(); now != seen) {
            seen = now;
            if (!signalChild(pid, SIGSTOP))
                return false;
            if (holds())
                return true;
            signalChild(pid, SIGCONT);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return false;
}

} // namespace tolvane::test
