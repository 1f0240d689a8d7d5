#pragma once

#include "extension/bridge_replies.h"
#include "extension/native_messaging.h"

#include <QString>
#include <QStringList>
#include <QThread>

namespace tolvane {

class Log;

// The application's socket server for the browser extension. All socket work runs on the bridge's own
// thread; each request is answered on the connection that sent it, from the state the provider returns.
class ExtensionBridge {
public:
    // Called on the bridge thread for every request with a type; must return quickly and never wait for
    // the main thread (the application hands in a copy taken under its snapshot lock).
    using StateProvider = BridgeReplies::StateProvider;
    // Called on the bridge thread for a reported block that matched, whether or not blocking is on; must
    // hand its work to another thread.
    using BlockedHandler = BridgeReplies::BlockedHandler;

    static constexpr int backlog = 64;
    static constexpr int maxConnections = 32;
    // The native host's connections have places of their own beside those: the user's other programs,
    // however many, never make it wait. A newcomer of it takes the place of its oldest when all are taken
    // (it closes each connection after its one reply).
    static constexpr int nativeHostPlaces = 8;
    // Others wait their turn accepted, so that the native host never waits behind them in the socket's
    // queue; a newcomer that finds these places taken too is closed at once.
    static constexpr int maxWaiting = 256;
    // Connections taken from the socket's queue before the connections are served again, and replies
    // sent on one connection before the others are: a client that keeps asking cannot hold the thread.
    static constexpr int acceptsPerTurn = 64;
    static constexpr int repliesPerTurn = 4;
    // A reply the client does not take within this time costs it the connection.
    static constexpr int sendLimitMs = 2000;
    static constexpr qsizetype maxReportedHostLength = BridgeReplies::maxReportedHostLength;
    static constexpr qsizetype maxReportedUrlLength = BridgeReplies::maxReportedUrlLength;

    // A connection that sends no complete frame for this long is closed, so idle clients cannot take up
    // every connection.
    static constexpr int idleLimitMs = 5000;
    // With every connection taken, a newcomer takes the place of the one not heard from (accepted, or its
    // last request) for the longest, once that is this long ago and it is not being answered; the
    // newcomer waits in the listener's queue until then.
    static constexpr int giveWayAfterMs = 50;
    // Failing that, of the one open longest, once that is this long, whatever it is doing: the native host
    // closes each connection after its reply, so connections that keep talking, or leave their replies
    // untaken, cannot hold every place either.
    static constexpr int longOpenMs = 1000;
    // Out of descriptors, a waiting client is tried again after this long, or when a connection closes.
    static constexpr int acceptRetryMs = 250;

    // Nothing touches the file system until start(). Tests shorten the idle limit.
    explicit ExtensionBridge(QString socketPath = NativeMessaging::socketPath(), Log* log = nullptr,
                             int idleLimit = idleLimitMs);
    ~ExtensionBridge();
    ExtensionBridge(const ExtensionBridge&) = delete;
    ExtensionBridge& operator=(const ExtensionBridge&) = delete;

    // Replaces both callbacks; a null one falls back to the idle state or to doing nothing.
    void configure(StateProvider stateProvider, BlockedHandler onBlocked);
    // The executables whose connections are the native host's; the next start() reads them (their links
    // resolved). By default the installed native host and the one beside the running program.
    void setNativeHosts(QStringList executables);

    // start, stop and the two readings wait for the bridge thread: never call them from a callback.
    // Returns once the bridge listens or has logged why it cannot; does nothing while listening.
    void start();
    // Closes every connection and the listener and removes the socket file, listening or not.
    void stop();
    bool isRunning() const;
    // The connections being served, the native host's among them; not those waiting their turn.
    int connectionCount() const;
    // How long a connection may go without a complete request before it is closed, in milliseconds.
    int idleLimit() const;

    const QString& socketPath() const { return m_socketPath; }

private:
    class Worker;

    const QString m_socketPath;
    Log* const m_log;
    QThread m_thread;
    Worker* m_worker;
};

} // namespace tolvane
