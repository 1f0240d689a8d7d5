#pragma once

#include <memory>
#include <optional>

#include <QtGlobal>

namespace tolvane {

// What the kernel says about a live process: its real user and when it started (clock ticks after boot).
// A pid together with its start time names one process, even after the pid has been reused.
struct ProcessStamp {
    quint32 uid = 0;
    quint64 startTime = 0;

    bool operator==(const ProcessStamp&) const = default;
};

enum class ProcessSignal { Terminate, Kill };

// One process pinned through a pidfd: signals reach that process or nobody, never a later process that
// was given the same pid.
class ProcessHandle {
public:
    // None when no process has this pid (or it cannot be opened).
    static std::shared_ptr<ProcessHandle> open(qint64 pid);

    ~ProcessHandle();
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;

    qint64 pid() const { return m_pid; }
    // None once the process has ended.
    std::optional<ProcessStamp> stamp() const;
    bool isAlive() const;
    // False when the signal could not be sent (the process has ended or may not be signalled).
    bool send(ProcessSignal signal) const;

private:
    ProcessHandle(qint64 pid, int fd);

    const qint64 m_pid;
    const int m_fd;
};

qint64 ownProcessId();
// The leader of this process's session (the login shell or session manager that started it).
qint64 ownSessionLeader();
// The real user id of this process.
quint32 ownUserId();

} // namespace tolvane
