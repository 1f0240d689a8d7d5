/*
 * Stands in for a real channel in memory: reads walk through a fixed input, writes collect in a
 * buffer, and counters show how far the reader went.
 */
#pragma once

#include "platform/byte_channel.h"

#include <algorithm>

#include <QByteArray>

namespace tolvane::test {

// A byte stream that hands out at most `chunk` bytes per read, as a pipe under load does.
class ChunkedChannel : public ByteChannel {
public:
    explicit ChunkedChannel(QByteArray input, qint64 chunk = 1)
        : m_input(std::move(input))
        , m_chunk(chunk)
    {
    }

    qint64 read(char* data, qint64 maximum) override
    {
        // Counts reads that return 0 as well.
        ++m_reads;
        // With 5 bytes of input and a chunk of 2, reads give 2, 2, 1, then 0 from there on.
        const qint64 count = std::min({maximum, m_chunk, qint64(m_input.size()) - m_offset});
        std::copy_n(m_input.constData() + m_offset, count, data);
        m_offset += count;
        return count;
    }

    bool writeAll(const char* data, qint64 size) override
    {
        // A refused write leaves the output untouched.
        if (m_failWrites)
            return false;
        m_output.append(data, qsizetype(size));
        return true;
    }

    qint64 consumed() const { return m_offset; }
    int reads() const { return m_reads; }
    const QByteArray& output() const { return m_output; }
    void failWrites() { m_failWrites = true; }

private:
    QByteArray m_input;
    qint64 m_chunk;
    qint64 m_offset = 0;
    int m_reads = 0;
    QByteArray m_output;
    bool m_failWrites = false;
};

} // namespace tolvane::test
