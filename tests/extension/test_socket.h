#pragma once

#include "extension/native_messaging.h"

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

#include <QByteArray>
#include <QString>

namespace tolvane::test {

// A client of a Unix socket whose reads give up after a time limit, so a server that fails to answer
// fails the test instead of hanging it.
class TestSocket {
public:
    explicit TestSocket(const QString& path);
    ~TestSocket();
    TestSocket(const TestSocket&) = delete;
    TestSocket& operator=(const TestSocket&) = delete;

    bool connected() const { return m_fd >= 0; }
    bool sendRaw(const QByteArray& bytes);
    bool send(const Message& message);
    // The next message, or no value when the peer closed or nothing came within the limit.
    std::optional<Message> readMessage(int timeoutMs = 5000);
    // Whether the peer closed the connection within the limit (bytes that arrive first are skipped).
    bool waitForClose(int timeoutMs = 5000);
    // The bytes received so far that no message used.
    qsizetype pendingBytes() const { return m_decoder.pendingBytes(); }

private:
    // Bytes received, 0 at the end, -1 on an error or when the limit passed.
    qint64 receive(char* data, qint64 size, int timeoutMs);

    int m_fd = -1;
    NativeMessaging::Decoder m_decoder;
    std::vector<Message> m_ready;
};

// A stand-in for the application on its socket that answers each connection as the test scripts it:
// the handler gets the request's raw payload and returns the raw bytes to send back before closing.
class ScriptedApp {
public:
    using Script = std::function<QByteArray(const QByteArray& requestPayload)>;
    // After its answer the stand-in closes at once, or keeps the connection until the client closes it.
    enum class Ending { Close, WaitForClient };

    // What the stand-in sends after its answer, a while later, before its ending.
    struct Later {
        QByteArray bytes;
        int afterMs;
    };

    ScriptedApp(const QString& path, Script script, Ending ending = Ending::Close, Later later = {});
    ~ScriptedApp();

    int connections() const { return m_connections.load(); }
    bool listening() const { return m_listener >= 0; }

private:
    void serve();
    void answer(int fd);

    QString m_path;
    Script m_script;
    Ending m_ending;
    Later m_later;
    int m_listener = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::thread m_thread;
};

// Lets every user connect to the socket, so that only a peer check can refuse one. Its folder must be one
// made for the test where others may enter (ReachableCopies::place): the caller's folders stay closed.
bool letOtherUsersConnect(const QString& socketPath);

// A message from its members, in the order given.
inline Message msg(std::initializer_list<std::pair<QString, QJsonValue>> members)
{
    Message message;
    for (const auto& [key, value] : members)
        message.insert(key, value);
    return message;
}

// A frame carrying the raw payload.
QByteArray frameOf(const QByteArray& payload);
// A frame whose header announces `length` bytes, without the payload.
QByteArray headerOnly(quint32 length);

} // namespace tolvane::test
