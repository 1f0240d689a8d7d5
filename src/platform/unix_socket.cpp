/*
 * Wraps Unix stream sockets for both ends of a connection. A client uses Stream, which owns its
 * descriptor and closes it when destroyed. A server gets a bare descriptor from listenAt(), takes
 * clients from it with acceptNext() and moves bytes with receive() and sendSome(), which do not
 * wait; makeBlocking() switches a descriptor to waiting calls with a time limit. Those bare
 * descriptors belong to the caller, who has to close them.
 */
#include "platform/unix_socket.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/descriptor_io.h"
#include "platform/system_error.h"

namespace tolvane::UnixSocket {
namespace {

// The extra byte is for the closing null, which the chmod in listenAt() relies on when it uses
// sun_path as a C string.
static_assert(maxPathBytes + 1 == sizeof(sockaddr_un::sun_path));

// The caller has checked that the path fits.
sockaddr_un addressFor(const QString& path)
{
    // Zeroed first, so the copied path is null-terminated without a further step.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = path.toUtf8();
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    return address;
}

bool wouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK;
}

bool setTimeouts(int fd, int milliseconds)
{
    timeval limit{};
    // 1500 ms becomes 1 s and 500000 µs. 0 gives a zero timeval, which for a socket means no limit
    // at all.
    limit.tv_sec = milliseconds / 1000;
    limit.tv_usec = (milliseconds % 1000) * 1000;
    return ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) == 0 &&
           ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) == 0;
}

} // namespace

bool fitsAddress(const QString& path)
{
    const QByteArray bytes = path.toUtf8();
    // Counts UTF-8 bytes, not characters. A null byte inside would end the path early or, in first
    // place, name an abstract socket on Linux.
    return !bytes.isEmpty() && bytes.size() <= maxPathBytes && !bytes.contains('\0');
}

qint64 currentUid()
{
    return qint64(::getuid());
}

// A limit of zero or less waits without one. Every failure gives a null pointer.
std::unique_ptr<Stream> Stream::connectTo(const QString& path, std::chrono::milliseconds limit)
{
    if (!fitsAddress(path))
        return nullptr;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    // A server whose queue is full makes connect wait; on Linux that wait ends with the send limit.
    if (limit.count() > 0 && !setTimeouts(fd, int(std::max<qint64>(1, limit.count())))) {
        ::close(fd);
        return nullptr;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const sockaddr_un address = addressFor(path);
    int result;
    for (;;) {
        result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        if (result == 0 || errno != EINTR)
            break;
        // After a signal, connect is tried again with only the time left: with a limit of 5000 ms
        // and 1200 ms gone, the next wait gets 3800. A rest below one millisecond counts as
        // expired, since a timeout of 0 would wait forever. Leaving the loop here keeps result
        // negative, so the call fails.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (limit.count() > 0 && (left.count() <= 0 || !setTimeouts(fd, int(left.count()))))
            break;
    }
    if (result < 0) {
        ::close(fd);
        return nullptr;
    }
    // The limit was for connecting only; later reads and writes wait without one until
    // setTimeout() is called.
    if (limit.count() > 0)
        setTimeouts(fd, 0);
    return std::make_unique<Stream>(fd);
}

Stream::~Stream()
{
    ::close(m_fd);
}

qint64 Stream::read(char* data, qint64 maximum)
{
    return DescriptorIo::readSome(m_fd, data, maximum,
                                  [](int fd, void* buffer, std::size_t size) { return ::recv(fd, buffer, size, 0); });
}

bool Stream::writeAll(const char* data, qint64 size)
{
    return DescriptorIo::writeAll(m_fd, data, size, [](int fd, const void* buffer, std::size_t size) {
        // Without MSG_NOSIGNAL, writing to a peer that has closed would raise SIGPIPE, which ends
        // the process by default.
        return ::send(fd, buffer, size, MSG_NOSIGNAL);
    });
}

qint64 Stream::peerUid() const
{
    return UnixSocket::peerUid(m_fd);
}

bool Stream::setTimeout(int milliseconds)
{
    return setTimeouts(m_fd, milliseconds);
}

Listener listenAt(const QString& path, int backlog)
{
    Listener result;
    if (!fitsAddress(path)) {
        result.failedStep = ListenStep::PathTooLong;
        result.systemError = QStringLiteral("the path has %1 bytes, a socket address holds %2")
                                 .arg(path.toUtf8().size())
                                 .arg(maxPathBytes);
        return result;
    }
    // Non-blocking, so that acceptNext() can report an empty queue instead of waiting for a
    // client.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        result.failedStep = ListenStep::Create;
        result.systemError = systemError(errno);
        return result;
    }
    const sockaddr_un address = addressFor(path);
    // The umask is process-wide; it is held only for the one call that creates the file.
    const mode_t previous = ::umask(077);
    // Creates the socket file, with mode 0700 under this umask, and fails if the path already
    // exists; removeStaleSocket() clears a leftover socket beforehand.
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // Saved at once, as close() may overwrite errno.
    const int bindError = errno;
    ::umask(previous);
    if (bound < 0) {
        ::close(fd);
        result.failedStep = ListenStep::Bind;
        result.systemError = systemError(bindError);
        return result;
    }
    ::chmod(address.sun_path, 0600);
    if (::listen(fd, backlog) < 0) {
        const int listenError = errno;
        ::close(fd);
        result.failedStep = ListenStep::Listen;
        result.systemError = systemError(listenError);
        return result;
    }
    result.fd = fd;
    return result;
}

