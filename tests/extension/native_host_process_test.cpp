// The real native host, started as a browser starts it: standard input and output as its channel and
// TMPDIR pointing at a temporary folder, against the real bridge or a scripted stand-in.
#include "bridge_fixture.h"
#include "socket_crowd.h"
#include "test_socket.h"

#include "extension/native_messaging.h"
#include "platform/unix_socket.h"
#include "support/child_signal.h"
#include "support/folder_modes.h"
#include "support/other_user.h"
#include "support/process_wait.h"

#include <csignal>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <thread>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QThread>
#include <QtEndian>

using namespace tolvane;
using namespace tolvane::test;

namespace {

QByteArray framed(const Message& message)
{
    return *NativeMessaging::encode(message);
}

// One run of the host: the bytes the browser writes, then the end of its input.
struct HostRun {
    int exitCode = -1;
    bool exitedNormally = false;
    std::vector<Message> replies;
    // Bytes of standard output that were not whole reply frames.
    QByteArray leftover;
};

class NativeHostProcess {
public:
    NativeHostProcess()
    {
        m_process.setProgram(QStringLiteral(TOLVANE_NATIVE_HOST));
        // Browsers pass the extension's origin; the host ignores its arguments.
        m_process.setArguments({"chrome-extension://kofodlbdhhjfcoejmkeaijafegiflinh/"});
        m_process.start();
        m_process.waitForStarted();
    }

    ~NativeHostProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    void write(const QByteArray& bytes)
    {
        m_process.write(bytes);
        m_process.waitForBytesWritten(10000);
    }

    // The next reply frame, waiting for it.
    std::optional<Message> readReply()
    {
        while (m_ready.empty()) {
            if (!m_process.waitForReadyRead(10000))
                return std::nullopt;
            m_decoder.append(m_process.readAllStandardOutput());
            for (Message& message : m_decoder.drain())
                m_ready.push_back(std::move(message));
        }
        Message first = std::move(m_ready.front());
        m_ready.erase(m_ready.begin());
        return first;
    }

    HostRun finish()
    {
        m_process.closeWriteChannel();
        HostRun run;
        m_process.waitForFinished(10000);
        run.exitedNormally =
            m_process.exitStatus() == QProcess::NormalExit && m_process.state() == QProcess::NotRunning;
        run.exitCode = m_process.exitCode();
        const QByteArray rest = m_process.readAllStandardOutput();
        m_decoder.append(rest);
        for (Message& message : m_decoder.drain())
            m_ready.push_back(std::move(message));
        run.replies = std::move(m_ready);
        run.leftover = QByteArray(m_decoder.pendingBytes(), '?');
        return run;
    }

    QProcess& process() { return m_process; }

private:
    QProcess m_process;
    NativeMessaging::Decoder m_decoder;
    std::vector<Message> m_ready;
};

// Everything the browser sends at once, then its input closes.
HostRun runHost(const QByteArray& input)
{
    NativeHostProcess host;
    host.write(input);
    return host.finish();
}

// Twenty messages through the native host, a ping and a reported block in turn, each checked: the
// milliseconds each took, sorted.
std::vector<qint64> timedReplies(NativeHostProcess& host)
{
    std::vector<qint64> took;
    for (int i = 0; i < 20; ++i) {
        const QString id = QString::number(i);
        const bool blocked = i % 2 == 0;
        const Message request = blocked ? msg({{"type", "blocked"}, {"host", "www.alpha.beta"}, {"id", id}})
                                        : msg({{"type", "ping"}, {"id", id}});
        const Message reply = blocked ? msg({{"type", "blocked-ack"}, {"blocked", true}, {"id", id}})
                                      : msg({{"type", "pong"}, {"id", id}});
        QElapsedTimer timer;
        timer.start();
        host.write(framed(request));
        EXPECT_EQ(host.readReply(), reply) << i;
        took.push_back(timer.elapsed());
        QThread::msleep(40);
    }
    std::sort(took.begin(), took.end());
    return took;
}

Message offlineWelcome(const QString& id)
{
    return msg({{"type", "welcome"},
                {"host", "org.tolvane.app"},
                {"version", "0.2.0"},
                {"state", ExtensionState::idle().toJson()},
                {"appRunning", false},
                {"id", id}});
}

class NativeHostTest : public BridgeFixture {};

} // namespace

