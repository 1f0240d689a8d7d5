#pragma once

#include "extension/native_messaging.h"
#include "helperlink/helper_service.h"
#include "helperlink/refusal_throttle.h"
#include "helperlink/root_shell.h"

#include <map>
#include <memory>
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
// for its whole request.
class HelperDaemon final : public QObject {
    Q_OBJECT
public:
    HelperDaemon(QString socketPath, Log& log);
    ~HelperDaemon() override;

    // An error text when the socket cannot be served.
    std::optional<QString> start();

private:
    struct Connection {
        int fd = -1;
        NativeMessaging::Decoder decoder;
        std::unique_ptr<QSocketNotifier> reader;
        std::unique_ptr<QTimer> deadline;
    };

    void acceptWaiting();
    void admit(int fd);
    void read(int fd);
    void reply(int fd, const Message& request);
    void closeConnection(int fd);

    const QString m_socketPath;
    Log& m_log;
    RootShell m_shell;
    HelperService m_service;
    RefusalThrottle m_refusals;
    int m_listener = -1;
    QSocketNotifier* m_notifier = nullptr;
    std::map<int, std::unique_ptr<Connection>> m_connections;
    // Closed connections whose notifier or timer may still be inside its own signal; freed on the next event.
    std::vector<std::unique_ptr<Connection>> m_closed;
};

} // namespace tolvane
