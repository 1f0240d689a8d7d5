#include "helperlink/helper_service.h"

#include "enforcement/hostname_validator.h"
#include "enforcement/hosts_file.h"
#include "enforcement/privileged_executing.h"
#include "helperlink/helper_constants.h"
#include "helperlink/helper_protocol.h"
#include "log/log.h"

#include <QJsonArray>

namespace tolvane {
namespace {

constexpr qsizetype listedNames = 3;

// The names of a request, when it holds a list of texts only.
std::optional<QStringList> hostsOf(const QJsonObject& request)
{
    const QJsonValue value = request.value(QStringLiteral("hosts"));
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    QStringList hosts;
    hosts.reserve(array.size());
    for (const QJsonValue& item : array) {
        if (!item.isString())
            return std::nullopt;
        hosts.append(item.toString());
    }
    return hosts;
}

} // namespace

HelperService::HelperService(PrivilegedExecuting& shell, Log* log)
    : m_shell(shell)
    , m_log(log)
{
}

QJsonObject HelperService::handle(const QJsonObject& request)
{
    const QJsonValue method = request.value(QStringLiteral("method"));
    if (method == QStringLiteral("version"))
        return HelperProtocol::versionReply(version());
    if (method != QStringLiteral("applyHosts"))
        return HelperProtocol::errorReply(HelperProtocol::unknownRequestText());
    const QJsonValue list = request.value(QStringLiteral("hosts"));
    if (list.isArray() && list.toArray().size() > HelperConstants::maxHosts)
        return HelperProtocol::errorReply(HelperProtocol::tooManyHostsText());
    const std::optional<QStringList> hosts = hostsOf(request);
    if (!hosts)
        return HelperProtocol::errorReply(HelperProtocol::invalidHostsText());
    if (!HostsFile::withinLimits(*hosts))
        return HelperProtocol::errorReply(HelperProtocol::tooManyHostsText());
    if (const std::optional<QString> failure = applyHosts(*hosts))
        return HelperProtocol::errorReply(*failure);
    return HelperProtocol::successReply();
}

std::optional<QString> HelperService::applyHosts(const QStringList& hosts)
{
    const QStringList invalid = HostnameValidator::invalidEntries(hosts);
    if (!invalid.isEmpty()) {
        const QString listed = invalid.mid(0, listedNames).join(QStringLiteral("、"));
        const QString suffix = invalid.size() > listedNames
                                   ? QStringLiteral(" 等 ") + QString::number(invalid.size()) + QStringLiteral(" 项")
                                   : QString();
        if (m_log)
            m_log->warn(QStringLiteral("refused an invalid hostname"), listed);
        return QStringLiteral("无效的主机名：") + listed + suffix;
    }
    if (const std::optional<HostsFileError> error = HostsFile::apply(hosts, m_shell)) {
        if (m_log)
            m_log->error(QStringLiteral("could not write the hosts file"), error->description());
        // A write failure carries its own text; an earlier failed flush may still sit in lastError.
        if (error->userMessage)
            return *error->userMessage;
        if (error->kind == HostsFileError::Kind::WriteFailed)
            return error->message;
        return m_shell.lastError().value_or(error->description());
    }
    if (m_log)
        m_log->info(QStringLiteral("wrote ") + QString::number(hosts.size()) + QStringLiteral(" hosts entries"));
    return std::nullopt;
}

QString HelperService::version() const
{
    return HelperConstants::version();
}

} // namespace tolvane
