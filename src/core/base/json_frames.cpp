/*
 * Packs JSON objects into length-prefixed frames and gets them back, either by blocking reads from
 * a ByteChannel or through a Decoder fed with whatever a socket delivers. The Decoder keeps an
 * incomplete frame between calls, so each connection needs its own one for as long as it lasts.
 * append() stores bytes and drain() turns complete frames into messages.
 */
#include "base/json_frames.h"

#include "platform/byte_channel.h"

#include <algorithm>

#include <QJsonDocument>
#include <QtEndian>

namespace tolvane::JsonFrames {
namespace {

quint32 lengthAt(const char* data)
{
    return qFromLittleEndian<quint32>(data);
}

// Reads exactly `size` bytes; pipes and sockets hand them over in pieces.
bool readExactly(ByteChannel& channel, char* data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const qint64 count = channel.read(data + done, size - done);
        if (count <= 0)
            return false;
        done += count;
    }
    return true;
}

} // namespace

std::optional<QByteArray> encode(const QJsonObject& message)
{
    return frame(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

QByteArray frame(const QByteArray& payload)
{
    // Left uninitialised because the prefix and the payload together fill every byte: a payload of
    // 7 bytes gives 11, starting 07 00 00 00.
    QByteArray result(headerBytes + payload.size(), Qt::Uninitialized);
    qToLittleEndian<quint32>(quint32(payload.size()), result.data());
    std::copy(payload.begin(), payload.end(), result.begin() + headerBytes);
    return result;
}

std::optional<QJsonObject> parse(const QByteArray& payload)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

void Decoder::append(const QByteArray& bytes)
{
    append(bytes.constData(), bytes.size());
}

void Decoder::append(const char* data, qsizetype size)
{
    // The rest of an oversized frame comes first in the stream, so it is counted off before
    // anything is stored.
    const qsizetype skipped = skip(size);
    m_buffer.append(data + skipped, size - skipped);
}

qsizetype Decoder::skip(qsizetype available)
{
    // Taking the smaller number keeps m_skipping from wrapping below zero.
    const qsizetype count = std::min(available, qsizetype(m_skipping));
    m_skipping -= quint32(count);
    return count;
}

std::vector<QJsonObject> Decoder::drain()
{
    std::vector<QJsonObject> messages;
    qsizetype offset = 0;
    while (m_buffer.size() - offset >= headerBytes) {
        const quint32 length = lengthAt(m_buffer.constData() + offset);
        // With a limit of 100, a header announcing 300 and 50 payload bytes at hand, skip() takes
        // the 50 and leaves m_skipping at 250 for append() to drop. While m_skipping is above zero
        // the buffer has therefore been used up.
        if (length > m_maxFrameBytes) {
            m_sawOversized = true;
            offset += headerBytes;
            m_skipping = length;
            offset += skip(m_buffer.size() - offset);
            continue;
        }
        if (m_buffer.size() - offset < headerBytes + qsizetype(length))
            break;
        // Refers to the bytes in m_buffer without copying them, so the buffer must not change
        // until parse() is done; used frames are removed only after the loop.
        const QByteArray payload =
            QByteArray::fromRawData(m_buffer.constData() + offset + headerBytes, qsizetype(length));
        // A payload that is not a JSON object yields no message, but its frame is still stepped
        // over and the next one is read normally.
        if (std::optional<QJsonObject> message = parse(payload))
            messages.push_back(std::move(*message));
        offset += headerBytes + qsizetype(length);
    }
    if (offset == m_buffer.size())
        m_buffer.clear();
    else if (offset > 0)
        m_buffer.remove(0, offset);
    return messages;
}

std::optional<quint32> Decoder::announcedBytes() const
{
    if (m_buffer.size() < headerBytes)
        return std::nullopt;
    return lengthAt(m_buffer.constData());
}

std::optional<QJsonObject> readMessage(ByteChannel& channel, quint32 maxFrameBytes)
{
    char header[headerBytes];
    if (!readExactly(channel, header, headerBytes))
        return std::nullopt;
    const quint32 length = lengthAt(header);
    // Checked before the payload is allocated, so the sender's number cannot ask for more than the
    // limit.
    if (length == 0 || length > maxFrameBytes)
        return std::nullopt;
    QByteArray payload(qsizetype(length), Qt::Uninitialized);
    if (!readExactly(channel, payload.data(), payload.size()))
        return std::nullopt;
    return parse(payload);
}

void write(const QJsonObject& message, ByteChannel& channel)
{
    if (const std::optional<QByteArray> bytes = encode(message))
        channel.writeAll(bytes->constData(), bytes->size());
}

Received receive(int fd, Decoder& decoder)
{
    char buffer[receiveChunkBytes];
    const UnixSocket::IoResult read = UnixSocket::receive(fd, buffer, receiveChunkBytes);
    // Nothing was read, so the decoder keeps any partial frame it holds for the next call.
    if (read.status != UnixSocket::IoStatus::Done)
        return {read.status, {}};
    decoder.append(buffer, qsizetype(read.count));
    return {read.status, decoder.drain()};
}

std::optional<QString> stringMember(const QJsonObject& message, const QString& key)
{
    const auto it = message.constFind(key);
    // An empty string is still a value; only a missing member or another type gives none.
    if (it == message.constEnd() || !it->isString())
        return std::nullopt;
    return it->toString();
}

} // namespace tolvane::JsonFrames
