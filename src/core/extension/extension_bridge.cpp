#include "extension/extension_bridge.h"

#include "extension/extension_installer.h"
#include "log/log.h"
#include "platform/app_paths.h"
#include "platform/peer_process.h"
#include "platform/unix_socket.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

namespace tolvane {

class ExtensionBridge::Worker : public QObject {
public:
    Worker(QString socketPath, Log* log, int idleLimit)
        : m_socketPath(std::move(socketPath))
        , m_log(log)
        , m_idleLimit(idleLimit)
        , m_replies(log)
    {
        m_clock.start();
    }

    void configure(StateProvider stateProvider, BlockedHandler onBlocked)
    {
        m_replies.configure(std::move(stateProvider), std::move(onBlocked));
    }
    void setNativeHosts(QStringList executables) { m_nativeHostPaths = std::move(executables); }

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
        // In one of the native host's places.
        bool nativeHost = false;
    };

    // Takes what waits in the socket's queue: the native host's connections are served at once, the
    // others wait their turn.
    void acceptConnection();
    void take(int fd);
    void addNativeHost(int fd);
    // Serves waiting connections while there are places, or places that may be given up.
    void admitWaiting();
    // Forgets waiting connections whose clients have gone, at most once a moment.
    void sweepWaiting();
    void addConnection(int fd, bool nativeHost);
    int placesTaken(bool nativeHost) const;
    bool full() const { return placesTaken(false) >= maxConnections; }
    static bool beingAnswered(const Connection& connection)
    {
        return !connection.output.isEmpty() || !connection.requests.empty();
    }
    // The connection that gives way to a newcomer, if one may yet. What it sent meanwhile is read first:
    // a request already waiting is answered, not lost, and its sender keeps its place.
    std::optional<int> quietestConnection();
    // The connection that may give way now, before it is read: the quietest, else the one open longest.
    const Connection* givingWay() const;
    // Every place is held by a connection being answered or heard from just now: the waiting ones wait
    // until one closes or the quietest may give way.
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
    const QString m_socketPath;
    Log* const m_log;
    const int m_idleLimit;
    BridgeReplies m_replies;
    QElapsedTimer m_clock;
    int m_listener = -1;
    std::unique_ptr<QSocketNotifier> m_acceptNotifier;
    std::unique_ptr<QTimer> m_acceptRetry;
    std::unique_ptr<QTimer> m_admitTimer;
    QStringList m_nativeHostPaths = ExtensionInstaller::hostPaths();
    // Those paths with their links resolved, as the kernel names a process's executable.
    QStringList m_nativeHosts;
    // Accepted, not yet served, first first.
    std::deque<int> m_waiting;
    qint64 m_lastSweepMs = -1;
    // Logged once per shortage, not at every retry.
    bool m_shortageLogged = false;
    std::map<int, std::unique_ptr<Connection>> m_connections;
    // Closed connections whose notifiers may still be inside their own signal; freed on the next event.
    std::vector<std::unique_ptr<Connection>> m_closed;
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
    m_admitTimer = std::make_unique<QTimer>();
    m_admitTimer->setSingleShot(true);
    QObject::connect(m_admitTimer.get(), &QTimer::timeout, this, [this] { admitWaiting(); });
    m_nativeHosts.clear();
    for (const QString& path : m_nativeHostPaths) {
        if (const QString resolved = QFileInfo(path).canonicalFilePath(); !resolved.isEmpty())
            m_nativeHosts.append(resolved);
    }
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
    for (int fd : m_waiting)
        UnixSocket::closeDescriptor(fd);
    m_waiting.clear();
    m_admitTimer.reset();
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
    for (int turn = 0; turn < acceptsPerTurn; ++turn) {
        const UnixSocket::Accepted accepted = UnixSocket::acceptNext(m_listener);
        if (accepted.status == UnixSocket::AcceptStatus::OutOfDescriptors) {
            pauseAccepting();
            break;
        }
        if (accepted.status != UnixSocket::AcceptStatus::Accepted)
            break;
        m_shortageLogged = false;
        take(accepted.fd);
    }
    admitWaiting();
}

void ExtensionBridge::Worker::take(int fd)
{
    // Only the application's own user may ask; the kernel recorded the peer's uid when it connected.
    if (UnixSocket::peerUid(fd) != UnixSocket::currentUid()) {
        UnixSocket::closeDescriptor(fd);
        return;
    }
    if (PeerProcess::runsOneOf(fd, m_nativeHosts)) {
        addNativeHost(fd);
        return;
    }
    if (int(m_waiting.size()) >= maxWaiting)
        sweepWaiting();
    if (int(m_waiting.size()) >= maxWaiting) {
        UnixSocket::closeDescriptor(fd);
        return;
    }
    m_waiting.push_back(fd);
}

