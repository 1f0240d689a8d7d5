// Test peers talk to the sockets with plain POSIX calls, independent of the code under test.
#include "test_socket.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <QtEndian>

namespace tolvane::test {
namespace {

sockaddr_un addressFor(const QString& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = path.toUtf8();
    // At most 103 bytes go into the zeroed array, so a null byte follows the path; a longer path
    // is cut there.
    std::memcpy(address.sun_path, bytes.constData(), std::min<size_t>(size_t(bytes.size()), 103));
    return address;
}

bool waitReadable(int fd, int timeoutMs)
{
    // poll also wakes for a hang-up or an error, so a true result means that recv will not block,
    // not that bytes are there. A wait interrupted by a signal starts again with the full limit.
    pollfd entry{fd, POLLIN, 0};
    int result;
    do {
        result = ::poll(&entry, 1, timeoutMs);
    } while (result < 0 && errno == EINTR);
    return result > 0;
}

bool sendAll(int fd, const QByteArray& bytes)
{
    qsizetype offset = 0;
    while (offset < bytes.size()) {
        // MSG_NOSIGNAL makes a write to a closed peer fail with an error; otherwise SIGPIPE would
        // by default end the whole test process. One call may take only part of the bytes, hence
        // the offset.
        const ssize_t count = ::send(fd, bytes.constData() + offset, size_t(bytes.size() - offset), MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        offset += count;
    }
    return true;
}

} // namespace

bool letOtherUsersConnect(const QString& socketPath)
{
    return ::chmod(QFile::encodeName(socketPath).constData(), 0666) == 0;
}

QByteArray frameOf(const QByteArray& payload)
{
    // A 5-byte payload becomes the header 05 00 00 00 followed by those five bytes.
    return headerOnly(quint32(payload.size())) + payload;
}

QByteArray headerOnly(quint32 length)
{
    QByteArray header(4, Qt::Uninitialized);
    qToLittleEndian<quint32>(length, header.data());
    return header;
}

TestSocket::TestSocket(const QString& path)
{
    m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = addressFor(path);
    if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(m_fd);
        // connected() tests for this value, and it keeps the destructor from closing the
        // descriptor a second time.
        m_fd = -1;
    }
}

TestSocket::~TestSocket()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool TestSocket::sendRaw(const QByteArray& bytes)
{
    return sendAll(m_fd, bytes);
}

bool TestSocket::send(const Message& message)
{
    return sendRaw(*NativeMessaging::encode(message));
}

qint64 TestSocket::receive(char* data, qint64 size, int timeoutMs)
{
    if (!waitReadable(m_fd, timeoutMs))
        return -1;
    const ssize_t count = ::recv(m_fd, data, size_t(size), 0);
    return count;
}

std::optional<Message> TestSocket::readMessage(int timeoutMs)
{
    char buffer[65536];
    // Messages left from an earlier call are handed out first, in order of arrival, since one
    // receive may complete several. The limit applies to each receive, so a message that comes in
    // pieces may take longer than timeoutMs in total.
    while (m_ready.empty()) {
        const qint64 count = receive(buffer, sizeof buffer, timeoutMs);
        if (count <= 0)
            return std::nullopt;
        m_decoder.append(buffer, qsizetype(count));
        for (Message& message : m_decoder.drain())
            m_ready.push_back(std::move(message));
    }
    Message first = std::move(m_ready.front());
    m_ready.erase(m_ready.begin());
    return first;
}

bool TestSocket::waitForClose(int timeoutMs)
{
    char buffer[65536];
    for (;;) {
        const qint64 count = receive(buffer, sizeof buffer, timeoutMs);
        if (count == 0)
            return true;
        if (count < 0)
            return errno == ECONNRESET;
    }
}

// Removes a socket file left at the path, which would make bind fail. The thread starts only after
// listen succeeded, so clients can connect as soon as the constructor returns; on failure there is
// no thread and listening() is false.
ScriptedApp::ScriptedApp(const QString& path, Script script, Ending ending, Later later)
    : m_path(path)
    , m_script(std::move(script))
    , m_ending(ending)
    , m_later(std::move(later))
{
    ::unlink(path.toUtf8().constData());
    m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = addressFor(path);
    if (::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 8) != 0) {
        ::close(m_listener);
        m_listener = -1;
        return;
    }
    m_thread = std::thread([this] { serve(); });
}

ScriptedApp::~ScriptedApp()
{
    // The join comes before the listener is closed because serve() still uses it. An idle thread
    // notices the flag within about 50 ms, but one inside answer() finishes that connection first.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listener >= 0)
        ::close(m_listener);
    ::unlink(m_path.toUtf8().constData());
}

void ScriptedApp::serve()
{
    while (!m_stop) {
        if (!waitReadable(m_listener, 50))
            continue;
        const int fd = ::accept(m_listener, nullptr, nullptr);
        if (fd < 0)
            continue;
        // Counted before the answer goes out, so a client that holds its reply is already included
        // in connections(). Connections are served one at a time; further ones wait in the listen
        // backlog.
        ++m_connections;
        answer(fd);
        ::close(fd);
    }
}

void ScriptedApp::answer(int fd)
{
    QByteArray received;
    char buffer[65536];
    // Reads until the header and the payload it announces are complete: with 10 00 00 00 in front,
    // the loop ends at 4 + 16 = 20 bytes. The size test comes first so that the length is not read
    // from fewer than four bytes.
    while (received.size() < 4 || received.size() < 4 + qsizetype(qFromLittleEndian<quint32>(received.constData()))) {
        if (!waitReadable(fd, 5000))
            return;
        const ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
        if (count <= 0)
            return;
        received.append(buffer, qsizetype(count));
    }
    // The script gets all that was received after the header, including bytes beyond the announced
    // length.
    sendAll(fd, m_script(received.mid(4)));
    if (!m_later.bytes.isEmpty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(m_later.afterMs));
        sendAll(fd, m_later.bytes);
    }
    // A client that waits for more than was sent holds the connection until the limit passes.
    while (m_ending == Ending::WaitForClient && waitReadable(fd, 30000) && ::recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
}

} // namespace tolvane::test
