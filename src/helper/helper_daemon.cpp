#include "helper_daemon.h"

#include "extension/native_messaging.h"
#include "helperlink/helper_authorization.h"
#include "helperlink/helper_constants.h"
#include "log/log.h"
#include "platform/unix_socket.h"

#include <QSocketNotifier>

namespace tolvane {
namespace {

constexpr int backlog = 16;
constexpr unsigned socketMode = 0666;

} // namespace

HelperDaemon::HelperDaemon(QString socketPath, Log& log)
    : m_socketPath(std::move(socketPath))
    , m_log(log)
    , m_service(m_shell, &log)
{
}

HelperDaemon::~HelperDaemon()
{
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
    for (;;) {
        const int fd = UnixSocket::acceptClient(m_listener);
        if (fd < 0)
            return;
        serve(fd);
    }
}

void HelperDaemon::serve(int fd)
{
    UnixSocket::Stream stream(fd);
    // The kernel recorded the peer's uid when it connected; it cannot be swapped later.
    const qint64 uid = stream.peerUid();
    if (!HelperAuthorization::isAdmin(uid)) {
        m_log.warn(QStringLiteral("refused a helper connection from a non-admin process"),
                   QStringLiteral("uid ") + QString::number(uid));
        return;
    }
    if (!UnixSocket::makeBlocking(fd, int(HelperConstants::callTimeout.count())))
        return;
    const std::optional<Message> request = NativeMessaging::readMessage(stream);
    if (!request)
        return;
    NativeMessaging::write(m_service.handle(*request), stream);
}

} // namespace tolvane
