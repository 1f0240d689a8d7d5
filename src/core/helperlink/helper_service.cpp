/*
 * Answers one request object with one reply object. The method is matched first, then the host
 * list is unpacked and bounded, then each name is validated, and only a list that passes all of
 * this reaches the hosts file. A refusal at any stage becomes an error reply.
 */
#include "helperlink/helper_service.h"

#include "enforcement/hostname_validator.h"
#include "enforcement/hosts_file.h"
#include "enforcement/privileged_executing.h"
#include "helperlink/helper_constants.h"
#include "helperlink/helper_protocol.h"
#include "log/log.h"

#include <variant>

#include <QJsonArray>

namespace tolvane {
namespace {

// How many invalid names a refusal spells out, which keeps the reply and the log line short.
constexpr qsizetype listedNames = 3;

// The names of a request, or why it holds none to write: not a list of texts only, or more than the
// hosts file's block holds.
std::variant<QStringList, QString> hostsOf(const QJsonObject& request)
{
    const QJsonValue value = request.value(QStringLiteral("hosts"));
    if (!value.isArray())
        return HelperProtocol::invalidHostsText();
    const QJsonArray array = value.toArray();
    // The count is tested before any item is copied, so an oversized list costs no further work.
    if (array.size() > HelperConstants::maxHosts)
        return HelperProtocol::tooManyHostsText();
    QStringList hosts;
    hosts.reserve(array.size());
    for (const QJsonValue& item : array) {
        // One item that is not text refuses the whole request; nothing is skipped or converted.
        if (!item.isString())
            return HelperProtocol::invalidHostsText();
        hosts.append(item.toString());
    }
    // A second bound, set by the hosts file itself, on top of the plain count above.
    if (!HostsFile::withinLimits(hosts))
        return HelperProtocol::tooManyHostsText();
    return hosts;
}

} // namespace

// The shell is kept by reference and must outlive the service; the log may be null.
HelperService::HelperService(PrivilegedExecuting& shell, Log* log)
    : m_shell(shell)
    , m_log(log)
{
}

QJsonObject HelperService::handle(const QJsonObject& request)
{
    // A missing method gives an undefined value, which equals neither name and so ends as an
    // unknown request.
    const QJsonValue method = request.value(QStringLiteral("method"));
    if (method == QStringLiteral("version"))
        return HelperProtocol::versionReply(version());
    if (method != QStringLiteral("applyHosts"))
        return HelperProtocol::errorReply(HelperProtocol::unknownRequestText());
    const std::variant<QStringList, QString> hosts = hostsOf(request);
    if (const QString* refusal = std::get_if<QString>(&hosts))
        return HelperProtocol::errorReply(*refusal);
    if (const std::optional<QString> failure = applyHosts(std::get<QStringList>(hosts)))
        return HelperProtocol::errorReply(*failure);
    return HelperProtocol::successReply();
}

std::optional<QString> HelperService::applyHosts(const QStringList& hosts)
{
    // A single invalid name refuses the whole list, so the file is never written with only some of
    // the requested names.
    const QStringList invalid = HostnameValidator::invalidEntries(hosts);
    if (!invalid.isEmpty()) {
        // Five invalid names give the first three, then " 等 5 项": the number is the total, not the
        // remainder. With three or fewer there is no suffix.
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
        // For the other kinds of error the shell's last error is preferred, and the description
        // serves when there is none.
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