TEST_F(NativeHostTest, AnswersByItselfWhenTheApplicationIsAbsent)
{
    struct Case {
        Message request;
        Message reply;
    };
    const Case cases[] = {
        {msg({{"type", "hello"}, {"id", "h"}}), offlineWelcome("h")},
        {msg({{"type", "ping"}, {"id", "p"}}), msg({{"type", "pong"}, {"appRunning", false}, {"id", "p"}})},
        {msg({{"type", "ping"}, {"id", 3}}), msg({{"type", "pong"}, {"appRunning", false}})},
        {msg({{"type", "get-state"}, {"id", "g"}}),
         msg({{"type", "error"}, {"error", "app-not-running"}, {"id", "g"}})},
        {msg({{"type", "blocked"}, {"host", "alpha.beta"}}), msg({{"type", "error"}, {"error", "app-not-running"}})},
        {msg({{"type", "dance"}}), msg({{"type", "error"}, {"error", "app-not-running"}})},
        {msg({{"id", "n"}}), msg({{"type", "error"}, {"error", "app-not-running"}, {"id", "n"}})},
    };
    QByteArray input;
    for (const Case& item : cases)
        input += framed(item.request);
    const HostRun run = runHost(input);
    EXPECT_TRUE(run.exitedNormally);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.leftover.isEmpty());
    ASSERT_EQ(run.replies.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(run.replies[i], cases[i].reply) << i;
}

TEST_F(NativeHostTest, AStaleSocketFileMeansTheApplicationIsAbsent)
{
    // Bound and then abandoned, as an application that crashed leaves it.
    {
        ExtensionBridge crashed(NativeMessaging::socketPath(), nullptr);
        crashed.start();
    }
    const UnixSocket::Listener leftover = UnixSocket::listenAt(NativeMessaging::socketPath(), 1);
    ASSERT_GE(leftover.fd, 0);
    UnixSocket::closeDescriptor(leftover.fd);
    ASSERT_TRUE(QFile::exists(NativeMessaging::socketPath()));

    const HostRun run = runHost(framed(msg({{"type", "hello"}, {"id", "s"}})));
    ASSERT_EQ(run.replies.size(), 1u);
    EXPECT_EQ(run.replies[0], offlineWelcome("s"));
    EXPECT_EQ(run.exitCode, 0);
}

TEST_F(NativeHostTest, RelaysEveryRequestToTheRunningApplication)
{
    setState(sampleState());
    configure();
    m_bridge.start();
    const QJsonObject state = sampleState().toJson();
    struct Case {
        Message request;
        Message reply;
    };
    const Case cases[] = {
        {msg({{"type", "hello"}, {"id", "h"}}),
         msg({{"type", "welcome"}, {"host", "org.tolvane.app"}, {"version", "0.2.0"}, {"state", state}, {"id", "h"}})},
        {msg({{"type", "ping"}, {"id", "p"}}), msg({{"type", "pong"}, {"id", "p"}})},
        {msg({{"type", "get-state"}}), msg({{"type", "state"}, {"state", state}})},
        {msg({{"type", "blocked"}, {"host", "www.alpha.beta"}, {"url", "https://www.alpha.beta/"}, {"id", "b"}}),
         msg({{"type", "blocked-ack"}, {"blocked", true}, {"id", "b"}})},
        {msg({{"type", "blocked"}, {"host", "other.test"}}), msg({{"type", "blocked-ack"}, {"blocked", false}})},
        {msg({{"type", "blocked"}, {"id", "m"}}), msg({{"type", "error"}, {"error", "missing host"}, {"id", "m"}})},
        {msg({{"type", "dance"}}), msg({{"type", "error"}, {"error", "unknown type dance"}})},
        {msg({{"id", "n"}}), msg({{"type", "error"}, {"error", "missing type"}})},
    };
    QByteArray input;
    for (const Case& item : cases)
        input += framed(item.request);
    const HostRun run = runHost(input);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.leftover.isEmpty());
    ASSERT_EQ(run.replies.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(run.replies[i], cases[i].reply) << i;
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].host, "www.alpha.beta");
}

