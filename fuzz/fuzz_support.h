#pragma once

#include "extension/native_messaging.h"
#include "platform/byte_channel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <QByteArray>
#include <QDir>
#include <QString>

namespace tolvane::fuzz {

inline QByteArray bytesOf(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// A finding that is no memory error: the fuzzer keeps the input that led here.
[[noreturn]] inline void fail(const char* what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

inline void check(bool condition, const char* what)
{
    if (!condition)
        fail(what);
}

// The input of a pipe or socket handed out in reads of at most `chunk` bytes; writes are collected.
class MemoryChannel : public ByteChannel {
public:
    explicit MemoryChannel(QByteArray input = {}, qint64 chunk = 1 << 20)
        : m_input(std::move(input))
        , m_chunk(std::max<qint64>(chunk, 1))
    {
    }

    qint64 read(char* data, qint64 maximum) override
    {
        const qint64 count = std::min({maximum, m_chunk, qint64(m_input.size()) - m_offset});
        std::copy_n(m_input.constData() + m_offset, count, data);
        m_offset += count;
        return count;
    }

    bool writeAll(const char* data, qint64 size) override
    {
        m_output.append(data, qsizetype(size));
        return true;
    }

    const QByteArray& output() const { return m_output; }

private:
    QByteArray m_input;
    qint64 m_chunk;
    qint64 m_offset = 0;
    QByteArray m_output;
};

// A private folder for the run, made once; TMPDIR and HOME point into it so nothing reaches the
// user's own files or sockets.
inline const QString& scratchFolder()
{
    static const QString folder = [] {
        QByteArray pattern = QDir::tempPath().toLocal8Bit() + "/tolvane-fuzz-XXXXXX";
        const char* made = ::mkdtemp(pattern.data());
        if (!made)
            fail("cannot make a scratch folder");
        const QString path = QString::fromLocal8Bit(made);
        QDir().mkpath(path + QStringLiteral("/home"));
        qputenv("TMPDIR", made);
        qputenv("HOME", (path + QStringLiteral("/home")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (path + QStringLiteral("/home/.config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", (path + QStringLiteral("/home/.local/share")).toLocal8Bit());
        std::atexit([] { QDir(scratchFolder()).removeRecursively(); });
        return path;
    }();
    return folder;
}

} // namespace tolvane::fuzz

namespace tolvane::fuzz {

// The stream a peer sends. An even first byte: the rest as it is, framing and all. An odd one: the
// rest is one payload per line, each framed properly, so the mutations reach the messages' contents
// instead of breaking the length prefixes.
inline QByteArray peerStream(const uint8_t* data, size_t size)
{
    if (size < 1)
        return {};
    const QByteArray rest = bytesOf(data + 1, size - 1);
    if (data[0] % 2 == 0)
        return rest;
    QByteArray stream;
    for (const QByteArray& payload : rest.split('\n'))
        stream += NativeMessaging::frame(payload);
    return stream;
}

} // namespace tolvane::fuzz
