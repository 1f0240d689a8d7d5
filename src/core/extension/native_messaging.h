#pragma once

#include "base/enum_cases.h"
#include "base/size_limits.h"
#include "platform/unix_socket.h"

#include <optional>
#include <vector>

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace tolvane {

class ByteChannel;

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

// The framing shared by the browser link (standard input and output of the native host) and the
// application's socket: a 4-byte little-endian payload length, then that many bytes of UTF-8 JSON.
namespace NativeMessaging {

constexpr quint32 maxMessageBytes = SizeLimits::messageBytes;
constexpr qsizetype headerBytes = 4;
// What one read from a socket takes at most.
constexpr qint64 receiveChunkBytes = 16384;

// The native-messaging host name: the bundle identifier.
QString hostName();
QString socketName();
// Computed on every call (it follows TMPDIR).
QString socketPath();

// The compact JSON of the message, framed; no value when it cannot be serialised.
std::optional<QByteArray> encode(const Message& message);
// The length prefix counts the payload's bytes, never its characters.
QByteArray frame(const QByteArray& payload);
// The message of a payload, when the payload is a JSON object.
std::optional<Message> parse(const QByteArray& payload);

// Frames from a byte stream that arrives in pieces of any size.
class Decoder {
public:
    // The browser's limit, unless a link of our own between our own programs sets a larger one.
    explicit Decoder(quint32 maxFrameBytes = maxMessageBytes)
        : m_maxFrameBytes(maxFrameBytes)
    {
    }

    // Bytes that belong to a frame being skipped are dropped here, never buffered.
    void append(const QByteArray& bytes);
    void append(const char* data, qsizetype size);
    // Takes every complete frame out of the buffer and returns the messages among them, first first.
    // A frame announcing more than the limit is dropped: its header and its announced payload, as they
    // arrive, so memory stays bounded and the frame after it is read as the next one.
    std::vector<Message> drain();
    qsizetype pendingBytes() const { return m_buffer.size(); }
    // The payload length announced by the frame at the front, once its header has arrived.
    std::optional<quint32> announcedBytes() const;
    // Whether any drain so far met an oversized frame.
    bool sawOversizedFrame() const { return m_sawOversized; }
    // What is still to come of the oversized frame being dropped.
    quint32 skippingBytes() const { return m_skipping; }

private:
    // How many of `available` bytes at hand still belong to the frame being dropped; they are counted off.
    qsizetype skip(qsizetype available);

    quint32 m_maxFrameBytes;
    QByteArray m_buffer;
    quint32 m_skipping = 0;
    bool m_sawOversized = false;
};

// Blocks until one whole frame has arrived: the 4 header bytes and then all of the payload, however many
// reads that takes. No value at the end of input, on an error, for a length of 0 or above the limit, and
// for a payload that is not a JSON object; the caller ends the conversation then.
std::optional<Message> readMessage(ByteChannel& channel);
// A message that cannot be encoded is not written; a failed write is ignored.
void write(const Message& message, ByteChannel& channel);

// What one read of a non-blocking socket brought.
struct Received {
    // WouldBlock when nothing was waiting.
    UnixSocket::IoStatus status = UnixSocket::IoStatus::Done;
    // The messages the read completed, first first.
    std::vector<Message> messages;

    // Closed or failed: the connection is over.
    bool peerGone() const { return status == UnixSocket::IoStatus::Closed || status == UnixSocket::IoStatus::Failed; }
};

// Reads one chunk of what the non-blocking socket `fd` holds into the decoder and drains it.
Received receive(int fd, Decoder& decoder);

// The members every request may carry.
std::optional<QString> stringMember(const Message& message, const QString& key);

} // namespace NativeMessaging
} // namespace tolvane