// A reported page is matched as its rule reads: "*." is no rule of every site, and a glob over addresses is
// matched on the page's path, through the real native host and the bridge's socket.
TEST_F(NativeHostTest, ARuleIsMatchedAsItReads)
{
    ExtensionState state = sampleState();
    state.websites = {"*.", "x*.", "*/watch?v=*", "*.video.com/shorts/*", "[2001:db8::1]"};
    state.exceptions.clear();
    setState(state);
    configure();
    m_bridge.start();
    struct Case {
        QString host;
        QString url;
        bool blocked;
    };
    const Case cases[] = {
        {"unrelated.net", "https://unrelated.net/", false},
        {"xanadu.net", "https://xanadu.net/", false},
        {"www.youtube.com", "https://www.youtube.com/watch?v=abc", true},
        {"www.youtube.com", "https://www.youtube.com/", false},
        {"www.video.com", "https://www.video.com/home", false},
        {"www.video.com", "https://www.video.com/shorts/1", true},
        {"[2001:db8::1]", "http://[2001:db8::1]/", true},
        {"[2001:db8::2]", "http://[2001:db8::2]/", false},
    };
    QByteArray input;
    for (const Case& c : cases)
        input += framed(msg({{"type", "blocked"}, {"host", c.host}, {"url", c.url}}));
    const HostRun run = runHost(input);
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.replies.size(), std::size(cases));
    std::vector<QString> blockedUrls;
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(run.replies[i], msg({{"type", "blocked-ack"}, {"blocked", cases[i].blocked}}))
            << cases[i].url.toStdString();
        if (cases[i].blocked)
            blockedUrls.push_back(cases[i].url);
    }
    // Only what matched is recorded (and so counted).
    const std::vector<Report> recorded = reports();
    ASSERT_EQ(recorded.size(), blockedUrls.size());
    for (size_t i = 0; i < recorded.size(); ++i)
        EXPECT_EQ(recorded[i].url, blockedUrls[i]);
}

TEST_F(NativeHostTest, EachMessageUsesAConnectionOfItsOwn)
{
    int connections = 0;
    ScriptedApp app(NativeMessaging::socketPath(), [&](const QByteArray& request) {
        ++connections;
        Message reply = msg({{"type", "pong"}, {"n", connections}});
        if (auto parsed = NativeMessaging::parse(request))
            reply.insert("id", parsed->value("id"));
        return framed(reply);
    });
    ASSERT_TRUE(app.listening());
    NativeHostProcess host;
    host.write(framed(msg({{"type", "ping"}, {"id", "1"}})));
    EXPECT_EQ(host.readReply(), msg({{"type", "pong"}, {"n", 1}, {"id", "1"}}));
    host.write(framed(msg({{"type", "ping"}, {"id", "2"}})));
    EXPECT_EQ(host.readReply(), msg({{"type", "pong"}, {"n", 2}, {"id", "2"}}));
    EXPECT_EQ(host.finish().exitCode, 0);
    EXPECT_EQ(app.connections(), 2);
}

TEST_F(NativeHostTest, TheApplicationStartingBetweenTwoMessagesIsSeen)
{
    NativeHostProcess host;
    host.write(framed(msg({{"type", "ping"}})));
    EXPECT_EQ(host.readReply(), msg({{"type", "pong"}, {"appRunning", false}}));
    m_bridge.start();
    host.write(framed(msg({{"type", "ping"}})));
    EXPECT_EQ(host.readReply(), msg({{"type", "pong"}}));
    m_bridge.stop();
    host.write(framed(msg({{"type", "ping"}})));
    EXPECT_EQ(host.readReply(), msg({{"type", "pong"}, {"appRunning", false}}));
    EXPECT_EQ(host.finish().exitCode, 0);
}

