#pragma once

#include <QString>

#include <atomic>
#include <thread>
#include <vector>

namespace tolvane::test {

// Programs of the user's own that keep connections to a socket, each on a thread of its own, and connect
// again whenever one is closed: talking ones ask for the state every 30 ms, silent ones say nothing,
// pipelining ones send 20 requests at once and then read the 20 replies, again and again.
class SocketCrowd {
public:
    enum class Shape { Talking, Silent, Pipelining };

    SocketCrowd(QString path, Shape shape, int connections);
    ~SocketCrowd();
    SocketCrowd(const SocketCrowd&) = delete;
    SocketCrowd& operator=(const SocketCrowd&) = delete;

    // Connections made and replies read so far, over all threads.
    int connects() const { return m_connects.load(); }
    qint64 replies() const { return m_replies.load(); }

private:
    void run();

    const QString m_path;
    const Shape m_shape;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connects{0};
    std::atomic<qint64> m_replies{0};
    std::vector<std::thread> m_threads;
};

} // namespace tolvane::test
