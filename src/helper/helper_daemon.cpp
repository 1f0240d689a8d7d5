#include "helper_daemon.h"

#include "helperlink/helper_authorization.h"
#include "helperlink/helper_constants.h"
#include "log/log.h"
#include "platform/unix_socket.h"

#include <QSocketNotifier>
#include <QTimer>

namespace tolvane {
namespace {

constexpr int backlog = 16;
constexpr unsigned socketMode = 0666;
constexpr qint64 receiveChunkBytes = 16384;

} // namespace

HelperDaemon::HelperDaemon(QString socketPath, Log& log)
    : m_socketPath(std::move(socketPath))
    , m_log(log)
    , m_service(m_shell, &log)
{
}

HelperDaemon::~HelperDaemon()
{
    std::vector<int> open;
    for (const auto& [fd, connection] : m_connections)
        open.push_back(fd);
    for (int fd : open)
        closeConnection(fd);
    if (m_listener >= 0)
        UnixSocket::closeDescriptor(m_listener);
}

std::optional<QString> HelperDaemon::start()
{
    UnixSocket::removeStaleSocket(m_socketPath);
    const UnixSocket::Listener listener = UnixSocket::listenAt(m_socketPath, backlog);
    if (listener.fd < 0)
        return QStringLiteral("cannot listen at ") + m_socketPath + QStringLiteral(": ") + listener.systemError;
    // Every user may connect; the peer check decides who is served.
    if (!UnixSocket::setSocketFileMode(m_socketPath, socketMode)) {
        UnixSocket::closeDescriptor(listener.fd);
        return QStringLiteral("cannot open the socket to every user: ") + m_socketPath;
    }
    m_listener = listener.fd;
    m_notifier = new QSocketNotifier(qintptr(m_listener), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { acceptWaiting(); });
    return std::nullopt;
}

void HelperDaemon::acceptWaiting()
{
    m_closed.clear();
    for (;;) {
        const int fd = UnixSocket::acceptClient(m_listener);
        if (fd < 0)
            return;
        admit(fd);
    }
}

void HelperDaemon::admit(int fd)
{
    // The kernel recorded the peer's uid when it connected; it cannot be swapped later.
    const qint64 uid = UnixSocket::peerUid(fd);
    if (!HelperAuthorization::isAdmin(uid)) {
        UnixSocket::closeDescriptor(fd);
        if (const std::optional<QString> detail = m_refusals.refused(uid, RefusalThrottle::Clock::now()))
            m_log.warn(QStringLiteral("refused a helper connection from a non-admin process"), *detail);
        return;
    }
    auto connection = std::make_unique<Connection>();
    connection->fd = fd;
    connection->reader = std::make_unique<QSocketNotifier>(qintptr(fd), QSocketNotifier::Read);
    connection->deadline = std::make_unique<QTimer>();
    connection->deadline->setSingleShot(true);
    // The whole request must arrive within the call limit, however it is split.
    connection->deadline->setInterval(int(HelperConstants::callTimeout.count()));
    connect(connection->reader.get(), &QSocketNotifier::activated, this, [this, fd] { read(fd); });
    connect(connection->deadline.get(), &QTimer::timeout, this, [this, fd] { closeConnection(fd); });
    connection->deadline->start();
    m_connections.emplace(fd, std::move(connection));
}

void HelperDaemon::read(int fd)
{
    m_closed.clear();
    const auto found = m_connections.find(fd);
    if (found == m_connections.end())
        return;
    Connection& connection = *found->second;
    char buffer[receiveChunkBytes];
    for (;;) {
        const UnixSocket::IoResult received = UnixSocket::receive(fd, buffer, receiveChunkBytes);
        if (received.status == UnixSocket::IoStatus::WouldBlock)
            return;
        if (received.status != UnixSocket::IoStatus::Done) {
            closeConnection(fd);
            return;
        }
        connection.decoder.append(buffer, qsizetype(received.count));
        std::vector<Message> requests = connection.decoder.drain();
        if (!requests.empty()) {
            reply(fd, requests.front());
            return;
        }
        // A frame over the limit or one that is not a request ends the connection unanswered.
        if (connection.decoder.sawOversizedFrame() || connection.decoder.pendingBytes() == 0) {
            closeConnection(fd);
            return;
        }
    }
}

void HelperDaemon::reply(int fd, const Message& request)
{
    const std::optional<QByteArray> frame = NativeMessaging::encode(m_service.handle(request));
    // A reply is a few hundred bytes at most and fits the socket's buffer at once; a peer whose buffer is
    // still full is not waited for.
    qint64 offset = 0;
    while (frame && offset < frame->size()) {
        const UnixSocket::IoResult sent = UnixSocket::sendSome(fd, frame->constData() + offset, frame->size() - offset);
        if (sent.status != UnixSocket::IoStatus::Done || sent.count == 0)
            break;
        offset += sent.count;
    }
    closeConnection(fd);
}

void HelperDaemon::closeConnection(int fd)
{
    const auto found = m_connections.find(fd);
    if (found == m_connections.end())
        return;
    std::unique_ptr<Connection> connection = std::move(found->second);
    m_connections.erase(found);
    connection->reader->setEnabled(false);
    connection->deadline->stop();
    UnixSocket::closeDescriptor(fd);
    m_closed.push_back(std::move(connection));
}

} // namespace tolvane
