/*
 * Keeps a socket busy from threads that start in the constructor and run until the destructor sets
 * the stop flag and joins them. Each thread connects, sends its batch unless it is silent, adds
 * the decoded replies to counters shared by the whole crowd, and connects anew once its stream
 * ends.
 */
#include "socket_crowd.h"

#include "extension/native_messaging.h"
#include "platform/unix_socket.h"

#include <chrono>

namespace tolvane::test {
namespace {

// Short enough that the crowd notices the end of its run at once.
constexpr int waitMs = 100;

const QByteArray& getState()
{
    // Encoded once for all threads: C++ makes the first initialization of a local static
    // thread-safe.
    static const QByteArray request =
        *NativeMessaging::encode(Message{{QStringLiteral("type"), QStringLiteral("get-state")}});
    return request;
}

} // namespace

SocketCrowd::SocketCrowd(QString path, Shape shape, int connections)
    : m_path(std::move(path))
    , m_shape(shape)
{
    for (int i = 0; i < connections; ++i)
        m_threads.emplace_back([this] { run(); });
}

SocketCrowd::~SocketCrowd()
{
    m_stop = true;
    for (std::thread& thread : m_threads)
        thread.join();
}

void SocketCrowd::run()
{
    const int batch = m_shape == Shape::Pipelining ? 20 : 1;
    QByteArray requests;
    for (int i = 0; i < batch; ++i)
        requests += getState();
    char buffer[NativeMessaging::receiveChunkBytes];
    while (!m_stop) {
        const std::unique_ptr<UnixSocket::Stream> stream =
            UnixSocket::Stream::connectTo(m_path, std::chrono::milliseconds(waitMs));
        if (!stream || !stream->setTimeout(waitMs))
            continue;
        ++m_connects;
        NativeMessaging::Decoder decoder;
        bool open = true;
        while (open && !m_stop) {
            if (m_shape != Shape::Silent && !stream->writeAll(requests.constData(), requests.size()))
                break;
            // A silent one waits for its close; the others for their replies.
            for (qsizetype got = 0; open && !m_stop && (m_shape == Shape::Silent || got < batch);) {
                const qint64 count = stream->read(buffer, sizeof buffer);
                // Only 0 ends the connection; a negative count goes round again, so m_stop is
                // checked between reads.
                open = count != 0;
                if (count > 0) {
                    decoder.append(buffer, qsizetype(count));
                    const qsizetype drained = qsizetype(decoder.drain().size());
                    // One read may complete several replies or none. A pipelining run sends its
                    // next batch once got reaches 20, however the bytes were split.
                    got += drained;
                    m_replies += drained;
                }
            }
            if (m_shape == Shape::Talking)
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
    }
}

} // namespace tolvane::test
