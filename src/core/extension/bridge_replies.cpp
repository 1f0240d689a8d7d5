#include "extension/bridge_replies.h"

#include "base/text.h"
#include "log/log.h"
#include "model/app_info.h"

#include <QJsonDocument>

namespace tolvane {
namespace {

// A reported text as it is kept and shown: its first `limit` characters, and no more than four UTF-16 units
// for each, however many combining marks one of them carries.
QString cutToCharacters(const QString& text, qsizetype limit)
{
    return leftGraphemesWithin(text, limit, 4 * limit);
}

Message errorReply(const QString& text)
{
    return Message{{QStringLiteral("type"), storedValue(OutboundMessage::Error)}, {QStringLiteral("error"), text}};
}

} // namespace

void BridgeReplies::configure(StateProvider stateProvider, BlockedHandler onBlocked)
{
    m_stateProvider = std::move(stateProvider);
    m_onBlocked = std::move(onBlocked);
}

ExtensionState BridgeReplies::currentState() const
{
    return m_stateProvider ? m_stateProvider() : ExtensionState::idle();
}

bool BridgeReplies::blockedHostMatches(const ExtensionState& state, const QString& host, const QString& url)
{
    // Equal lists that share their data compare in constant time, so an unchanged state costs nothing.
    if (state.websites != m_matchedWebsites || state.exceptions != m_matchedExceptions) {
        m_patterns = HostPatternSet(state.websites, state.exceptions);
        m_matchedWebsites = state.websites;
        m_matchedExceptions = state.exceptions;
    }
    return m_patterns.matchesAny(host, url);
}

QByteArray BridgeReplies::withState(const Message& reply, const ExtensionState& state)
{
    if (!m_renderedState || *m_renderedState != state) {
        // Each pattern takes at least its length, two quotes and a comma: a list that cannot fit is not
        // rendered (a session's countdown makes a new state every second).
        qsizetype leastBytes = 0;
        for (const QString& pattern : state.websites)
            leastBytes += pattern.size() + 3;
        const bool fits = leastBytes <= qsizetype(NativeMessaging::maxMessageBytes);
        m_unrenderedBytes = fits ? 0 : leastBytes;
        m_renderedJson = fits ? QJsonDocument(state.toJson()).toJson(QJsonDocument::Compact) : QByteArray();
        m_renderedState = state;
    }
    if (m_unrenderedBytes > 0)
        return tooLargeReply(reply, QStringLiteral("at least %1 bytes").arg(m_unrenderedBytes));
    const QByteArray json = withRenderedState(reply);
    if (json.size() > qsizetype(NativeMessaging::maxMessageBytes))
        return tooLargeReply(reply, QStringLiteral("%1 bytes").arg(json.size()));
    m_stateTooLarge = false;
    return NativeMessaging::frame(json);
}

QByteArray BridgeReplies::withRenderedState(const Message& reply) const
{
    // The reply always has a "type", so its text ends in "}" after at least one member.
    QByteArray json = QJsonDocument(reply).toJson(QJsonDocument::Compact);
    json.chop(1);
    json += ",\"state\":";
    json += m_renderedJson;
    json += '}';
    return json;
}

QByteArray BridgeReplies::tooLargeReply(const Message& reply, const QString& size)
{
    Message error = errorReply(QStringLiteral("state too large"));
    if (const auto id = reply.constFind(QStringLiteral("id")); id != reply.constEnd())
        error.insert(QStringLiteral("id"), *id);
    QByteArray bytes = *NativeMessaging::encode(error);
    // An id too long to come back even beside the error is what does not fit, not the state.
    if (bytes.size() - NativeMessaging::headerBytes > qsizetype(NativeMessaging::maxMessageBytes))
        return NativeMessaging::replyFrame(NativeMessaging::replyTooLarge());
    // No browser takes a larger message, and the native host drops such a frame and then answers as if the
    // application were not running: the extension is told what is wrong instead.
    if (!m_stateTooLarge && m_log)
        m_log->warn(QStringLiteral("the block state is too large for one browser message"),
                    QStringLiteral("%1, at most %2").arg(size).arg(NativeMessaging::maxMessageBytes));
    m_stateTooLarge = true;
    return bytes;
}

QByteArray BridgeReplies::replyFrame(const Message& request)
{
    const QString typeKey = QStringLiteral("type");
    const std::optional<QString> type = NativeMessaging::stringMember(request, typeKey);
    if (!type)
        return NativeMessaging::replyFrame(errorReply(QStringLiteral("missing type")));
    const std::optional<QString> id = NativeMessaging::stringMember(request, QStringLiteral("id"));
    const ExtensionState state = currentState();

    Message result;
    bool carriesState = false;
    switch (enumFromStored<InboundMessage>(*type).value_or(InboundMessage(-1))) {
    case InboundMessage::Hello:
        result = {{typeKey, storedValue(OutboundMessage::Welcome)},
                  {QStringLiteral("host"), NativeMessaging::hostName()},
                  {QStringLiteral("version"), AppInfo::version()}};
        carriesState = true;
        break;
    case InboundMessage::Ping:
        result = {{typeKey, storedValue(OutboundMessage::Pong)}};
        break;
    case InboundMessage::GetState:
        result = {{typeKey, storedValue(OutboundMessage::State)}};
        carriesState = true;
        break;
    case InboundMessage::Blocked: {
        const QString host = NativeMessaging::stringMember(request, QStringLiteral("host")).value_or(QString());
        const QString url = NativeMessaging::stringMember(request, QStringLiteral("url")).value_or(QString());
        if (host.isEmpty()) {
            result = errorReply(QStringLiteral("missing host"));
            break;
        }
        const bool matched = blockedHostMatches(state, host, url);
        // Between sessions too: the extension did block the page, with the state of the session just ended.
        if (matched && m_onBlocked)
            m_onBlocked(cutToCharacters(host, maxReportedHostLength), cutToCharacters(url, maxReportedUrlLength));
        result = {{typeKey, storedValue(OutboundMessage::BlockedAck)}, {QStringLiteral("blocked"), matched}};
        break;
    }
    default:
        result = errorReply(QStringLiteral("unknown type ") + *type);
        break;
    }
    if (id)
        result.insert(QStringLiteral("id"), *id);
    return carriesState ? withState(result, state) : NativeMessaging::replyFrame(result);
}

} // namespace tolvane