void ExtensionBridge::Worker::addNativeHost(int fd)
{
    if (placesTaken(true) >= nativeHostPlaces) {
        const Connection* oldest = nullptr;
        for (const auto& [open, connection] : m_connections) {
            if (connection->nativeHost && (!oldest || connection->acceptedMs < oldest->acceptedMs))
                oldest = connection.get();
        }
        closeConnection(oldest->fd);
    }
    addConnection(fd, true);
    // Its request came with the connection, as a rule: answered without another turn.
    read(fd);
}

void ExtensionBridge::Worker::admitWaiting()
{
    buryClosed();
    while (!m_waiting.empty()) {
        std::optional<int> givesWay;
        if (full()) {
            givesWay = quietestConnection();
            if (full() && !givesWay) {
                waitForRoom();
                return;
            }
        }
        const int fd = m_waiting.front();
        m_waiting.pop_front();
        if (givesWay && full())
            closeConnection(*givesWay);
        addConnection(fd, false);
        // A client that wrote its request right after connecting is answered without another turn.
        read(fd);
    }
}

void ExtensionBridge::Worker::sweepWaiting()
{
    const qint64 now = m_clock.elapsed();
    if (m_lastSweepMs >= 0 && now - m_lastSweepMs < giveWayAfterMs)
        return;
    m_lastSweepMs = now;
    std::erase_if(m_waiting, [](int fd) {
        if (!UnixSocket::peerHasGone(fd))
            return false;
        UnixSocket::closeDescriptor(fd);
        return true;
    });
}

int ExtensionBridge::Worker::placesTaken(bool nativeHost) const
{
    return int(std::count_if(m_connections.begin(), m_connections.end(),
                             [&](const auto& entry) { return entry.second->nativeHost == nativeHost; }));
}

void ExtensionBridge::Worker::addConnection(int fd, bool nativeHost)
{
    auto connection = std::make_unique<Connection>();
    connection->fd = fd;
    connection->nativeHost = nativeHost;
    connection->acceptedMs = m_clock.elapsed();
    connection->lastHeardMs = connection->acceptedMs;
    connection->reader = std::make_unique<QSocketNotifier>(qintptr(fd), QSocketNotifier::Read);
    connection->writer = std::make_unique<QSocketNotifier>(qintptr(fd), QSocketNotifier::Write);
    connection->writer->setEnabled(false);
    connection->sendDeadline = std::make_unique<QTimer>();
    connection->sendDeadline->setSingleShot(true);
    connection->sendDeadline->setInterval(sendLimitMs);
    // A coarse timer may fire a twentieth early: a connection keeps the whole of each limit.
    connection->sendDeadline->setTimerType(Qt::PreciseTimer);
    QObject::connect(connection->reader.get(), &QSocketNotifier::activated, this, [this, fd] { read(fd); });
    QObject::connect(connection->writer.get(), &QSocketNotifier::activated, this, [this, fd] { writePending(fd); });
    QObject::connect(connection->sendDeadline.get(), &QTimer::timeout, this, [this, fd] { closeConnection(fd); });
    connection->idleDeadline = std::make_unique<QTimer>();
    connection->idleDeadline->setSingleShot(true);
    connection->idleDeadline->setInterval(m_idleLimit);
    connection->idleDeadline->setTimerType(Qt::PreciseTimer);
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
        if (connection->nativeHost)
            continue;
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
        if (connection->nativeHost)
            continue;
        wait = std::min(wait, connection->acceptedMs + longOpenMs - now);
        if (!beingAnswered(*connection))
            wait = std::min(wait, connection->lastHeardMs + giveWayAfterMs - now);
    }
    m_admitTimer->start(int(std::max<qint64>(1, wait)));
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
    for (int replies = 0; replies < repliesPerTurn && connection.output.isEmpty() && !connection.requests.empty();
         ++replies) {
        const Message request = std::move(connection.requests.front());
        connection.requests.pop_front();
        connection.output = m_replies.replyFrame(request);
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
    const bool more = !connection.requests.empty();
    connection.reader->setEnabled(!waiting && !more);
    // Requests left after its turn are served at the next one, once the socket takes more.
    connection.writer->setEnabled(waiting || more);
    // A reply handed over in full restarts the limit.
    if (!waiting)
        connection.sendDeadline->stop();
    if ((waiting || more) && !connection.sendDeadline->isActive())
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
    // Not from here: the closing may come from inside the choice of who gives way.
    if (!m_waiting.empty() && m_admitTimer)
        m_admitTimer->start(0);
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

void ExtensionBridge::setNativeHosts(QStringList executables)
{
    QMetaObject::invokeMethod(
        m_worker, [&] { m_worker->setNativeHosts(std::move(executables)); }, Qt::BlockingQueuedConnection);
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
