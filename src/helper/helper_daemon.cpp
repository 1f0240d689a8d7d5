#include "helper_daemon.h"

#include "helperlink/helper_authorization.h"
#include "helperlink/helper_constants.h"
#include "helperlink/helper_protocol.h"
#include "log/log.h"
#include "platform/freed_memory.h"
#include "platform/unix_socket.h"

#include <QSocketNotifier>
#include <QTimer>

namespace tolvane {
namespace {

constexpr int backlog = 16;
constexpr unsigned socketMode = 0666;
constexpr std::chrono::seconds throttledLogInterval{60};

} // namespace

HelperDaemon::HelperDaemon(QString socketPath, Log& log)
    : m_socketPath(std::move(socketPath))
    , m_log(log)
    , m_service(m_shell, &log)
{
}

HelperDaemon::~HelperDaemon()
{
    m_waitingLarge.clear();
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
    removeLeftovers();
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
    m_reserve.fill();
    m_notifier = new QSocketNotifier(qintptr(m_listener), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { acceptWaiting(); });
    m_retry = new QTimer(this);
    m_retry->setSingleShot(true);
    m_retry->setInterval(int(descriptorRetry.count()));
    connect(m_retry, &QTimer::timeout, this, [this] { resumeAccepting(); });
    return std::nullopt;
}

void HelperDaemon::removeLeftovers()
{
    // Nothing writes the file yet; a kill in the middle of an earlier write left these.
    for (const QString& path : m_shell.removeLeftoverTemporaries())
        m_log.info(QStringLiteral("removed a temporary file left by an interrupted write"), path);
}

void HelperDaemon::acceptWaiting()
{
    m_closed.clear();
    // A level-triggered listener is reported again at the next turn while clients still wait. A peer check
    // that ran short of descriptors ends the turn: the reserve given up is for the connections in hand.
    for (int taken = 0; taken < acceptsPerTurn && !resting(); ++taken) {
        const UnixSocket::Accepted next = UnixSocket::acceptNext(m_listener);
        if (next.status == UnixSocket::AcceptStatus::NoneWaiting)
            return;
        if (next.status != UnixSocket::AcceptStatus::Accepted) {
            restAccepting();
            return;
        }
        admit(next.fd);
    }
}

void HelperDaemon::restAccepting()
{
    // Before anything else, so the rest of this turn has descriptors to work with.
    m_reserve.release();
    // The client stays queued and the listener readable: watching it now would turn the loop at full speed.
    m_notifier->setEnabled(false);
    m_retry->start();
    if (dueToLog(m_descriptorsLoggedAt))
        m_log.warn(QStringLiteral("the helper cannot take connections for now"),
                   QStringLiteral("%1 open").arg(m_connections.size()));
}

bool HelperDaemon::resting() const
{
    return !m_notifier->isEnabled();
}

bool HelperDaemon::dueToLog(std::optional<Clock::time_point>& loggedAt)
{
    const Clock::time_point now = Clock::now();
    if (loggedAt && now - *loggedAt < throttledLogInterval)
        return false;
    loggedAt = now;
    return true;
}

void HelperDaemon::resumeAccepting()
{
    // Connections are taken again only once the reserve is whole, so the next shortage finds it too.
    if (!m_reserve.fill()) {
        m_retry->start();
        return;
    }
    m_retry->stop();
    m_notifier->setEnabled(true);
}

void HelperDaemon::admit(int fd)
{
    // The kernel recorded the peer's uid when it connected; it cannot be swapped later.
    const qint64 uid = UnixSocket::peerUid(fd);
    const Verdict verdict = checkPeer(uid);
    if (verdict == Verdict::NotAdmin) {
        refuse(fd, uid);
        return;
    }
    int& open = m_openPerUid[uid];
    if (open >= connectionsPerUid) {
        UnixSocket::closeDescriptor(fd);
        return;
    }
    ++open;
    auto connection = std::make_unique<Connection>();
    connection->fd = fd;
    connection->uid = uid;
    connection->callerUnknown = verdict == Verdict::Unknown;
    connection->acceptedAt = Clock::now();
    connection->reader = std::make_unique<QSocketNotifier>(qintptr(fd), QSocketNotifier::Read);
    connection->deadline = std::make_unique<QTimer>();
    connection->deadline->setSingleShot(true);
    // A coarse timer may fire a twentieth late; the limit is the client's too.
    connection->deadline->setTimerType(Qt::PreciseTimer);
    // The whole request must arrive within the call limit, however it is split.
    connection->deadline->setInterval(int(HelperConstants::callTimeout.count()));
    connect(connection->reader.get(), &QSocketNotifier::activated, this, [this, fd] { read(fd); });
    connect(connection->deadline.get(), &QTimer::timeout, this, [this, fd] { closeConnection(fd); });
    connection->deadline->start();
    m_connections.emplace(fd, std::move(connection));
}

HelperDaemon::Verdict HelperDaemon::checkPeer(qint64 uid)
{
    const Clock::time_point now = Clock::now();
    if (m_refused.remembers(uid, now))
        return Verdict::NotAdmin;
    Verdict verdict = HelperAuthorization::check(uid);
    // A group found is certain, a refusal is not: accepting this very connection may have taken the last
    // descriptor, and without one the system's lookup may well report no account rather than a failure. So
    // it is looked up again on the reserve, and taking the reserve back tells whether descriptors ran short
    // meanwhile, which leaves the refusal in doubt.
    if (verdict != Verdict::Admin) {
        m_reserve.release();
        verdict = HelperAuthorization::check(uid);
        if (!m_reserve.fill()) {
            if (verdict == Verdict::NotAdmin)
                verdict = Verdict::Unknown;
            restAccepting();
        }
    }
    // Only a lookup that was made whole refuses; one that failed says nothing of the user and is not kept.
    if (verdict == Verdict::NotAdmin)
        m_refused.remember(uid, now);
    if (verdict == Verdict::Unknown && dueToLog(m_lookupFailureLoggedAt))
        m_log.warn(QStringLiteral("could not look up the account of a helper caller"),
                   QStringLiteral("uid ") + QString::number(uid));
    return verdict;
}

void HelperDaemon::refuse(int fd, qint64 uid)
{
    UnixSocket::closeDescriptor(fd);
    if (const std::optional<QString> detail = m_refusals.refused(uid, Clock::now()))
        m_log.warn(QStringLiteral("refused a helper connection from a non-admin process"), *detail);
}

void HelperDaemon::read(int fd)
{
    m_closed.clear();
    const auto found = m_connections.find(fd);
    if (found == m_connections.end())
        return;
    Connection& connection = *found->second;
    for (;;) {
        const JsonFrames::Received received = JsonFrames::receive(fd, connection.decoder);
        if (received.peerGone())
            closeConnection(fd);
        if (received.status != UnixSocket::IoStatus::Done)
            return;
        if (!received.messages.empty()) {
            // Nothing is carried out for a caller who could not be checked; it may ask again.
            if (connection.callerUnknown)
                send(fd, HelperProtocol::errorReply(HelperProtocol::busyText()));
            else if (stillWanted(connection))
                reply(fd, received.messages.front());
            else
                closeConnection(fd);
            return;
        }
        // Only a list of hosts can exceed the frame's limit; its sender is told so, as for one over the count.
        if (connection.decoder.sawOversizedFrame()) {
            send(fd, HelperProtocol::errorReply(HelperProtocol::tooManyHostsText()));
            return;
        }
        // A frame that is not a request ends the connection unanswered.
        if (connection.decoder.pendingBytes() == 0) {
            closeConnection(fd);
            return;
        }
        // A frame begun and not complete: the drain above has left it whole in the buffer.
        if (!mayReceive(connection))
            return;
    }
}

bool HelperDaemon::mayReceive(Connection& connection)
{
    const std::optional<quint32> announced = connection.decoder.announcedBytes();
    if (!announced)
        return true;
    // Nothing of a request is held for a caller who could not be checked: it is answered at the frame's
    // header, as it would be once the whole of it had come.
    if (connection.callerUnknown) {
        send(connection.fd, HelperProtocol::errorReply(HelperProtocol::busyText()));
        return false;
    }
    // An ordinary frame is held as before; one over the limit is answered at once.
    if (*announced <= HelperConstants::ordinaryRequestBytes || *announced > HelperConstants::maxRequestBytes)
        return true;
    if (!m_largeRequest)
        m_largeRequest = connection.fd;
    if (*m_largeRequest == connection.fd)
        return true;
    // Its client waits in its write meanwhile, within its own time limit.
    connection.reader->setEnabled(false);
    m_waitingLarge.push_back(connection.fd);
    return false;
}

void HelperDaemon::resumeWaitingLarge()
{
    if (m_largeRequest || m_waitingLarge.empty())
        return;
    m_largeRequest = m_waitingLarge.front();
    m_waitingLarge.pop_front();
    // What it has sent meanwhile makes the socket readable at once.
    m_connections.at(*m_largeRequest)->reader->setEnabled(true);
}

bool HelperDaemon::stillWanted(const Connection& connection)
{
    // A request that waited behind a long write may have outlived its client, which has moved on (and may
    // have written the file another way since): carrying it out now would undo a later write.
    if (Clock::now() - connection.acceptedAt >= HelperConstants::callTimeout) {
        m_log.warn(QStringLiteral("dropped a helper request that waited past its limit"));
        return false;
    }
    if (UnixSocket::peerHasGone(connection.fd)) {
        m_log.warn(QStringLiteral("dropped a helper request whose client has gone"));
        return false;
    }
    return true;
}

void HelperDaemon::reply(int fd, const QJsonObject& request)
{
    // A long write may outlast the client's wait: the file is replaced only if the client still waits.
    const Connection& connection = *m_connections.at(fd);
    m_shell.setReplaceCheck([this, &connection] { return stillWanted(connection); });
    const QJsonObject answer = m_service.handle(request);
    m_shell.setReplaceCheck({});
    send(fd, answer);
}

void HelperDaemon::send(int fd, const QJsonObject& answer)
{
    const std::optional<QByteArray> frame = JsonFrames::encode(answer);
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
    if (const auto open = m_openPerUid.find(connection->uid); open != m_openPerUid.end() && --open->second <= 0)
        m_openPerUid.erase(open);
    connection->reader->setEnabled(false);
    connection->deadline->stop();
    UnixSocket::closeDescriptor(fd);
    m_closed.push_back(std::move(connection));
    if (m_largeRequest == fd) {
        m_largeRequest.reset();
        // The list and the file's texts were tens of megabytes, and the daemon may sit idle for days. What
        // the connection received is freed once this turn is done, whatever ended it (a reply, its client
        // gone, its time run out), and then given back.
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_closed.clear();
                FreedMemory::release();
            },
            Qt::QueuedConnection);
        resumeWaitingLarge();
    } else {
        std::erase(m_waitingLarge, fd);
    }
    // A descriptor is free again.
    if (m_retry && m_retry->isActive())
        resumeAccepting();
}

} // namespace tolvane
