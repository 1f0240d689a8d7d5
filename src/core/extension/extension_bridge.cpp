#include "extension/extension_bridge.h"

#include "base/text.h"
#include "extension/host_matcher.h"
#include "log/log.h"
#include "model/app_info.h"
#include "platform/app_paths.h"
#include "platform/unix_socket.h"

#include <deque>
#include <map>
#include <memory>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QSocketNotifier>
#include <QTimer>

namespace tolvane {
namespace {

QString cutToCharacters(const QString& text, qsizetype limit)
{
    // A text of no more UTF-16 units than the limit cannot hold more characters.
    return text.size() <= limit ? text : leftGraphemes(text, limit);
}

Message errorReply(const QString& text)
{
    return Message{{QStringLiteral("type"), storedValue(OutboundMessage::Error)}, {QStringLiteral("error"), text}};
}

} // namespace

class ExtensionBridge::Worker : public QObject {
public:
    Worker(QString socketPath, Log* log, int idleLimit)
        : m_socketPath(std::move(socketPath))
        , m_log(log)
        , m_idleLimit(idleLimit)
    {
        m_clock.start();
    }

    void configure(StateProvider stateProvider, BlockedHandler onBlocked)
    {
        m_stateProvider = std::move(stateProvider);
        m_onBlocked = std::move(onBlocked);
    }

    void start();
    void stop();
    bool isRunning() const { return m_listener >= 0; }
    int connectionCount() const { return int(m_connections.size()); }
    int idleLimit() const { return m_idleLimit; }

private:
    struct Connection {
        int fd = -1;
        NativeMessaging::Decoder decoder;
        std::unique_ptr<QSocketNotifier> reader;
        std::unique_ptr<QSocketNotifier> writer;
        std::unique_ptr<QTimer> sendDeadline;
        // Restarted by every complete frame.
        std::unique_ptr<QTimer> idleDeadline;
        // When it was accepted, and when it was accepted or last sent a request, on the worker's clock.
        qint64 acceptedMs = 0;
        qint64 lastHeardMs = 0;
        // Requests received but not yet answered: a client only gets its next reply once it has taken the
        // previous one, so what the bridge holds for it stays bounded.
        std::deque<Message> requests;
        QByteArray output;
    };

    void acceptConnection();
    void addConnection(int fd);
    bool full() const { return int(m_connections.size()) >= maxConnections; }
    static bool beingAnswered(const Connection& connection)
    {
        return !connection.output.isEmpty() || !connection.requests.empty();
    }
    // The connection that gives way to a newcomer, if one may yet. What it sent meanwhile is read first:
    // a request already waiting is answered, not lost, and its sender keeps its place.
    std::optional<int> quietestConnection();
    // The connection that may give way now, before it is read: the quietest, else the one open longest.
    const Connection* givingWay() const;
    // Every place is held by a connection being answered or heard from just now: the listener rests until
    // one closes or the quietest may give way.
    void waitForRoom();
    // Out of descriptors the waiting client stays queued and the listener readable, so accepting again at
    // once would spin: the listener rests until a connection closes, or for a moment.
    void pauseAccepting();
    void restAccepting(int milliseconds);
    void resumeAccepting();
    void read(int fd);
    void writePending(int fd);
    // Sends what the socket takes now and waits for the rest without blocking the thread; false when the
    // connection had to be closed.
    bool flush(Connection& connection);
    // Answers waiting requests while the socket takes the replies; false when the connection was closed.
    bool serve(Connection& connection);
    void closeConnection(int fd);
    void closeIfIdle(int fd);
    void buryClosed();
    // The reply's frame; hello and get-state carry the state's JSON text, which is rendered once per state,
    // or say "state too large" when the state does not fit in a message.
    QByteArray replyFrame(const Message& request);
    QByteArray withState(const Message& reply, const ExtensionState& state);
    // "state too large", with the request's id; logged once until a state fits again.
    QByteArray tooLargeReply(const Message& reply, const QString& size);
    bool blockedHostMatches(const ExtensionState& state, const QString& host);
    ExtensionState currentState() const;

    const QString m_socketPath;
    Log* const m_log;
    const int m_idleLimit;
    StateProvider m_stateProvider;
    BlockedHandler m_onBlocked;
    QElapsedTimer m_clock;
    int m_listener = -1;
    std::unique_ptr<QSocketNotifier> m_acceptNotifier;
    std::unique_ptr<QTimer> m_acceptRetry;
    // Logged once per shortage, not at every retry.
    bool m_shortageLogged = false;
    std::map<int, std::unique_ptr<Connection>> m_connections;
    // Closed connections whose notifiers may still be inside their own signal; freed on the next event.
    std::vector<std::unique_ptr<Connection>> m_closed;

