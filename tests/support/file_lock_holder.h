#pragma once

#include <sys/types.h>

#include <QString>

namespace tolvane::test {

// Another process of the user that takes a lock on a file and keeps it until released: what any program
// the user runs can do to the application's own files.
class FileLockHolder {
public:
    enum class Kind {
        Exclusive,  // flock(LOCK_EX), as "flock FILE sleep" or one line of Python take it
        WriteLease, // fcntl(F_SETLEASE, F_WRLCK): an open by anyone else waits until the lease is given up
    };

    // Returns once the child holds the lock (the file is created when missing); `holds()` says whether it
    // could take it.
    explicit FileLockHolder(const QString& path, Kind kind = Kind::Exclusive);
    ~FileLockHolder();

    FileLockHolder(const FileLockHolder&) = delete;
    FileLockHolder& operator=(const FileLockHolder&) = delete;

    bool holds() const { return m_holds; }
    // Ends the child, which lets go of the lock.
    void release();

private:
    pid_t m_child = -1;
    int m_release = -1;
    bool m_holds = false;
};

} // namespace tolvane::test
