#include "native_host.h"

#include <chrono>

#include "extension/extension_state.h"
#include "model/app_info.h"
#include "platform/unix_socket.h"

namespace tolvane::NativeHost {
namespace {

using Clock = std::chrono::steady_clock;

// Bounds the stream's next reads and writes by what is left until the deadline; false once it has passed.
bool limitTo(UnixSocket::Stream& stream, Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 && stream.setTimeout(int(left));
}

// The first message the application sends back; frames it cannot use are skipped, one over the limit as
// its bytes arrive, so the host waits for a valid reply or the close holding no more than a frame, and
// no longer than the deadline.
std::optional<Message> readReply(UnixSocket::Stream& stream, Clock::time_point deadline)
{
    NativeMessaging::Decoder decoder;
    char buffer[NativeMessaging::receiveChunkBytes];
    for (;;) {
        std::vector<Message> messages = decoder.drain();
        if (!messages.empty())
            return std::move(messages.front());
        if (!limitTo(stream, deadline))
            return std::nullopt;
        const qint64 count = stream.read(buffer, NativeMessaging::receiveChunkBytes);
        if (count <= 0)
            return std::nullopt;
        decoder.append(buffer, qsizetype(count));
    }
}

} // namespace

void run(ByteChannel& input, ByteChannel& output)
{
    while (const std::optional<Message> request = NativeMessaging::readMessage(input))
        NativeMessaging::writeReply(respond(*request), output);
}

Message respond(const Message& request)
{
    if (std::optional<Message> reply = relay(request))
        return std::move(*reply);
    return offlineReply(request);
}

std::optional<Message> relay(const Message& request)
{
    const std::optional<QByteArray> bytes = NativeMessaging::encode(request);
    if (!bytes)
        return std::nullopt;
    // Encoded again, a request the browser sent within its limit can grow past it (a control character takes
    // six bytes), and the application would drop it unanswered: it is answered here, at once.
    if (bytes->size() - NativeMessaging::headerBytes > qsizetype(NativeMessaging::maxMessageBytes)) {
        Message refusal{{QStringLiteral("type"), storedValue(OutboundMessage::Error)},
                        {QStringLiteral("error"), QStringLiteral("request too large")}};
        if (const std::optional<QString> id = NativeMessaging::stringMember(request, QStringLiteral("id")))
            refusal.insert(QStringLiteral("id"), *id);
        return refusal;
    }
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(replyLimitMs);
    const std::unique_ptr<UnixSocket::Stream> stream =
        UnixSocket::Stream::connectTo(NativeMessaging::socketPath(), std::chrono::milliseconds(replyLimitMs));
    if (!stream)
        return std::nullopt;
    // A socket of another user (the shared temporary folder) is not the application's.
    if (stream->peerUid() != UnixSocket::currentUid())
        return std::nullopt;
    if (!limitTo(*stream, deadline) || !stream->writeAll(bytes->constData(), bytes->size()))
        return std::nullopt;
    return readReply(*stream, deadline);
}

Message offlineReply(const Message& request)
{
    const std::optional<QString> id = NativeMessaging::stringMember(request, QStringLiteral("id"));
    const QString type = NativeMessaging::stringMember(request, QStringLiteral("type")).value_or(QString());
    const QString typeKey = QStringLiteral("type");
    const QString appRunning = QStringLiteral("appRunning");
    Message reply;
    switch (enumFromStored<InboundMessage>(type).value_or(InboundMessage::GetState)) {
    case InboundMessage::Hello:
        reply = {{typeKey, storedValue(OutboundMessage::Welcome)},
                 {QStringLiteral("host"), NativeMessaging::hostName()},
                 {QStringLiteral("version"), AppInfo::version()},
                 {QStringLiteral("state"), ExtensionState::idle().toJson()},
                 {appRunning, false}};
        break;
    case InboundMessage::Ping:
        reply = {{typeKey, storedValue(OutboundMessage::Pong)}, {appRunning, false}};
        break;
    case InboundMessage::GetState:
    case InboundMessage::Blocked:
        reply = {{typeKey, storedValue(OutboundMessage::Error)},
                 {QStringLiteral("error"), QStringLiteral("app-not-running")}};
        break;
    }
    if (id)
        reply.insert(QStringLiteral("id"), *id);
    return reply;
}

} // namespace tolvane::NativeHost