TEST_F(NativeHostTest, WhatTheApplicationSendsBack)
{
    const QByteArray pong = framed(msg({{"type", "pong"}, {"first", true}}));
    struct Case {
        const char* name;
        QByteArray answer;
        Message reply;
    };
    const Message offline = msg({{"type", "pong"}, {"appRunning", false}});
    const Case cases[] = {
        {"closes without replying", {}, offline},
        {"two frames in one write", pong + framed(msg({{"type", "pong"}, {"second", true}})),
         msg({{"type", "pong"}, {"first", true}})},
        {"frames that are no messages first", headerOnly(0) + frameOf("[]") + frameOf("{oops") + pong,
         msg({{"type", "pong"}, {"first", true}})},
        {"an oversized frame, then the close", headerOnly(2 * 1048576) + QByteArray(100, 'x'), offline},
        {"half a frame, then the close", pong.left(pong.size() - 3), offline},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        ScriptedApp app(NativeMessaging::socketPath(), [&](const QByteArray&) { return item.answer; });
        ASSERT_TRUE(app.listening());
        const HostRun run = runHost(framed(msg({{"type", "ping"}})));
        EXPECT_EQ(run.exitCode, 0);
        ASSERT_EQ(run.replies.size(), 1u);
        EXPECT_EQ(run.replies[0], item.reply);
        EXPECT_TRUE(run.leftover.isEmpty());
    }
}

