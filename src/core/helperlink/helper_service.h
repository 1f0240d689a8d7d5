#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace tolvane {

class Log;
class PrivilegedExecuting;

// What the daemon does per request: it checks every host name and only then rewrites the marked lines of
// the hosts file through its shell. Holds no state of its own.
class HelperService {
public:
    HelperService(PrivilegedExecuting& shell, Log* log);

    // The reply to one request of the protocol; a request the protocol does not allow writes nothing.
    QJsonObject handle(const QJsonObject& request);

    // None when the file was rewritten; otherwise why it was not.
    std::optional<QString> applyHosts(const QStringList& hosts);
    QString version() const;

private:
    PrivilegedExecuting& m_shell;
    Log* const m_log;
};

} // namespace tolvane
