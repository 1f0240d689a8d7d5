#pragma once

#include "platform/unix_socket.h"

#include <optional>
#include <vector>

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace tolvane {

class ByteChannel;

// Length-prefixed JSON, the framing of the browser link (standard input and output of the native host), the
// application's socket and the helper's: a 4-byte little-endian payload length, then that many bytes of
// UTF-8 JSON, one object. Each link sets the largest frame it takes.
namespace JsonFrames {

constexpr qsizetype headerBytes = 4;
// What one read from a socket takes at most.
constexpr qint64 receiveChunkBytes = 16384;

// The compact JSON of the message, framed; no value when it cannot be serialised.
std::optional<QByteArray> encode(const QJsonObject& message);
// The length prefix counts the payload's bytes, never its characters.
QByteArray frame(const QByteArray& payload);
// The message of a payload, when the payload is a JSON object.
std::optional<QJsonObject> parse(const QByteArray& payload);

// Frames from a byte stream that arrives in pieces of any size.
class Decoder {
public:
    explicit Decoder(quint32 maxFrameBytes)
        : m_maxFrameBytes(maxFrameBytes)
    {
    }

    // Bytes that belong to a frame being skipped are dropped here, never buffered.
    void append(const QByteArray& bytes);
    void append(const char* data, qsizetype size);
    // Takes every complete frame out of the buffer and returns the messages among them, first first.
    // A frame announcing more than the limit is dropped: its header and its announced payload, as they
    // arrive, so memory stays bounded and the frame after it is read as the next one.
    std::vector<QJsonObject> drain();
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
// reads that takes. No value at the end of input, on an error, for a length of 0 or above `maxFrameBytes`,
// and for a payload that is not a JSON object; the caller ends the conversation then.
std::optional<QJsonObject> readMessage(ByteChannel& channel, quint32 maxFrameBytes);
// A message that cannot be encoded is not written; a failed write is ignored.
void write(const QJsonObject& message, ByteChannel& channel);

// What one read of a non-blocking socket brought.
struct Received {
    // WouldBlock when nothing was waiting.
    UnixSocket::IoStatus status = UnixSocket::IoStatus::Done;
    // The messages the read completed, first first.
    std::vector<QJsonObject> messages;

    // Closed or failed: the connection is over.
    bool peerGone() const { return status == UnixSocket::IoStatus::Closed || status == UnixSocket::IoStatus::Failed; }
};

// Reads one chunk of what the non-blocking socket `fd` holds into the decoder and drains it.
Received receive(int fd, Decoder& decoder);

// The member's text, when the message holds one of that name that is a string.
std::optional<QString> stringMember(const QJsonObject& message, const QString& key);

} // namespace JsonFrames
} // namespace tolvane