// A reply frame over the limit is skipped as its bytes arrive: the host passes on the valid reply after
// it, and waits for it meanwhile; an application that closes instead is answered for by the host.
TEST_F(NativeHostTest, AnOversizedReplyIsSkippedForTheOneAfterIt)
{
    const QByteArray pong = framed(msg({{"type", "pong"}, {"after", true}}));
    const auto oversized = [](qsizetype length) { return headerOnly(quint32(length)) + QByteArray(length, 'x'); };
    struct Case {
        const char* name;
        QByteArray first;
        std::optional<QByteArray> later; // sent half a second after the first part
        Message reply;
    };
    const Message valid = msg({{"type", "pong"}, {"after", true}});
    const Case cases[] = {
        {"a valid reply in the same write", oversized(1048577) + pong, std::nullopt, valid},
        {"a valid reply half a second later", oversized(2 * 1048576), pong, valid},
        {"the payload in two parts, then a valid reply", oversized(2 * 1048576).left(1048576),
         oversized(2 * 1048576).mid(1048576) + pong, valid},
        {"the close inside the payload", oversized(2 * 1048576).left(5000), std::nullopt,
         msg({{"type", "pong"}, {"appRunning", false}, {"id", "9"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // After a valid reply the stand-in keeps the connection: the host does not wait for its close.
        const ScriptedApp::Ending ending =
            c.reply == valid ? ScriptedApp::Ending::WaitForClient : ScriptedApp::Ending::Close;
        ScriptedApp app(NativeMessaging::socketPath(), [&](const QByteArray&) { return c.first; }, ending,
                        {c.later.value_or(QByteArray()), 500});
        ASSERT_TRUE(app.listening());
        NativeHostProcess host;
        host.write(framed(msg({{"type", "ping"}, {"id", "9"}})));
        const std::optional<Message> reply = host.readReply();
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(*reply, c.reply);
        EXPECT_EQ(host.finish().exitCode, 0);
    }
}

// The user's own processes may hold every place of the bridge and crowd the queue in front of it: 40
// that connect and say nothing, then 300 that connect at once and hold on. The extension's messages still
// reach the application, each answered by it within a second.
TEST_F(NativeHostTest, AnsweredBesideTheUsersOwnSilentAndConnectingClients)
{
    setState(sampleState());
    configure();
    m_bridge.start();
    std::vector<std::unique_ptr<TestSocket>> silent;
    for (int i = 0; i < 40; ++i) {
        silent.push_back(std::make_unique<TestSocket>(m_bridge.socketPath()));
        ASSERT_TRUE(silent.back()->connected());
    }
    std::atomic<bool> done{false};
    std::atomic<int> connected{0};
    std::vector<std::thread> crowd;
    for (int t = 0; t < 100; ++t) {
        crowd.emplace_back([&] {
            std::vector<std::unique_ptr<TestSocket>> held;
            for (int i = 0; i < 3; ++i) {
                held.push_back(std::make_unique<TestSocket>(m_bridge.socketPath()));
                connected += held.back()->connected() ? 1 : 0;
            }
            while (!done)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        });
    }
    NativeHostProcess host;
    const std::vector<qint64> took = timedReplies(host);
    std::cout << "[ figures  ] the native host beside 40 silent and 300 connecting clients: " << took.size()
              << " replies, median " << took[took.size() / 2] << " ms, slowest " << took.back() << " ms\n";
    EXPECT_LT(took.back(), 1000);
    EXPECT_LE(m_bridge.connectionCount(), ExtensionBridge::maxConnections + ExtensionBridge::nativeHostPlaces);
    done = true;
    for (std::thread& thread : crowd)
        thread.join();
    EXPECT_EQ(connected.load(), 300) << "every client of the crowd got in, in turn";
    EXPECT_EQ(reports().size(), 10u);
    EXPECT_EQ(host.finish().exitCode, 0);
}

namespace {

// A real bridge in a child process of the test's own, so that the test may stop it.
class ApplicationChild {
public:
    ApplicationChild()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TOLVANE_TEST_BRIDGE_SOCKET", NativeMessaging::socketPath());
        m_process.setProcessEnvironment(environment);
        m_process.start(QCoreApplication::applicationFilePath(), {});
        QByteArray said;
        while (!said.contains("listening") && m_process.waitForReadyRead(10000))
            said += m_process.readAllStandardOutput();
        m_listening = said.contains("listening");
    }
    ~ApplicationChild()
    {
        signalChild(m_process, SIGCONT);
        m_process.kill();
        m_process.waitForFinished();
    }

    bool listening() const { return m_listening; }
    bool signal(int number) { return signalChild(m_process, number); }
    // Returns once every thread of it has stopped, its bridge's with it.
    bool stop() { return stopChild(m_process); }

private:
    QProcess m_process;
    bool m_listening = false;
};

} // namespace

// An application stopped (SIGSTOP) accepts nothing and answers nothing: the host waits 2 s for it, whether
// its connection is queued or its queue is full, and then answers as when it is not running.
TEST_F(NativeHostTest, AStoppedApplicationIsAnsweredForAfterTwoSeconds)
{
    ApplicationChild app;
    ASSERT_TRUE(app.listening());
    NativeHostProcess host;
    host.write(framed(msg({{"type", "ping"}, {"id", "running"}})));
    ASSERT_EQ(host.readReply(), msg({{"type", "pong"}, {"id", "running"}}));
    ASSERT_TRUE(app.stop());

    std::vector<std::unique_ptr<UnixSocket::Stream>> queued;
    for (const bool fullQueue : {false, true}) {
        SCOPED_TRACE(fullQueue ? "its queue full" : "room in its queue");
        while (fullQueue) {
            std::unique_ptr<UnixSocket::Stream> stream =
                UnixSocket::Stream::connectTo(NativeMessaging::socketPath(), std::chrono::milliseconds(100));
            if (!stream)
                break;
            queued.push_back(std::move(stream));
            ASSERT_LT(queued.size(), 1000u) << "the stopped application's queue does not fill";
        }
        QElapsedTimer timer;
        timer.start();
        host.write(framed(msg({{"type", "get-state"}, {"id", "stopped"}})));
        EXPECT_EQ(host.readReply(), msg({{"type", "error"}, {"error", "app-not-running"}, {"id", "stopped"}}));
        EXPECT_GE(timer.elapsed(), 1950);
        EXPECT_LT(timer.elapsed(), 2500);
    }
    ASSERT_TRUE(app.signal(SIGCONT));
    queued.clear();
    host.write(framed(msg({{"type", "ping"}, {"id", "again"}})));
    EXPECT_EQ(host.readReply(), msg({{"type", "pong"}, {"id", "again"}}));
    EXPECT_EQ(host.finish().exitCode, 0);
}

// The native host's messages are answered in places of their own, never behind the user's other programs:
// beside talking, silent and pipelining connections that connect again whenever they are closed, many more
// than the bridge serves at once, each message is answered by the application within a second.
TEST_F(NativeHostTest, AnsweredBesideTheUsersOwnTalkingSilentAndPipeliningConnections)
{
    setState(sampleState());
    configure();
    m_bridge.start();
    const QString path = m_bridge.socketPath();
    SocketCrowd talking(path, SocketCrowd::Shape::Talking, 60);
    SocketCrowd silent(path, SocketCrowd::Shape::Silent, 60);
    SocketCrowd pipelining(path, SocketCrowd::Shape::Pipelining, 60);
    ASSERT_TRUE(eventually([&] { return talking.replies() > 100 && pipelining.replies() > 100; }));
    NativeHostProcess host;
    const std::vector<qint64> took = timedReplies(host);
    std::cout << "[ figures  ] the native host beside 60 talking, 60 silent and 60 pipelining connections: "
              << took.size() << " replies, median " << took[took.size() / 2] << " ms, slowest " << took.back()
              << " ms\n";
    EXPECT_LT(took.back(), 1000);
    EXPECT_EQ(reports().size(), 10u);
    EXPECT_EQ(host.finish().exitCode, 0);
}

// Only the native host's own file earns its places: a program that merely bears its name waits its turn
// like any other, here until the oldest of 32 connections that leave their replies untaken has been open
// for a second.
TEST_F(NativeHostTest, AProgramOnlyNamedLikeTheNativeHostWaitsItsTurn)
{
    setState(largeState());
    configure();
    m_bridge.start();
    QElapsedTimer sinceHolders;
    sinceHolders.start();
    const auto holders = holdPlaces(m_bridge, ExtensionBridge::maxConnections);
    ASSERT_TRUE(eventually([&] { return m_bridge.connectionCount() == ExtensionBridge::maxConnections; }));

    const QString impostor = m_home.file("elsewhere/tolvane-native-host");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(impostor).path()));
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), impostor));
    QProcess named;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TOLVANE_TEST_CLIENT_SOCKET", m_bridge.socketPath());
    named.setProcessEnvironment(environment);
    named.start(impostor, {});
    ASSERT_TRUE(named.waitForStarted());

    NativeHostProcess host;
    host.write(framed(msg({{"type", "ping"}, {"id", "real"}})));
    EXPECT_EQ(host.readReply(), msg({{"type", "pong"}, {"id", "real"}}));
    EXPECT_LT(sinceHolders.elapsed(), ExtensionBridge::longOpenMs - 200) << "the real one was not served ahead";

    ASSERT_TRUE(named.waitForFinished(10000));
    EXPECT_EQ(named.exitCode(), 0) << "answered once a place was given up";
    EXPECT_GE(sinceHolders.elapsed(), ExtensionBridge::longOpenMs);
    EXPECT_EQ(host.finish().exitCode, 0);
}

