#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QString>

namespace tolvane::test {

// A named pipe that cannot hang a test. It holds its own end open, so a reader neither blocks in open
// nor meets the end of the data, until the limit passes: then that end is closed and a blocked reader
// sees an empty pipe. hung() tells whether the limit passed, i.e. whether someone waited on the pipe.
class BoundedFifo {
public:
    explicit BoundedFifo(const QString& path, std::chrono::milliseconds limit = std::chrono::seconds(3))
    {
        const QByteArray native = QFile::encodeName(path);
        if (::mkfifo(native.constData(), 0600) == 0)
            m_fd = ::open(native.constData(), O_RDWR | O_CLOEXEC);
        m_made = m_fd >= 0;
        m_watch = std::thread([this, limit] {
            std::unique_lock lock(m_mutex);
            m_hung = !m_wake.wait_for(lock, limit, [this] { return m_done; });
            closeEnd();
        });
    }

    ~BoundedFifo() { hung(); }

    BoundedFifo(const BoundedFifo&) = delete;
    BoundedFifo& operator=(const BoundedFifo&) = delete;

    bool made() const { return m_made; }

    // Ends the watch; whether the limit had passed before.
    bool hung()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        if (m_watch.joinable())
            m_watch.join();
        return m_hung;
    }

private:
    void closeEnd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    int m_fd = -1;
    bool m_made = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    bool m_hung = false;
    std::thread m_watch;
};

} // namespace tolvane::test
