/*
 * A forked child takes the lock, and two pipes tie it to the parent: on the first it answers one
 * byte, y or n, and on the second it blocks until the parent's end closes. The constructor waits
 * for that answer, so holds() is settled when it returns. release() closes the pipe before it
 * waits for the child, which would otherwise never exit.
 */
#include "support/file_lock_holder.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>

namespace tolvane::test {
namespace {

// In the forked child of a process with threads: only calls that are safe there.
[[noreturn]] void holdInChild(const char* path, FileLockHolder::Kind kind, int ready, int release)
{
    const bool lease = kind == FileLockHolder::Kind::WriteLease;
    // A lease's holder is told by SIGIO that someone waits, which would end it.
    if (lease)
        ::signal(SIGIO, SIG_IGN);
    const int fd = ::open(path, (lease ? O_RDONLY : O_RDWR) | O_CREAT | O_CLOEXEC, 0600);
    const bool held = fd >= 0 && (lease ? ::fcntl(fd, F_SETLEASE, F_WRLCK) == 0 : ::flock(fd, LOCK_EX) == 0);
    const char answer = held ? 'y' : 'n';
    if (::write(ready, &answer, 1) != 1)
        ::_exit(1);
    char byte = 0;
    // The read gives 0 once the last write end is closed; only an interrupted read is tried again.
    while (::read(release, &byte, 1) != 0 && errno == EINTR) {
    }
    ::_exit(0);
}

} // namespace

FileLockHolder::FileLockHolder(const QString& path, Kind kind)
{
    // Encoded before the fork, since the child must not allocate memory.
    const QByteArray name = QFile::encodeName(path);
    int ready[2];
    int release[2];
    if (::pipe2(ready, O_CLOEXEC) != 0)
        return;
    if (::pipe2(release, O_CLOEXEC) != 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        return;
    }
    m_child = ::fork();
    // The child closes its copy of release[1], or its own read would never see the end of that
    // pipe.
    if (m_child == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        holdInChild(name.constData(), kind, ready[1], release[0]);
    }
    ::close(ready[1]);
    ::close(release[0]);
    m_release = release[1];
    // Stays 0 when the child ends without an answer or the fork failed, so the lock then counts as
    // not held.
    char answer = 0;
    while (m_child > 0 && ::read(ready[0], &answer, 1) < 0 && errno == EINTR) {
    }
    ::close(ready[0]);
    m_holds = answer == 'y';
}

FileLockHolder::~FileLockHolder()
{
    release();
}

void FileLockHolder::release()
{
    if (m_release >= 0)
        ::close(m_release);
    m_release = -1;
    if (m_child > 0)
        ::waitpid(m_child, nullptr, 0);
    m_child = -1;
    m_holds = false;
}

} // namespace tolvane::test