TEST_F(NativeHostTest, BrokenBrowserFramesEndTheHostQuietly)
{
    struct Case {
        const char* name;
        QByteArray input;
    };
    const Case cases[] = {
        {"no input", {}},
        {"zero length", headerOnly(0) + framed(msg({{"type", "ping"}}))},
        {"oversized", headerOnly(1048577) + framed(msg({{"type", "ping"}}))},
        {"short header", QByteArray::fromHex("0100")},
        {"short payload", headerOnly(50) + "{\"type\":\"ping\"}"},
        {"bad json", frameOf("{\"type\":") + framed(msg({{"type", "ping"}}))},
        {"an array", frameOf("[\"ping\"]") + framed(msg({{"type", "ping"}}))},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        const HostRun run = runHost(item.input);
        EXPECT_TRUE(run.exitedNormally);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.replies.empty());
        EXPECT_TRUE(run.leftover.isEmpty());
    }
    // Replies to the frames before a broken one still go out.
    const HostRun run = runHost(framed(msg({{"type", "ping"}, {"id", "before"}})) + headerOnly(0));
    ASSERT_EQ(run.replies.size(), 1u);
    EXPECT_EQ(run.replies[0].value("id").toString(), "before");
}

TEST_F(NativeHostTest, OneMebibyteMessageThroughThePipe)
{
    m_bridge.start();
    Message big = msg({{"type", "ping"}, {"id", "big"}, {"pad", ""}});
    const qsizetype overhead = QJsonDocument(big).toJson(QJsonDocument::Compact).size();
    big.insert("pad", QString(1048576 - overhead, u'x'));
    ASSERT_EQ(framed(big).size(), 4 + 1048576);
    NativeHostProcess host;
    host.write(framed(big));
    EXPECT_EQ(host.readReply(), msg({{"type", "pong"}, {"id", "big"}}));
    m_bridge.stop();
    host.write(framed(big));
    EXPECT_EQ(host.readReply(), msg({{"type", "pong"}, {"appRunning", false}, {"id", "big"}}));
    EXPECT_EQ(host.finish().exitCode, 0);
}

