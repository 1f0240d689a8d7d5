#pragma once

#include "helperlink/helper_service.h"
#include "helperlink/root_shell.h"

#include <QObject>
#include <QString>

class QSocketNotifier;

namespace tolvane {

class Log;

// Serves the helper protocol on its socket. Every connection is handled to its end on the one thread,
// so two rewrites of the hosts file never interleave; each read and write is bounded so that a silent
// peer cannot hold the daemon.
class HelperDaemon final : public QObject {
    Q_OBJECT
public:
    HelperDaemon(QString socketPath, Log& log);
    ~HelperDaemon() override;

    // An error text when the socket cannot be served.
    std::optional<QString> start();

private:
    void acceptWaiting();
    void serve(int fd);

    const QString m_socketPath;
    Log& m_log;
    RootShell m_shell;
    HelperService m_service;
    int m_listener = -1;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace tolvane
