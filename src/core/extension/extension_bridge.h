#pragma once

#include "extension/extension_state.h"
#include "extension/native_messaging.h"
#include "model/domain_name.h"

#include <functional>

#include <QString>
#include <QThread>

namespace tolvane {

class Log;

// The application's socket server for the browser extension. All socket work runs on the bridge's own
// thread; each request is answered on the connection that sent it, from the state the provider returns.
class ExtensionBridge {
public:
    // Called on the bridge thread for every request with a type; must return quickly and never wait for
    // the main thread (the application hands in a copy taken under its snapshot lock).
    using StateProvider = std::function<ExtensionState()>;
    // Called on the bridge thread for a reported block that matched, whether or not blocking is on; must
    // hand its work to another thread.
    using BlockedHandler = std::function<void(const QString& host, const QString& url)>;

    static constexpr int backlog = 8;
    static constexpr int maxConnections = 32;
    // A reply the client does not take within this time costs it the connection.
    static constexpr int sendLimitMs = 2000;
    static constexpr qsizetype maxReportedHostLength = DomainName::maxLength;
    static constexpr qsizetype maxReportedUrlLength = 2048;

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

    // start, stop and the two readings wait for the bridge thread: never call them from a callback.
    // Returns once the bridge listens or has logged why it cannot; does nothing while listening.
    void start();
    // Closes every connection and the listener and removes the socket file, listening or not.
    void stop();
    bool isRunning() const;
    int connectionCount() const;

    const QString& socketPath() const { return m_socketPath; }

private:
    class Worker;

    const QString m_socketPath;
    Log* const m_log;
    QThread m_thread;
    Worker* m_worker;
};

} // namespace tolvane