// A request of raw bytes, as a broken or hostile program of the user writes it: `{"type":"<type>","id":"<id>"}`.
QByteArray rawRequest(const QByteArray& type, const QByteArray& id)
{
    return JsonFrames::frame("{\"type\":\"" + type + "\",\"id\":\"" + id + "\"}");
}

// Every frame of a byte stream with its announced length, whatever that is.
std::vector<std::pair<quint32, std::optional<Message>>> everyFrame(const QByteArray& bytes)
{
    std::vector<std::pair<quint32, std::optional<Message>>> frames;
    qsizetype at = 0;
    while (bytes.size() - at >= 4) {
        const quint32 length = qFromLittleEndian<quint32>(bytes.constData() + at);
        frames.emplace_back(length, JsonFrames::parse(bytes.mid(at + 4, length)));
        at += 4 + qsizetype(length);
    }
    return frames;
}

// A control character of a request's text takes six bytes in JSON: a request that holds a million of them
// would be relayed to the application, which drops it, and answered with six times the browser's limit. The
// host refuses it at once, with the application running or not, and no reply is larger than a message.
TEST_F(NativeHostTest, NoReplyIsLargerThanTheBrowsersLimitWhateverARequestEchoes)
{
    const QByteArray controls(1000000, '\x01');
    const QByteArray input = rawRequest("ping", controls) + rawRequest("hello", controls) + rawRequest(controls, "u") +
                             rawRequest("get-state", controls) + rawRequest("ping", "after");
    ASSERT_EQ(rawRequest("ping", controls).size(), 4 + 1000023);
    const Message tooLarge = msg({{"type", "error"}, {"error", "reply too large"}});
    setState(sampleState());
    configure();
    for (const bool running : {true, false}) {
        if (running)
            m_bridge.start();
        else
            m_bridge.stop();
        QProcess host;
        host.start(QStringLiteral(TOLVANE_NATIVE_HOST), QStringList());
        ASSERT_TRUE(host.waitForStarted());
        host.write(input);
        host.closeWriteChannel();
        ASSERT_TRUE(host.waitForFinished(60000));
        const auto frames = everyFrame(host.readAllStandardOutput());
        ASSERT_EQ(frames.size(), 5u) << running;
        for (const auto& [length, message] : frames)
            EXPECT_LE(length, NativeMessaging::maxMessageBytes) << running;
        for (const size_t i : {0, 1, 3})
            EXPECT_EQ(frames[i].second, tooLarge) << running << i;
        EXPECT_EQ(frames[2].second, msg({{"type", "error"}, {"error", "request too large"}, {"id", "u"}})) << running;
        EXPECT_EQ(frames[4].second->value("id").toString(), "after") << running;
    }
}

TEST_F(NativeHostTest, ChineseStateTextsKeepTheirByteCount)
{
    setState(sampleState());
    configure();
    m_bridge.start();
    NativeHostProcess host;
    host.write(framed(msg({{"type", "get-state"}})));
    const std::optional<Message> reply = host.readReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->value("state").toObject().value("wallSubtitle").toString(), QStringLiteral("专注中"));
    EXPECT_EQ(host.finish().exitCode, 0);
}

