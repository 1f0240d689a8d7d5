/*
 * Wraps replies in frames for a ByteChannel and reads messages back, holding both directions to
 * maxMessageBytes. The host name and socket path come from AppPaths.
 */
#include "extension/native_messaging.h"

#include "platform/app_paths.h"
#include "platform/byte_channel.h"

namespace tolvane::NativeMessaging {

QString hostName()
{
    return AppPaths::bundleIdentifier();
}

QString socketName()
{
    return QStringLiteral("tolvane-blocker.sock");
}

QString socketPath()
{
    return AppPaths::socketPath();
}

QByteArray replyFrame(const Message& reply)
{
    QByteArray bytes = *encode(reply);
    // The limit counts the JSON alone, so the header is taken off first: a body of exactly
    // maxMessageBytes still goes out unchanged.
    if (bytes.size() - headerBytes <= qsizetype(maxMessageBytes))
        return bytes;
    return *encode(replyTooLarge());
}

Message replyTooLarge()
{
    return {{QStringLiteral("type"), storedValue(OutboundMessage::Error)},
            {QStringLiteral("error"), QStringLiteral("reply too large")}};
}

void writeReply(const Message& reply, ByteChannel& channel)
{
    const QByteArray bytes = replyFrame(reply);
    channel.writeAll(bytes.constData(), bytes.size());
}

std::optional<Message> readMessage(ByteChannel& channel)
{
    return JsonFrames::readMessage(channel, maxMessageBytes);
}

} // namespace tolvane::NativeMessaging
