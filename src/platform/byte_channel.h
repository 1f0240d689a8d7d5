#pragma once

#include <QtGlobal>

namespace tolvane {

// A blocking byte stream: a pipe, a terminal or a connected socket.
class ByteChannel {
public:
    virtual ~ByteChannel() = default;

    // Waits until at least one byte arrives; returns the count read, 0 at the end of input, -1 on an error.
    // A count below `maximum` is normal on pipes and sockets and says nothing about the end of input.
    virtual qint64 read(char* data, qint64 maximum) = 0;
    // Writes every byte, retrying partial writes; false when the peer is gone or another error occurs.
    virtual bool writeAll(const char* data, qint64 size) = 0;
};

// A channel on a descriptor this process already holds (standard input or output); never closes it.
class FdChannel : public ByteChannel {
public:
    explicit FdChannel(int fd)
        : m_fd(fd)
    {
    }

    qint64 read(char* data, qint64 maximum) override;
    bool writeAll(const char* data, qint64 size) override;

private:
    int m_fd;
};

namespace StandardStreams {
constexpr int input = 0;
constexpr int output = 1;
} // namespace StandardStreams

// A write to a pipe or socket whose reader is gone then fails with an error instead of ending the process.
void ignoreBrokenPipeSignal();

} // namespace tolvane