    // The prepared patterns of the last state a "blocked" request was checked against.
    QStringList m_matchedWebsites;
    QMap<QString, QStringList> m_matchedExceptions;
    HostPatternSet m_patterns;
    // The last state served and its compact JSON text, or, when its patterns alone cannot fit in a message,
    // no text and how many bytes they take at least.
    std::optional<ExtensionState> m_renderedState;
    QByteArray m_renderedJson;
    qsizetype m_unrenderedBytes = 0;
    // Whether the last state asked for was too large to send; logged once until one fits again.
    bool m_stateTooLarge = false;
};

void ExtensionBridge::Worker::start()
{
    buryClosed();
    if (m_listener >= 0)
        return;
    QFile::remove(m_socketPath);
    const UnixSocket::Listener listener = UnixSocket::listenAt(m_socketPath, backlog);
    switch (listener.failedStep) {
    case UnixSocket::ListenStep::Listening:
        break;
    case UnixSocket::ListenStep::PathTooLong:
    case UnixSocket::ListenStep::Bind:
        if (m_log)
            m_log->error(QStringLiteral("could not bind the extension socket"), listener.systemError);
        return;
    case UnixSocket::ListenStep::Create:
        if (m_log)
            m_log->error(QStringLiteral("could not create the extension socket"));
        return;
    case UnixSocket::ListenStep::Listen:
        if (m_log)
            m_log->error(QStringLiteral("could not listen on the extension socket"), listener.systemError);
        return;
    }
    m_listener = listener.fd;
    m_acceptNotifier = std::make_unique<QSocketNotifier>(qintptr(m_listener), QSocketNotifier::Read);
    QObject::connect(m_acceptNotifier.get(), &QSocketNotifier::activated, this, [this] { acceptConnection(); });
    m_acceptRetry = std::make_unique<QTimer>();
    m_acceptRetry->setSingleShot(true);
    m_acceptRetry->setInterval(acceptRetryMs);
    QObject::connect(m_acceptRetry.get(), &QTimer::timeout, this, [this] { resumeAccepting(); });
    if (m_log)
        m_log->info(QStringLiteral("extension bridge listening"), m_socketPath);
}

void ExtensionBridge::Worker::stop()
{
    std::vector<int> open;
    for (const auto& [fd, connection] : m_connections)
        open.push_back(fd);
    for (int fd : open)
        closeConnection(fd);
    if (m_acceptNotifier) {
        m_acceptNotifier->setEnabled(false);
        m_acceptNotifier.reset();
    }
    m_acceptRetry.reset();
    if (m_listener >= 0)
        UnixSocket::closeDescriptor(m_listener);
    m_listener = -1;
    buryClosed();
    QFile::remove(m_socketPath);
}

void ExtensionBridge::Worker::acceptConnection()
{
    buryClosed();
    std::optional<int> givesWay;
    if (full()) {
        givesWay = quietestConnection();
        if (full() && !givesWay) {
            waitForRoom();
            return;
        }
    }
    const UnixSocket::Accepted accepted = UnixSocket::acceptNext(m_listener);
    if (accepted.status == UnixSocket::AcceptStatus::OutOfDescriptors) {
        pauseAccepting();
        return;
    }
    if (accepted.status != UnixSocket::AcceptStatus::Accepted)
        return;
    m_shortageLogged = false;
    const int fd = accepted.fd;
    // Only the application's own user may ask; the kernel recorded the peer's uid when it connected.
    if (UnixSocket::peerUid(fd) != UnixSocket::currentUid()) {
        UnixSocket::closeDescriptor(fd);
        return;
    }
    if (givesWay && full())
        closeConnection(*givesWay);
    addConnection(fd);
    // A client that wrote its request right after connecting is answered without another turn.
    read(fd);
}

void ExtensionBridge::Worker::addConnection(int fd)
{
    auto connection = std::make_unique<Connection>();
    connection->fd = fd;
    connection->acceptedMs = m_clock.elapsed();
    connection->lastHeardMs = connection->acceptedMs;
    connection->reader = std::make_unique<QSocketNotifier>(qintptr(fd), QSocketNotifier::Read);
    connection->writer = std::make_unique<QSocketNotifier>(qintptr(fd), QSocketNotifier::Write);
    connection->writer->setEnabled(false);
    connection->sendDeadline = std::make_unique<QTimer>();
    connection->sendDeadline->setSingleShot(true);
    connection->sendDeadline->setInterval(sendLimitMs);
    QObject::connect(connection->reader.get(), &QSocketNotifier::activated, this, [this, fd] { read(fd); });
    QObject::connect(connection->writer.get(), &QSocketNotifier::activated, this, [this, fd] { writePending(fd); });
    QObject::connect(connection->sendDeadline.get(), &QTimer::timeout, this, [this, fd] { closeConnection(fd); });
    connection->idleDeadline = std::make_unique<QTimer>();
    connection->idleDeadline->setSingleShot(true);
    connection->idleDeadline->setInterval(m_idleLimit);
    QObject::connect(connection->idleDeadline.get(), &QTimer::timeout, this, [this, fd] { closeIfIdle(fd); });
    connection->idleDeadline->start();
    m_connections.emplace(fd, std::move(connection));
}

std::optional<int> ExtensionBridge::Worker::quietestConnection()
{
    // Each round either answers or closes a connection, or returns: it ends within as many rounds.
    for (;;) {
        const Connection* candidate = givingWay();
        if (!candidate)
            return std::nullopt;
        const int fd = candidate->fd;
        // One still being answered has had a second to take its reply: it goes as it is.
        if (beingAnswered(*candidate))
            return fd;
        const qint64 heard = candidate->lastHeardMs;
        read(fd);
        if (!full())
            return std::nullopt;
        const auto found = m_connections.find(fd);
        if (found == m_connections.end())
            continue;
        const Connection& after = *found->second;
        if (after.acceptedMs <= m_clock.elapsed() - longOpenMs || (after.lastHeardMs == heard && !beingAnswered(after)))
            return fd;
    }
}

const ExtensionBridge::Worker::Connection* ExtensionBridge::Worker::givingWay() const
{
    const qint64 now = m_clock.elapsed();
    const Connection* quietest = nullptr;
    const Connection* oldest = nullptr;
    for (const auto& [fd, connection] : m_connections) {
        if (!beingAnswered(*connection) && connection->lastHeardMs <= now - giveWayAfterMs &&
            (!quietest || connection->lastHeardMs < quietest->lastHeardMs))
            quietest = connection.get();
        if (connection->acceptedMs <= now - longOpenMs && (!oldest || connection->acceptedMs < oldest->acceptedMs))
            oldest = connection.get();
    }
    return quietest ? quietest : oldest;
}

void ExtensionBridge::Worker::waitForRoom()
{
    qint64 wait = acceptRetryMs;
    const qint64 now = m_clock.elapsed();
    for (const auto& [fd, connection] : m_connections) {
        wait = std::min(wait, connection->acceptedMs + longOpenMs - now);
        if (!beingAnswered(*connection))
            wait = std::min(wait, connection->lastHeardMs + giveWayAfterMs - now);
    }
    restAccepting(int(std::max<qint64>(1, wait)));
}

void ExtensionBridge::Worker::pauseAccepting()
{
    if (!m_acceptNotifier || !m_acceptNotifier->isEnabled())
        return;
    restAccepting(acceptRetryMs);
    if (m_log && !m_shortageLogged)
        m_log->warn(QStringLiteral("the extension bridge is out of descriptors; a client waits"));
    m_shortageLogged = true;
}

void ExtensionBridge::Worker::restAccepting(int milliseconds)
{
    if (!m_acceptNotifier)
        return;
    m_acceptNotifier->setEnabled(false);
    m_acceptRetry->start(milliseconds);
}

void ExtensionBridge::Worker::resumeAccepting()
{
    if (!m_acceptNotifier || m_acceptNotifier->isEnabled())
        return;
    m_acceptRetry->stop();
    m_acceptNotifier->setEnabled(true);
}

void ExtensionBridge::Worker::read(int fd)
{
    buryClosed();
    const auto found = m_connections.find(fd);
    if (found == m_connections.end())
        return;
    Connection& connection = *found->second;
    NativeMessaging::Received received = NativeMessaging::receive(fd, connection.decoder);
    if (received.peerGone())
        closeConnection(fd);
    if (received.status != UnixSocket::IoStatus::Done)
        return;
    if (!received.messages.empty()) {
        connection.idleDeadline->start();
        connection.lastHeardMs = m_clock.elapsed();
    }
    for (Message& request : received.messages)
        connection.requests.push_back(std::move(request));
    serve(connection);
}

bool ExtensionBridge::Worker::serve(Connection& connection)
{
    while (connection.output.isEmpty() && !connection.requests.empty()) {
        const Message request = std::move(connection.requests.front());
        connection.requests.pop_front();
        connection.output = replyFrame(request);
        if (!flush(connection))
            return false;
    }
    return flush(connection);
}

void ExtensionBridge::Worker::writePending(int fd)
{
    buryClosed();
    const auto found = m_connections.find(fd);
    if (found != m_connections.end() && flush(*found->second))
        serve(*found->second);
}

bool ExtensionBridge::Worker::flush(Connection& connection)
{
    while (!connection.output.isEmpty()) {
        const UnixSocket::IoResult sent =
            UnixSocket::sendSome(connection.fd, connection.output.constData(), connection.output.size());
        if (sent.status == UnixSocket::IoStatus::WouldBlock)
            break;
        if (sent.status != UnixSocket::IoStatus::Done) {
            closeConnection(connection.fd);
            return false;
        }
        connection.output.remove(0, qsizetype(sent.count));
    }
    const bool waiting = !connection.output.isEmpty();
    connection.reader->setEnabled(!waiting && connection.requests.empty());
    connection.writer->setEnabled(waiting);
    if (!waiting)
        connection.sendDeadline->stop();
    else if (!connection.sendDeadline->isActive())
        connection.sendDeadline->start();
    return true;
}

void ExtensionBridge::Worker::closeConnection(int fd)
{
    const auto found = m_connections.find(fd);
    if (found == m_connections.end())
        return;
    std::unique_ptr<Connection> connection = std::move(found->second);
    m_connections.erase(found);
    connection->reader->setEnabled(false);
    connection->writer->setEnabled(false);
    connection->sendDeadline->stop();
    connection->idleDeadline->stop();
    UnixSocket::closeDescriptor(fd);
    m_closed.push_back(std::move(connection));
    resumeAccepting();
}

void ExtensionBridge::Worker::closeIfIdle(int fd)
{
    buryClosed();
    const auto found = m_connections.find(fd);
    // A client still being answered is bounded by the send limit instead.
    if (found != m_connections.end() && found->second->output.isEmpty() && found->second->requests.empty())
        closeConnection(fd);
}

void ExtensionBridge::Worker::buryClosed()
{
    m_closed.clear();
}

ExtensionState ExtensionBridge::Worker::currentState() const
{
    return m_stateProvider ? m_stateProvider() : ExtensionState::idle();
}

bool ExtensionBridge::Worker::blockedHostMatches(const ExtensionState& state, const QString& host)
{
    // Equal lists that share their data compare in constant time, so an unchanged state costs nothing.
    if (state.websites != m_matchedWebsites || state.exceptions != m_matchedExceptions) {
        m_patterns = HostPatternSet(state.websites, state.exceptions);
        m_matchedWebsites = state.websites;
        m_matchedExceptions = state.exceptions;
    }
    return m_patterns.matchesAny(host);
}

QByteArray ExtensionBridge::Worker::withState(const Message& reply, const ExtensionState& state)
{
    if (!m_renderedState || *m_renderedState != state) {
        // Each pattern takes at least its length, two quotes and a comma: a list that cannot fit is not
        // rendered (a session's countdown makes a new state every second).
        qsizetype leastBytes = 0;
        for (const QString& pattern : state.websites)
            leastBytes += pattern.size() + 3;
        const bool fits = leastBytes <= qsizetype(NativeMessaging::maxMessageBytes);
        m_unrenderedBytes = fits ? 0 : leastBytes;
        m_renderedJson = fits ? QJsonDocument(state.toJson()).toJson(QJsonDocument::Compact) : QByteArray();
        m_renderedState = state;
    }
    if (m_unrenderedBytes > 0)
        return tooLargeReply(reply, QStringLiteral("at least %1 bytes").arg(m_unrenderedBytes));
    // The reply always has a "type", so its text ends in "}" after at least one member.
    QByteArray json = QJsonDocument(reply).toJson(QJsonDocument::Compact);
    json.chop(1);
    json += ",\"state\":";
    json += m_renderedJson;
    json += '}';
    if (json.size() > qsizetype(NativeMessaging::maxMessageBytes))
        return tooLargeReply(reply, QStringLiteral("%1 bytes").arg(json.size()));
    m_stateTooLarge = false;
    return NativeMessaging::frame(json);
}

QByteArray ExtensionBridge::Worker::tooLargeReply(const Message& reply, const QString& size)
{
    // No browser takes a larger message, and the native host drops such a frame and then answers as if the
    // application were not running: the extension is told what is wrong instead.
    if (!m_stateTooLarge && m_log)
        m_log->warn(QStringLiteral("the block state is too large for one browser message"),
                    QStringLiteral("%1, at most %2").arg(size).arg(NativeMessaging::maxMessageBytes));
    m_stateTooLarge = true;
    Message error = errorReply(QStringLiteral("state too large"));
    if (const auto id = reply.constFind(QStringLiteral("id")); id != reply.constEnd())
        error.insert(QStringLiteral("id"), *id);
    return *NativeMessaging::encode(error);
}

QByteArray ExtensionBridge::Worker::replyFrame(const Message& request)
{
    const QString typeKey = QStringLiteral("type");
    const std::optional<QString> type = NativeMessaging::stringMember(request, typeKey);
    if (!type)
        return *NativeMessaging::encode(errorReply(QStringLiteral("missing type")));
    const std::optional<QString> id = NativeMessaging::stringMember(request, QStringLiteral("id"));
    const ExtensionState state = currentState();

    Message result;
    bool carriesState = false;
    switch (enumFromStored<InboundMessage>(*type).value_or(InboundMessage(-1))) {
    case InboundMessage::Hello:
        result = {{typeKey, storedValue(OutboundMessage::Welcome)},
                  {QStringLiteral("host"), NativeMessaging::hostName()},
                  {QStringLiteral("version"), AppInfo::version()}};
        carriesState = true;
        break;
    case InboundMessage::Ping:
        result = {{typeKey, storedValue(OutboundMessage::Pong)}};
        break;
    case InboundMessage::GetState:
        result = {{typeKey, storedValue(OutboundMessage::State)}};
        carriesState = true;
        break;
    case InboundMessage::Blocked: {
        const QString host = NativeMessaging::stringMember(request, QStringLiteral("host")).value_or(QString());
        const QString url = NativeMessaging::stringMember(request, QStringLiteral("url")).value_or(QString());
        if (host.isEmpty()) {
            result = errorReply(QStringLiteral("missing host"));
            break;
        }
        const bool matched = blockedHostMatches(state, host);
        // Between sessions too: the extension did block the page, with the state of the session just ended.
        if (matched && m_onBlocked)
            m_onBlocked(cutToCharacters(host, maxReportedHostLength), cutToCharacters(url, maxReportedUrlLength));
        result = {{typeKey, storedValue(OutboundMessage::BlockedAck)}, {QStringLiteral("blocked"), matched}};
        break;
    }
    default:
        result = errorReply(QStringLiteral("unknown type ") + *type);
        break;
    }
    if (id)
        result.insert(QStringLiteral("id"), *id);
    return carriesState ? withState(result, state) : *NativeMessaging::encode(result);
}

ExtensionBridge::ExtensionBridge(QString socketPath, Log* log, int idleLimit)
    : m_socketPath(std::move(socketPath))
    , m_log(log)
    , m_worker(new Worker(m_socketPath, m_log, idleLimit))
{
    m_thread.setObjectName(AppPaths::bundleIdentifier() + QStringLiteral(".extension-bridge"));
    m_worker->moveToThread(&m_thread);
    m_thread.start();
}

ExtensionBridge::~ExtensionBridge()
{
    stop();
    m_thread.quit();
    m_thread.wait();
    delete m_worker;
}

void ExtensionBridge::configure(StateProvider stateProvider, BlockedHandler onBlocked)
{
    QMetaObject::invokeMethod(
        m_worker, [&] { m_worker->configure(std::move(stateProvider), std::move(onBlocked)); },
        Qt::BlockingQueuedConnection);
}

void ExtensionBridge::start()
{
    QMetaObject::invokeMethod(
        m_worker, [this] { m_worker->start(); }, Qt::BlockingQueuedConnection);
}

void ExtensionBridge::stop()
{
    QMetaObject::invokeMethod(
        m_worker, [this] { m_worker->stop(); }, Qt::BlockingQueuedConnection);
}

bool ExtensionBridge::isRunning() const
{
    bool running = false;
    QMetaObject::invokeMethod(
        m_worker, [&] { running = m_worker->isRunning(); }, Qt::BlockingQueuedConnection);
    return running;
}

int ExtensionBridge::connectionCount() const
{
    int count = 0;
    QMetaObject::invokeMethod(
        m_worker, [&] { count = m_worker->connectionCount(); }, Qt::BlockingQueuedConnection);
    return count;
}

int ExtensionBridge::idleLimit() const
{
    // Fixed at construction: no call to the bridge thread needed.
    return m_worker->idleLimit();
}

} // namespace tolvane
