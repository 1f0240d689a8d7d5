#pragma once

#include "platform/byte_channel.h"

#include <chrono>
#include <memory>

#include <QString>

namespace tolvane::UnixSocket {

// The longest path (in UTF-8 bytes) a socket address holds. A longer one is refused, never cut: a cut
// name is another file, which a later start would find taken.
constexpr int maxPathBytes = 107;

bool fitsAddress(const QString& path);

// The user id the process runs as.
qint64 currentUid();

// A connected stream socket in blocking mode; closes its descriptor when destroyed.
class Stream : public ByteChannel {
public:
    // Connects to the socket at `path`; no value when there is none, it refuses, the path does not fit
    // an address, or (with a limit) the server's queue stays full for that long.
    static std::unique_ptr<Stream> connectTo(const QString& path,
                                             std::chrono::milliseconds limit = std::chrono::milliseconds(0));

    explicit Stream(int fd)
        : m_fd(fd)
    {
    }
    ~Stream() override;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    qint64 read(char* data, qint64 maximum) override;
    // Never raises SIGPIPE: a peer that has gone makes it return false.
    bool writeAll(const char* data, qint64 size) override;
    // The uid the kernel recorded for the peer when it connected; -1 when unknown.
    qint64 peerUid() const;
    // Bounds every later read and write; a read that waits longer fails with -1. 0 waits without limit.
    bool setTimeout(int milliseconds);
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// The server side works on non-blocking descriptors that the caller watches for readiness.
enum class ListenStep { Listening, PathTooLong, Create, Bind, Listen };

struct Listener {
    int fd = -1;
    ListenStep failedStep = ListenStep::Listening;
    QString systemError;
};

// Creates, binds and listens. The socket file is created under umask 077, so it is never reachable by
// another user, not even between bind and a later chmod; it is then set to 0600.
Listener listenAt(const QString& path, int backlog);

// A non-blocking, close-on-exec descriptor of the next waiting client; -1 when there is none or on error.
int acceptClient(int listener);

enum class AcceptStatus { Accepted, NoneWaiting, OutOfDescriptors, Failed };
struct Accepted {
    AcceptStatus status;
    int fd = -1;
};
// The same, telling a listener with nobody waiting from a process or system out of descriptors (the
// client then stays queued and the listener stays readable).
Accepted acceptNext(int listener);
qint64 peerUid(int fd);
// Whether the peer has closed its end, so nothing can reach it any more; data it sent before may still
// be waiting to be read.
bool peerHasGone(int fd);

enum class IoStatus { Done, WouldBlock, Closed, Failed };
struct IoResult {
    IoStatus status;
    qint64 count = 0;
};

IoResult receive(int fd, char* data, qint64 maximum);
// Sends what the socket takes now, without waiting and without SIGPIPE.
IoResult sendSome(int fd, const char* data, qint64 size);
void closeDescriptor(int fd);

// Puts an accepted descriptor back into blocking mode with reads and writes bounded by the timeout.
bool makeBlocking(int fd, int timeoutMilliseconds);
// Removes a socket file left by an earlier run; any other kind of file is left alone (and binding fails).
void removeStaleSocket(const QString& path);
// Sets the socket file's mode, for a server whose peers are admitted by their credentials.
bool setSocketFileMode(const QString& path, unsigned mode);

} // namespace tolvane::UnixSocket