int acceptClient(int listener)
{
    return acceptNext(listener).fd;
}

Accepted acceptNext(int listener)
{
    for (;;) {
        // On Linux an accepted socket does not inherit the listener's flags, so both are asked for
        // again.
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0)
            return {AcceptStatus::Accepted, fd};
        if (errno == EINTR)
            continue;
        if (wouldBlock(errno))
            return {AcceptStatus::NoneWaiting};
        // The client stays queued and the listener readable, so a caller polling it would wake
        // again at once; a status of its own tells this from a broken listener.
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
            return {AcceptStatus::OutOfDescriptors};
        return {AcceptStatus::Failed};
    }
}

qint64 peerUid(int fd)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials)
        return -1;
    // A uid is unsigned and widened to 64 bits, so no real one can equal the -1 that stands for
    // failure.
    return qint64(credentials.uid);
}

// Neither waits nor consumes data. After a true answer, bytes the peer sent before closing may
// still be there to read.
bool peerHasGone(int fd)
{
    pollfd item{fd, 0, 0};
    // Hang-up is reported whatever events are asked for; a stream peer that closed sets it on our end.
    return ::poll(&item, 1, 0) == 1 && (item.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

IoResult receive(int fd, char* data, qint64 maximum)
{
    for (;;) {
        const ssize_t count = ::recv(fd, data, size_t(maximum), MSG_DONTWAIT);
        if (count > 0)
            return {IoStatus::Done, count};
        // Zero means the end of the stream only if room was offered: a maximum of 0 would read as
        // Closed too.
        if (count == 0)
            return {IoStatus::Closed};
        if (errno == EINTR)
            continue;
        return {wouldBlock(errno) ? IoStatus::WouldBlock : IoStatus::Failed};
    }
}

IoResult sendSome(int fd, const char* data, qint64 size)
{
    for (;;) {
        const ssize_t count = ::send(fd, data, size_t(size), MSG_NOSIGNAL | MSG_DONTWAIT);
        // The count may be less than size; the caller has to send the rest.
        if (count >= 0)
            return {IoStatus::Done, count};
        if (errno == EINTR)
            continue;
        if (wouldBlock(errno))
            return {IoStatus::WouldBlock};
        return {errno == EPIPE || errno == ECONNRESET ? IoStatus::Closed : IoStatus::Failed};
    }
}

void closeDescriptor(int fd)
{
    ::close(fd);
}

// Keeps the other status flags. The time limit matters only once O_NONBLOCK is off; 0 means no
// limit.
bool makeBlocking(int fd, int timeoutMilliseconds)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0)
        return false;
    return setTimeouts(fd, timeoutMilliseconds);
}

void removeStaleSocket(const QString& path)
{
    const QByteArray bytes = path.toUtf8();
    struct stat info {};
    // lstat() does not follow links, so a symbolic link or an ordinary file at the path is left
    // alone. A socket still in use would be removed too, so the caller must know that it is stale.
    if (::lstat(bytes.constData(), &info) == 0 && S_ISSOCK(info.st_mode))
        ::unlink(bytes.constData());
}

// On Linux, connecting needs write permission on the file, so the mode decides which users get in;
// listenAt() sets 0600.
bool setSocketFileMode(const QString& path, unsigned mode)
{
    return ::chmod(path.toUtf8().constData(), mode_t(mode)) == 0;
}

} // namespace tolvane::UnixSocket
