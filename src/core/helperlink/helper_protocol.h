#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>
#include <QStringList>

// The messages of the helper link, each one framed JSON object: one request, one reply per connection.
namespace tolvane::HelperProtocol {

QJsonObject applyHostsRequest(const QStringList& hosts);
QJsonObject versionRequest();

QJsonObject successReply();
QJsonObject errorReply(const QString& text);
QJsonObject versionReply(const QString& version);

// The fixed refusals of requests that are not what the protocol allows.
QString unknownRequestText();
QString invalidHostsText();
QString tooManyHostsText();
// The answer to a caller whose account could not be looked up: neither served nor refused, it may call
// again.
QString busyText();

// The reply's "error" text when it has one.
std::optional<QString> errorOf(const QJsonObject& reply);

} // namespace tolvane::HelperProtocol
