#pragma once

#include "base/enum_cases.h"
#include "base/json_frames.h"
#include "base/size_limits.h"

#include <optional>

#include <QJsonObject>
#include <QString>

namespace tolvane {

// A message of the browser protocol: one JSON object.
using Message = QJsonObject;

enum class InboundMessage { Hello, Ping, GetState, Blocked };
enum class OutboundMessage { Welcome, Pong, State, BlockedAck, Error };

template <>
struct EnumCases<InboundMessage> {
    static constexpr EnumTable<InboundMessage, 4> values{{{InboundMessage::Hello, "hello"},
                                                          {InboundMessage::Ping, "ping"},
                                                          {InboundMessage::GetState, "get-state"},
                                                          {InboundMessage::Blocked, "blocked"}}};
};
template <>
struct EnumCases<OutboundMessage> {
    static constexpr EnumTable<OutboundMessage, 5> values{{{OutboundMessage::Welcome, "welcome"},
                                                           {OutboundMessage::Pong, "pong"},
                                                           {OutboundMessage::State, "state"},
                                                           {OutboundMessage::BlockedAck, "blocked-ack"},
                                                           {OutboundMessage::Error, "error"}}};
};

// The browser protocol's messages travel in JsonFrames of at most maxMessageBytes, the browsers' limit; the
// application's socket carries them the same way.
namespace NativeMessaging {

constexpr quint32 maxMessageBytes = SizeLimits::messageBytes;

// The native-messaging host name: the bundle identifier.
QString hostName();
QString socketName();
// Computed on every call (it follows TMPDIR).
QString socketPath();

using JsonFrames::encode;
using JsonFrames::frame;
using JsonFrames::headerBytes;
using JsonFrames::parse;
using JsonFrames::receive;
using JsonFrames::receiveChunkBytes;
using JsonFrames::Received;
using JsonFrames::stringMember;
using JsonFrames::write;

// The browser's limit, unless a link of our own between our own programs sets a larger one.
class Decoder : public JsonFrames::Decoder {
public:
    explicit Decoder(quint32 maxFrameBytes = maxMessageBytes)
        : JsonFrames::Decoder(maxFrameBytes)
    {
    }
};

// The frame of a reply, never larger than maxMessageBytes: a reply that would be larger (a request's id or
// type is echoed, and a control character in it takes six bytes) becomes the error "reply too large",
// without the echo, which no browser could take back.
QByteArray replyFrame(const Message& reply);
Message replyTooLarge();
// Writes replyFrame(reply); a failed write is ignored.
void writeReply(const Message& reply, ByteChannel& channel);

// One whole frame of at most maxMessageBytes (JsonFrames::readMessage).
std::optional<Message> readMessage(ByteChannel& channel);

} // namespace NativeMessaging
} // namespace tolvane
