#pragma once

#include "extension/extension_state.h"
#include "extension/host_matcher.h"
#include "extension/native_messaging.h"
#include "model/domain_name.h"

#include <functional>
#include <optional>

#include <QByteArray>
#include <QString>

namespace tolvane {

class Log;

// What the bridge answers to each request, apart from its connections: a request in, the frame of its
// reply out, from the state the provider returns. Keeps the state's JSON text and its prepared patterns
// while the state stays the same.
class BridgeReplies {
public:
    // Called for every request with a type; must return quickly.
    using StateProvider = std::function<ExtensionState()>;
    // Called for a reported block that matched, whether or not blocking is on.
    using BlockedHandler = std::function<void(const QString& host, const QString& url)>;

    static constexpr qsizetype maxReportedHostLength = DomainName::maxLength;
    static constexpr qsizetype maxReportedUrlLength = 2048;

    explicit BridgeReplies(Log* log = nullptr)
        : m_log(log)
    {
    }

    // Replaces both callbacks; a null one falls back to the idle state or to doing nothing.
    void configure(StateProvider stateProvider, BlockedHandler onBlocked);

    // The reply's frame; hello and get-state carry the state's JSON text, which is rendered once per state,
    // or say "state too large" when the state does not fit in a message.
    QByteArray replyFrame(const Message& request);

private:
    QByteArray withState(const Message& reply, const ExtensionState& state);
    // The reply's JSON text with the rendered state as its "state".
    QByteArray withRenderedState(const Message& reply) const;
    // "state too large", with the request's id; logged once until a state fits again.
    QByteArray tooLargeReply(const Message& reply, const QString& size);
    bool blockedHostMatches(const ExtensionState& state, const QString& host, const QString& url);
    ExtensionState currentState() const;

    Log* const m_log;
    StateProvider m_stateProvider;
    BlockedHandler m_onBlocked;
    // The prepared patterns of the last state a "blocked" request was checked against.
    QStringList m_matchedWebsites;
    QMap<QString, QStringList> m_matchedExceptions;
    HostPatternSet m_patterns;
    // The last state served and its compact JSON text, or, when its patterns alone cannot fit in a message,
    // no text and how many bytes they take at least.
    std::optional<ExtensionState> m_renderedState;
    QByteArray m_renderedJson;
    qsizetype m_unrenderedBytes = 0;
    // Whether the last state asked for was too large to send; logged once until one fits again.
    bool m_stateTooLarge = false;
};

} // namespace tolvane
