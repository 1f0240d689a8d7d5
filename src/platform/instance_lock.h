#pragma once

#include <QString>

namespace tolvane {

// An exclusive lock on a file, held from acquire() for as long as the object lives; the kernel lets go
// of it when the process ends, however it ends, and a program the process starts does not inherit it.
// The file only names the lock: it is created for its owner alone, opened without following a link and
// without waiting (for reading only, where writing is refused), and never written nor removed.
class InstanceLock {
public:
    enum class State {
        Held,     // this object holds it
        Busy,     // another open of the file holds it
        Unusable, // what is at the path cannot be locked; detail() says why
    };

    explicit InstanceLock(QString path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Tries once, without waiting. A symbolic link, a folder, a pipe or another user's file at the path
    // is unusable, as is a file system that cannot lock.
    State acquire();
    bool isHeld() const { return m_fd >= 0; }
    const QString& path() const { return m_path; }
    // English, for the log: why the last acquire() found it unusable.
    const QString& detail() const { return m_detail; }
    // The process holding the lock when the last acquire() found it busy, as "pid 4242 (flock)"; empty
    // when the system does not tell.
    QString holder() const;

private:
    QString m_path;
    int m_fd = -1;
    QString m_detail;
    // The file found busy, to look its holder up.
    quint64 m_busyDevice = 0;
    quint64 m_busyInode = 0;
};

} // namespace tolvane
