/*
 * Builds the JSON objects of the helper link and reads the error out of a reply. Requests are told
 * apart by their "method" text, and a reply counts as failed exactly when it has an "error" key.
 */
#include "helperlink/helper_protocol.h"

#include <QJsonArray>

namespace tolvane::HelperProtocol {

QJsonObject applyHostsRequest(const QStringList& hosts)
{
    return {{QStringLiteral("method"), QStringLiteral("applyHosts")},
            {QStringLiteral("hosts"), QJsonArray::fromStringList(hosts)}};
}

QJsonObject versionRequest()
{
    return {{QStringLiteral("method"), QStringLiteral("version")}};
}

QJsonObject successReply()
{
    // An empty object means success, because errorOf() looks only for the key.
    return {};
}

QJsonObject errorReply(const QString& text)
{
    return {{QStringLiteral("error"), text}};
}

QJsonObject versionReply(const QString& version)
{
    return {{QStringLiteral("version"), version}};
}

QString unknownRequestText()
{
    return QStringLiteral("unknown request");
}

QString invalidHostsText()
{
    return QStringLiteral("hosts must be a list of texts");
}

QString tooManyHostsText()
{
    return QStringLiteral("too many hosts");
}

QString busyText()
{
    return QStringLiteral("busy: the caller's account could not be looked up");
}

std::optional<QString> errorOf(const QJsonObject& reply)
{
    const auto it = reply.constFind(QStringLiteral("error"));
    if (it == reply.constEnd())
        return std::nullopt;
    // The key's presence decides: an "error" that is not text still counts as a failure, with an
    // empty text.
    return it->toString();
}

} // namespace tolvane::HelperProtocol