// The browser hears that the state is too large, not that the application is not running.
TEST_F(NativeHostTest, AStateTooLargeForTheBrowserIsRelayedAsSuch)
{
    ExtensionState state = sampleState();
    for (int i = 0; i < 100000; ++i)
        state.websites.append(QStringLiteral("site%1.example.com").arg(i));
    setState(state);
    configure();
    m_bridge.start();
    NativeHostProcess host;
    host.write(framed(msg({{"type", "get-state"}, {"id", "9"}})));
    EXPECT_EQ(host.readReply(), msg({{"type", "error"}, {"error", "state too large"}, {"id", "9"}}));
    host.write(framed(msg({{"type", "blocked"}, {"host", "www.site99999.example.com"}, {"id", "b"}})));
    EXPECT_EQ(host.readReply(), msg({{"type", "blocked-ack"}, {"blocked", true}, {"id", "b"}}));
    EXPECT_EQ(host.finish().exitCode, 0);
}

TEST_F(NativeHostTest, AGoneReaderOfItsOutputDoesNotKillIt)
{
    // The right side of the pipeline closes the only read end of the host's output before any request
    // is sent, so each reply the host writes meets a pipe without readers.
    const QString script = QStringLiteral("( \"$0\"; echo \"status $?\" >&2 ) | ( exec 0<&-; echo ready >&2 ); wait");
    QProcess shell;
    shell.start("sh", {"-c", script, QStringLiteral(TOLVANE_NATIVE_HOST)});
    ASSERT_TRUE(shell.waitForStarted());
    shell.setReadChannel(QProcess::StandardError);
    QByteArray diagnostics;
    while (!diagnostics.contains("ready") && shell.waitForReadyRead(10000))
        diagnostics += shell.readAllStandardError();
    ASSERT_TRUE(diagnostics.contains("ready"));
    for (int i = 0; i < 20; ++i)
        shell.write(framed(msg({{"type", "ping"}})));
    shell.closeWriteChannel();
    ASSERT_TRUE(shell.waitForFinished(10000));
    diagnostics += shell.readAllStandardError();
    EXPECT_TRUE(diagnostics.contains("status 0")) << diagnostics.toStdString();
}

// The host speaks only to a socket of its own user: in a shared temporary folder anybody could listen.
TEST_F(NativeHostTest, ASocketOfAnotherUserIsNotTheApplication)
{
    if (const std::optional<QString> reason = whyNoOtherUser())
        GTEST_SKIP() << "starts the host under another user id; " << reason->toStdString();
    const FolderModes callers(QFileInfo(m_home.path()).absolutePath());
    ReachableCopies copies;
    const QString nativeHost = copies.add(QStringLiteral(TOLVANE_NATIVE_HOST));
    ASSERT_FALSE(nativeHost.isEmpty()) << "the host could not be copied where another user may run it";
    // The host's temporary folder is the copies' own, which that user may enter, unlike the test's home.
    const QString socket = copies.place(QFileInfo(NativeMessaging::socketPath()).fileName());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), QFileInfo(socket).path());
    ScriptedApp impostor(socket, [](const QByteArray&) {
        return framed(msg({{"type", "state"}, {"state", QJsonObject{{"blocking", false}}}}));
    });
    ASSERT_TRUE(impostor.listening());
    ASSERT_TRUE(letOtherUsersConnect(socket));

    QProcess host;
    host.setProcessEnvironment(environment);
    QStringList arguments = asUser() << nativeHost;
    host.start(arguments.takeFirst(), arguments);
    ASSERT_TRUE(host.waitForStarted());
    host.write(framed(msg({{"type", "get-state"}})));
    host.closeWriteChannel();
    ASSERT_TRUE(host.waitForFinished(10000));
    NativeMessaging::Decoder decoder;
    decoder.append(host.readAllStandardOutput());
    const std::vector<Message> replies = decoder.drain();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0], msg({{"type", "error"}, {"error", "app-not-running"}}));
    EXPECT_EQ(host.exitCode(), 0);
    EXPECT_TRUE(waitForProcess([&] { return impostor.connections() > 0; })) << "the host never reached the socket";
    EXPECT_TRUE(callers.changed().isEmpty()) << callers.changed().join(u'\n').toStdString();
}
