#pragma once

#include "base/json_frames.h"
#include "helperlink/helper_authorization.h"
#include "helperlink/helper_constants.h"
#include "helperlink/helper_service.h"
#include "helperlink/refusal_throttle.h"
#include "helperlink/refused_peers.h"
#include "helperlink/root_shell.h"
#include "platform/descriptor_reserve.h"

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QString>

class QSocketNotifier;
class QTimer;

namespace tolvane {

class Log;

// Serves the helper protocol on its socket, one request and reply per connection. Requests are handled
// one at a time on the one thread, so two rewrites of the hosts file never interleave; connections are
// read without blocking, so a peer that sends slowly holds nobody else up, and each has a bounded time
// for its whole request. Any local user may connect, so the loop takes a bounded number of connections
// per turn, refuses a refused uid again without a lookup for a short while, and bounds how many
// connections one uid may hold open. A peer whose account cannot be looked up (out of descriptors, say)
// is neither served nor refused: its request is answered "busy", and nothing of it is remembered.
// A request larger than an ordinary frame (a long list of hosts) is taken from an administrator only,
// and from one connection at a time: the others that announce one wait unread meanwhile, so however
// many send at once the daemon holds one such request and at most an ordinary frame of each other.
class HelperDaemon final : public QObject {
    Q_OBJECT
public:
    using Clock = std::chrono::steady_clock;
    using Verdict = HelperAuthorization::Verdict;
    // Connections taken from the queue before the loop turns to reads and deadlines again.
    static constexpr int acceptsPerTurn = 16;
    static constexpr int connectionsPerUid = 16;
    // How long the listener rests when the process has no descriptor left, unless one is freed sooner.
    static constexpr std::chrono::milliseconds descriptorRetry{250};
    // Descriptors kept back for the requests in hand once the connections have taken all the others.
    static constexpr int reservedDescriptors = 8;

    HelperDaemon(QString socketPath, Log& log);
    ~HelperDaemon() override;

    // An error text when the socket cannot be served.
    std::optional<QString> start();

private:
    struct Connection {
        int fd = -1;
        qint64 uid = -1;
        // The peer check could not read the account databases: the request is answered "busy".
        bool callerUnknown = false;
        Clock::time_point acceptedAt;
        JsonFrames::Decoder decoder{HelperConstants::maxRequestBytes};
        std::unique_ptr<QSocketNotifier> reader;
        std::unique_ptr<QTimer> deadline;
    };

    void removeLeftovers();
    void acceptWaiting();
    void restAccepting();
    void resumeAccepting();
    bool resting() const;
    // Whether a line throttled to one a minute may be logged now; if so, it counts as logged.
    static bool dueToLog(std::optional<Clock::time_point>& loggedAt);
    void admit(int fd);
    Verdict checkPeer(qint64 uid);
    void refuse(int fd, qint64 uid);
    void read(int fd);
    // Whether the connection may go on receiving the frame it has begun; if not, it was answered or waits.
    bool mayReceive(Connection& connection);
    void resumeWaitingLarge();
    // Whether the request may still be carried out: its client is there and its time has not run out.
    bool stillWanted(const Connection& connection);
    void reply(int fd, const QJsonObject& request);
    void send(int fd, const QJsonObject& answer);
    void closeConnection(int fd);

    const QString m_socketPath;
    Log& m_log;
    RootShell m_shell;
    HelperService m_service;
    RefusalThrottle m_refusals;
    RefusedPeers m_refused;
    int m_listener = -1;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_retry = nullptr;
    DescriptorReserve m_reserve{reservedDescriptors};
    std::optional<Clock::time_point> m_descriptorsLoggedAt;
    std::optional<Clock::time_point> m_lookupFailureLoggedAt;
    std::map<int, std::unique_ptr<Connection>> m_connections;
    std::map<qint64, int> m_openPerUid;
    // The connection receiving a request larger than an ordinary frame, and those waiting to.
    std::optional<int> m_largeRequest;
    std::deque<int> m_waitingLarge;
    // Closed connections whose notifier or timer may still be inside its own signal; freed on the next event.
    std::vector<std::unique_ptr<Connection>> m_closed;
};

} // namespace tolvane
