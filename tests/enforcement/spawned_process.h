#pragma once

#include <optional>
#include <vector>

#include <sys/types.h>

#include <QByteArray>
#include <QString>

namespace tolvane::test {

// A real process started with exactly the arguments given, its first one (the name it is started by)
// included, or with none at all (argv {NULL}); its input is a pipe that stays open while it lives, so a cat
// waits. Ended (killed) with the object.
class SpawnedProcess {
public:
    // `arguments` none: started without arguments. `environment` adds NAME=value entries to this
    // process's environment.
    SpawnedProcess(const QString& program, const std::optional<std::vector<QByteArray>>& arguments,
                   const std::vector<QByteArray>& environment = {});
    ~SpawnedProcess();

    SpawnedProcess(const SpawnedProcess&) = delete;
    SpawnedProcess& operator=(const SpawnedProcess&) = delete;

    // 0 when it could not be started.
    qint64 pid() const { return m_pid; }
    // Waits until it has ended; false when it still runs after the time.
    bool waitForExit(int milliseconds);

private:
    pid_t m_pid = 0;
    bool m_ended = false;
    int m_input = -1;
};

} // namespace tolvane::test
