#include "bridge_fixture.h"
#include "scripted_client.h"
#include "test_socket.h"

#include "platform/unix_socket.h"
#include "support/folder_modes.h"
#include "support/other_user.h"
#include "support/sanitized_build.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

using namespace tolvane;
using namespace tolvane::test;

namespace {

class ExtensionBridgeTest : public BridgeFixture {};

} // namespace

TEST_F(ExtensionBridgeTest, AnswersEveryRequestExactly)
{
    setState(sampleState());
    configure();
    m_bridge.start();
    ASSERT_TRUE(m_bridge.isRunning());
    const QJsonObject state = sampleState().toJson();
    struct Case {
        Message request;
        Message reply;
    };
    const Case cases[] = {
        {msg({{"type", "hello"}, {"id", "h1"}}),
         msg({{"type", "welcome"}, {"host", "org.tolvane.app"}, {"version", "0.2.0"}, {"state", state}, {"id", "h1"}})},
        {msg({{"type", "ping"}, {"id", "7"}}), msg({{"type", "pong"}, {"id", "7"}})},
        {msg({{"type", "ping"}, {"id", 7}}), msg({{"type", "pong"}})},
        {msg({{"type", "get-state"}, {"extra", true}}), msg({{"type", "state"}, {"state", state}})},
        {msg({{"type", "blocked"}, {"host", "WWW.Alpha.beta"}, {"url", "https://alpha.beta/"}, {"id", "b"}}),
         msg({{"type", "blocked-ack"}, {"blocked", true}, {"id", "b"}})},
        {msg({{"type", "blocked"}, {"host", "mail.alpha.beta"}}), msg({{"type", "blocked-ack"}, {"blocked", true}})},
        {msg({{"type", "blocked"}, {"host", "other.test"}}), msg({{"type", "blocked-ack"}, {"blocked", false}})},
        {msg({{"type", "blocked"}, {"host", ""}, {"id", "e"}}),
         msg({{"type", "error"}, {"error", "missing host"}, {"id", "e"}})},
        {msg({{"type", "blocked"}}), msg({{"type", "error"}, {"error", "missing host"}})},
        {msg({{"type", "blocked"}, {"host", 5}}), msg({{"type", "error"}, {"error", "missing host"}})},
        {msg({{"type", "dance"}, {"id", "d"}}), msg({{"type", "error"}, {"error", "unknown type dance"}, {"id", "d"}})},
        {msg({{"type", ""}}), msg({{"type", "error"}, {"error", "unknown type "}})},
        {msg({{"id", "7"}}), msg({{"type", "error"}, {"error", "missing type"}})},
        {msg({{"type", 5}, {"id", "x"}}), msg({{"type", "error"}, {"error", "missing type"}})},
    };
    TestSocket client(m_bridge.socketPath());
    ASSERT_TRUE(client.connected());
    for (const Case& item : cases) {
        SCOPED_TRACE(QJsonDocument(item.request).toJson(QJsonDocument::Compact).toStdString());
        ASSERT_TRUE(client.send(item.request));
        EXPECT_EQ(client.readMessage(), item.reply);
    }
}

TEST_F(ExtensionBridgeTest, BeforeConfigureServesTheIdleState)
{
    m_bridge.start();
    TestSocket client(m_bridge.socketPath());
    client.send(msg({{"type", "get-state"}}));
    EXPECT_EQ(client.readMessage(), msg({{"type", "state"}, {"state", ExtensionState::idle().toJson()}}));
}

TEST_F(ExtensionBridgeTest, RepliesGoToTheConnectionThatAsked)
{
    configure();
    m_bridge.start();
    TestSocket first(m_bridge.socketPath());
    TestSocket second(m_bridge.socketPath());
    // Two requests in one write, then one split over two writes.
    first.sendRaw(*NativeMessaging::encode(msg({{"type", "ping"}, {"id", "1"}})) +
                  *NativeMessaging::encode(msg({{"type", "ping"}, {"id", "2"}})));
    const QByteArray split = *NativeMessaging::encode(msg({{"type", "ping"}, {"id", "s"}}));
    second.sendRaw(split.left(6));
    EXPECT_EQ(first.readMessage(), msg({{"type", "pong"}, {"id", "1"}}));
    EXPECT_EQ(first.readMessage(), msg({{"type", "pong"}, {"id", "2"}}));
    EXPECT_EQ(second.readMessage(200), std::nullopt);
    second.sendRaw(split.mid(6));
    EXPECT_EQ(second.readMessage(), msg({{"type", "pong"}, {"id", "s"}}));
    EXPECT_EQ(first.readMessage(200), std::nullopt);
}

// A page the extension reports blocked is the application's to count and show whenever it falls under a
// blocked website: also between sessions, when the extension still held the state of the session that
// just ended. One report per request, with the host and address as sent.
TEST_F(ExtensionBridgeTest, BlockedReportsReachTheApplicationWhetherOrNotBlocking)
{
    struct Case {
        const char* name;
        bool blocking;
        const char* host;
        bool matched;
    };
    const Case cases[] = {
        {"during a session, under two patterns", true, "WWW.Alpha.Beta", true},
        {"during a session, an exception", true, "mail.alpha.beta", true},
        {"during a session, no pattern", true, "elsewhere.test", false},
        {"between sessions", false, "WWW.Alpha.Beta", true},
        {"between sessions, a keyword", false, "video.example", true},
        {"between sessions, no pattern", false, "elsewhere.test", false},
    };
    configure();
    m_bridge.start();
    TestSocket client(m_bridge.socketPath());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExtensionState state = sampleState();
        state.blocking = c.blocking;
        setState(state);
        const std::size_t before = reports().size();
        const QString url = QStringLiteral("https://") + QString::fromLatin1(c.host) + QStringLiteral("/x?y=1");
        ASSERT_TRUE(client.send(msg({{"type", "blocked"}, {"host", c.host}, {"url", url}, {"id", "b"}})));
        EXPECT_EQ(client.readMessage(), msg({{"type", "blocked-ack"}, {"blocked", c.matched}, {"id", "b"}}));
        const std::vector<Report> seen = reports();
        ASSERT_EQ(seen.size(), before + (c.matched ? 1 : 0));
        if (c.matched) {
            EXPECT_EQ(seen.back().host, QString::fromLatin1(c.host));
            EXPECT_EQ(seen.back().url, url);
        }
    }
}

TEST_F(ExtensionBridgeTest, ReportedHostAndAddressAreCut)
{
    ExtensionState state = sampleState();
    state.websites = {"video"};
    setState(state);
    configure();
    m_bridge.start();
    const QString host = QString(300, u'a') + "video.test";
    const QString url = "https://x/" + QString(5000, u'p');
    TestSocket client(m_bridge.socketPath());
    client.send(msg({{"type", "blocked"}, {"host", host}, {"url", url}}));
    EXPECT_EQ(client.readMessage(), msg({{"type", "blocked-ack"}, {"blocked", true}}));
    const std::vector<Report> seen = reports();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].host, host.left(253));
    EXPECT_EQ(seen[0].url, url.left(2048));
}

// One character may carry any number of combining marks: a report short in characters and long in bytes is
// kept at four UTF-16 units a character at most, cut between characters (a single one longer than that between
// its code points), while the whole host is what is matched.
TEST_F(ExtensionBridgeTest, ReportedTextsLongInUnitsAreCutBetweenCharacters)
{
    ExtensionState state = sampleState();
    state.websites = {"video"};
    setState(state);
    configure();
    m_bridge.start();
    const QString heavy = QStringLiteral("a") + QString(1300, QChar(0x0301));
    const QString host = heavy.repeated(253) + QStringLiteral("video.test");
    const QString url = QStringLiteral("https://x/") + heavy.repeated(90);
    TestSocket client(m_bridge.socketPath());
    ASSERT_TRUE(client.send(msg({{"type", "blocked"}, {"host", host}, {"url", url}})));
    EXPECT_EQ(client.readMessage(), msg({{"type", "blocked-ack"}, {"blocked", true}}));
    const std::vector<Report> seen = reports();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].host, host.left(1012));
    EXPECT_EQ(seen[0].url, QStringLiteral("https://x/") + heavy.repeated(6));
}

TEST_F(ExtensionBridgeTest, StartStopAndStaleFiles)
{
    const QString path = m_bridge.socketPath();
    QFile stale(path);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    m_bridge.stop();
    EXPECT_FALSE(QFileInfo::exists(path)) << "stop removes the file even when never started";

    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    m_bridge.start();
    EXPECT_TRUE(m_bridge.isRunning());
    m_bridge.start();
    EXPECT_TRUE(m_bridge.isRunning());
    EXPECT_EQ(QFileInfo(path).permissions(), QFileDevice::Permissions(0x6600));
    TestSocket client(path);
    client.send(msg({{"type", "ping"}}));
    EXPECT_TRUE(client.readMessage());

    m_bridge.stop();
    EXPECT_FALSE(m_bridge.isRunning());
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(client.waitForClose());
    EXPECT_EQ(m_bridge.connectionCount(), 0);

    m_bridge.start();
    TestSocket again(path);
    again.send(msg({{"type", "ping"}}));
    EXPECT_TRUE(again.readMessage());
}

TEST_F(ExtensionBridgeTest, FailuresToListenAreLogged)
{
    ExtensionBridge bridge(m_home.file("missing-folder/tolvane-blocker.sock"), &m_log);
    bridge.start();
    EXPECT_FALSE(bridge.isRunning());
    const LogEntry entry = m_log.recent().front();
    EXPECT_EQ(entry.message, "could not bind the extension socket");
    EXPECT_TRUE(entry.detail && !entry.detail->isEmpty());
}

TEST_F(ExtensionBridgeTest, APathLongerThanTheAddressIsRefusedNeverCut)
{
    const QString folder = m_home.file("tmp/");
    const auto pathOf = [&](int bytes) { return folder + QString(bytes - folder.toUtf8().size(), u'n'); };
    ASSERT_LT(folder.toUtf8().size(), 100);
    {
        // The longest path an address holds still works.
        ExtensionBridge bridge(pathOf(107), &m_log);
        bridge.start();
        ASSERT_TRUE(bridge.isRunning());
        EXPECT_TRUE(UnixSocket::Stream::connectTo(pathOf(107)));
    }
    const QString path = pathOf(131);
    for (int attempt = 0; attempt < 2; ++attempt) {
        ExtensionBridge bridge(path, &m_log);
        bridge.start();
        EXPECT_FALSE(bridge.isRunning());
        const LogEntry entry = m_log.recent().front();
        EXPECT_EQ(entry.message, "could not bind the extension socket");
        EXPECT_EQ(entry.detail, QStringLiteral("the path has 131 bytes, a socket address holds 107"));
        // Nothing was bound at a shortened name, and nobody connects to one.
        EXPECT_TRUE(QDir(folder).entryList(QDir::System | QDir::Files).isEmpty());
        EXPECT_FALSE(UnixSocket::Stream::connectTo(path));
    }
}

TEST_F(ExtensionBridgeTest, IdleConnectionsAreClosedSoOthersGetServed)
{
    ExtensionBridge bridge(m_home.file("tmp/idle.sock"), &m_log, 300);
    bridge.configure([] { return ExtensionState::idle(); }, nullptr);
    bridge.start();
    ASSERT_TRUE(bridge.isRunning());
    std::vector<std::unique_ptr<TestSocket>> idle;
    for (int i = 0; i < ExtensionBridge::maxConnections; ++i) {
        idle.push_back(std::make_unique<TestSocket>(bridge.socketPath()));
        ASSERT_TRUE(idle.back()->connected());
        // Silent ones, ones stuck in half a frame, and ones that went quiet after a request.
        if (i % 3 == 1)
            idle.back()->sendRaw(NativeMessaging::encode(msg({{"type", "ping"}}))->left(6));
        if (i % 3 == 2) {
            idle.back()->send(msg({{"type", "ping"}}));
            ASSERT_TRUE(idle.back()->readMessage());
        }
    }
    for (size_t i = 0; i < idle.size(); ++i)
        EXPECT_TRUE(idle[i]->waitForClose(10000)) << i;
    TestSocket later(bridge.socketPath());
    later.send(msg({{"type", "ping"}}));
    EXPECT_EQ(later.readMessage(), msg({{"type", "pong"}}));
}

// The numbers the documentation gives that no test drives at an edge; the frame limit is the decoder's
// test. The retry shows only in the same process out of descriptors with none closing, where its delay
// cannot be told from a slow turn without a clock injected into the bridge.
TEST(ExtensionBridgeLimits, AreTheDocumentedOnes)
{
    EXPECT_EQ(ExtensionBridge::acceptRetryMs, 250);
}

// The application builds its bridge with the default limit: a connection that sends nothing is closed, not
// before 5 s (the bridge cannot close it before it accepted it, after it connected) nor long after.
TEST_F(ExtensionBridgeTest, IdleConnectionsAreClosedAfterFiveSecondsByDefault)
{
    ExtensionBridge bridge(m_home.file("tmp/default.sock"), &m_log);
    bridge.start();
    QElapsedTimer since;
    since.start();
    TestSocket silent(bridge.socketPath());
    // Twice the limit: a limit that grew to that is caught, a loaded machine is waited for.
    EXPECT_TRUE(silent.waitForClose(10000)) << "not closed within 10 s";
    EXPECT_GE(since.elapsed(), 5000) << "closed before the 5 s were up";
}

TEST_F(ExtensionBridgeTest, ClosedClientsDisappear)
{
    m_bridge.start();
    {
        TestSocket client(m_bridge.socketPath());
        ASSERT_TRUE(eventually([&] { return m_bridge.connectionCount() == 1; }));
    }
    EXPECT_TRUE(eventually([&] { return m_bridge.connectionCount() == 0; }));
}

// The bridge holds at most 32 connections: a newcomer takes the place of the one not heard from for the
// longest, and the others keep theirs.
TEST_F(ExtensionBridgeTest, AtMost32ConnectionsTheQuietestGivesWay)
{
    // The documented figure: 32 places.
    constexpr int places = 32;
    m_bridge.start();
    std::vector<std::unique_ptr<TestSocket>> clients;
    for (int i = 0; i < places; ++i) {
        clients.push_back(std::make_unique<TestSocket>(m_bridge.socketPath()));
        clients.back()->send(msg({{"type", "ping"}}));
        ASSERT_TRUE(clients.back()->readMessage()) << i;
    }
    TestSocket extra(m_bridge.socketPath());
    extra.send(msg({{"type", "ping"}, {"id", "extra"}}));
    EXPECT_EQ(extra.readMessage(1000), msg({{"type", "pong"}, {"id", "extra"}}));
    EXPECT_TRUE(clients.front()->waitForClose());
    EXPECT_EQ(m_bridge.connectionCount(), places);
    for (std::size_t i = 1; i < clients.size(); ++i) {
        clients[i]->send(msg({{"type", "ping"}}));
        EXPECT_TRUE(clients[i]->readMessage()) << i;
    }
    EXPECT_EQ(m_bridge.connectionCount(), places);
}

// Whatever quiet clients of the user hold the 32 places, one that speaks is answered within a moment, in
// the place of the one heard from longest ago: silent ones, ones stuck in half a frame or inside an
// oversized one, ones that went quiet after a request just now.
TEST_F(ExtensionBridgeTest, ClientsThatSayNothingGiveWayToOneThatSpeaks)
{
    struct Case {
        const char* name;
        QByteArray sent;
        bool answered;
    };
    const QByteArray ping = *NativeMessaging::encode(msg({{"type", "ping"}}));
    const Case cases[] = {
        {"silent", {}, false},
        {"half a frame", ping.left(6), false},
        {"inside an oversized frame", headerOnly(2 * 1048576) + QByteArray(20000, 'x'), false},
        {"quiet after a request", ping, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_bridge.start();
        std::vector<std::unique_ptr<TestSocket>> holders;
        for (int i = 0; i < ExtensionBridge::maxConnections; ++i) {
            holders.push_back(std::make_unique<TestSocket>(m_bridge.socketPath()));
            ASSERT_TRUE(holders.back()->sendRaw(c.sent));
            if (c.answered) {
                ASSERT_TRUE(holders.back()->readMessage());
            }
        }
        ASSERT_TRUE(eventually([&] { return m_bridge.connectionCount() == ExtensionBridge::maxConnections; }));
        QElapsedTimer timer;
        timer.start();
        TestSocket speaker(m_bridge.socketPath());
        ASSERT_TRUE(speaker.send(msg({{"type", "ping"}, {"id", "s"}})));
        EXPECT_EQ(speaker.readMessage(1000), msg({{"type", "pong"}, {"id", "s"}}));
        EXPECT_LT(timer.elapsed(), 1000);
        EXPECT_TRUE(holders.front()->waitForClose(1000));
        EXPECT_EQ(m_bridge.connectionCount(), ExtensionBridge::maxConnections);
        m_bridge.stop();
    }
}

// A quiet connection keeps its place for 50 ms after it was accepted: a newcomer that speaks at once, while
// silent ones hold all 32 places, is answered no earlier than that (the places were taken after the clock
// started, so none was heard from before), and well before the second after which any holder gives way.
TEST_F(ExtensionBridgeTest, AQuietConnectionGivesWayNoEarlierThan50MsAfterItWasHeard)
{
    m_bridge.start();
    QElapsedTimer heard;
    heard.start();
    std::vector<std::unique_ptr<TestSocket>> holders;
    for (int i = 0; i < ExtensionBridge::maxConnections; ++i)
        holders.push_back(std::make_unique<TestSocket>(m_bridge.socketPath()));
    ASSERT_TRUE(eventually([&] { return m_bridge.connectionCount() == ExtensionBridge::maxConnections; }));
    TestSocket speaker(m_bridge.socketPath());
    ASSERT_TRUE(speaker.send(msg({{"type", "ping"}, {"id", "s"}})));
    EXPECT_EQ(speaker.readMessage(5000), msg({{"type", "pong"}, {"id", "s"}}));
    const qint64 tookUs = heard.nsecsElapsed() / 1000;
    // The bridge counts whole milliseconds on a clock of its own: 50 of them are more than 49 of this one.
    EXPECT_GT(tookUs, 49000) << "a quiet holder gave way before 50 ms";
    EXPECT_LT(tookUs, 1000000);
}

// Connections that keep talking, or leave their replies untaken, cannot hold every place either: once the
// oldest has been open for a second, a newcomer takes its place at once (the native host closes each
// connection after its reply).
TEST_F(ExtensionBridgeTest, ConnectionsThatKeepBusyGiveWayOnceLongOpen)
{
    const ExtensionState large = largeState();
    setState(large);
    configure();
    // Both kinds side by side, each on a bridge of its own, so that they wait out the second together.
    ExtensionBridge other(m_home.file("tmp/other.sock"), &m_log);
    other.configure([&] { return large; }, nullptr);
    struct Case {
        const char* name;
        ExtensionBridge& bridge;
        bool talking;
        std::vector<std::unique_ptr<TestSocket>> holders;
    };
    Case cases[] = {{"talking", m_bridge, true, {}}, {"leaving large replies untaken", other, false, {}}};
    QByteArray untaken;
    for (int i = 0; i < 50; ++i)
        untaken += *NativeMessaging::encode(msg({{"type", "get-state"}}));
    QElapsedTimer open;
    open.start();
    for (Case& c : cases) {
        c.bridge.start();
        for (int i = 0; i < ExtensionBridge::maxConnections; ++i) {
            c.holders.push_back(std::make_unique<TestSocket>(c.bridge.socketPath()));
            ASSERT_TRUE(c.holders.back()->sendRaw(c.talking ? QByteArray() : untaken));
        }
    }
    std::atomic<bool> done{false};
    std::thread talk([&] {
        while (!done) {
            for (const std::unique_ptr<TestSocket>& holder : cases[0].holders) {
                if (holder->send(msg({{"type", "ping"}})))
                    holder->readMessage(200);
            }
        }
    });
    // The checks from here on go on after a failure: the talking thread is joined below.
    for (Case& c : cases)
        EXPECT_TRUE(eventually([&] { return c.bridge.connectionCount() == ExtensionBridge::maxConnections; }));
    // The documented second, and a little more.
    QThread::msleep(std::max<qint64>(0, 1000 + 20 - open.elapsed()));
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer timer;
        timer.start();
        TestSocket speaker(c.bridge.socketPath());
        EXPECT_TRUE(speaker.send(msg({{"type", "ping"}, {"id", "s"}})));
        EXPECT_EQ(speaker.readMessage(1000), msg({{"type", "pong"}, {"id", "s"}}));
        // Well within the send limit that would close the ones not reading anyway.
        EXPECT_LT(timer.elapsed(), 500);
    }
    done = true;
    talk.join();
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.holders.front()->waitForClose(1000));
        EXPECT_LE(c.bridge.connectionCount(), ExtensionBridge::maxConnections);
    }
}

// The other side of the second: connections that leave their replies untaken hold all 32 places until the
// oldest of them has been open for a second, so a newcomer that speaks at once is answered no earlier than
// that (the places were taken after the clock started, so none was older).
TEST_F(ExtensionBridgeTest, ConnectionsLeavingRepliesUntakenHoldTheirPlacesForASecond)
{
    setState(largeState());
    configure();
    m_bridge.start();
    QElapsedTimer open;
    open.start();
    const auto holders = holdPlaces(m_bridge, 32);
    ASSERT_TRUE(eventually([&] { return m_bridge.connectionCount() == 32; }));
    TestSocket speaker(m_bridge.socketPath());
    ASSERT_TRUE(speaker.send(msg({{"type", "ping"}, {"id", "s"}})));
    EXPECT_EQ(speaker.readMessage(5000), msg({{"type", "pong"}, {"id", "s"}}));
    EXPECT_GE(open.elapsed(), 1000) << "a place was given up before its holder had been open for a second";
}

// Beyond the 32 places, 256 connections wait their turn accepted; the next newcomer is closed at once, and
// those waiting keep their turn. The places are held by connections that leave their replies untaken, which
// give way only once open for a second.
TEST_F(ExtensionBridgeTest, At256WaitingTheNextNewcomerIsClosed)
{
    setState(largeState());
    configure();
    m_bridge.start();
    const auto holders = holdPlaces(m_bridge, ExtensionBridge::maxConnections);
    ASSERT_TRUE(eventually([&] { return m_bridge.connectionCount() == ExtensionBridge::maxConnections; }));
    std::vector<std::unique_ptr<TestSocket>> waiting;
    for (int i = 0; i < 256; ++i) {
        waiting.push_back(std::make_unique<TestSocket>(m_bridge.socketPath()));
        ASSERT_TRUE(waiting.back()->connected());
    }
    TestSocket newcomer(m_bridge.socketPath());
    ASSERT_TRUE(newcomer.connected());
    EXPECT_TRUE(newcomer.waitForClose(500)) << "a newcomer beyond those waiting is closed at once";
    EXPECT_FALSE(waiting.back()->waitForClose(0)) << "the last one waiting keeps its turn";
    ASSERT_TRUE(waiting.front()->send(msg({{"type", "ping"}, {"id", "first"}})));
    EXPECT_EQ(waiting.front()->readMessage(), msg({{"type", "pong"}, {"id", "first"}}));
}

// A connection of the native host is served at once in a place of its own, whatever holds the others; of
// more than 8 at once, the oldest gives way to the newcomer. The test program stands for the native host
// here, so each of its connections is one.
TEST_F(ExtensionBridgeTest, TheNativeHostHasEightPlacesOfItsOwn)
{
    ExtensionBridge ordinary(m_home.file("tmp/ordinary.sock"), &m_log);
    ordinary.setNativeHosts({});
    ordinary.start();
    m_bridge.setNativeHosts({QCoreApplication::applicationFilePath()});
    m_bridge.start();
    std::vector<std::unique_ptr<TestSocket>> natives;
    for (int i = 0; i < 8; ++i) {
        natives.push_back(std::make_unique<TestSocket>(m_bridge.socketPath()));
        ASSERT_TRUE(natives.back()->send(msg({{"type", "ping"}, {"id", QString::number(i)}})));
        ASSERT_EQ(natives.back()->readMessage(), msg({{"type", "pong"}, {"id", QString::number(i)}}));
    }
    TestSocket newcomer(m_bridge.socketPath());
    ASSERT_TRUE(newcomer.send(msg({{"type", "ping"}, {"id", "new"}})));
    EXPECT_EQ(newcomer.readMessage(), msg({{"type", "pong"}, {"id", "new"}}));
    EXPECT_TRUE(natives.front()->waitForClose(1000)) << "the oldest gave way";
    for (std::size_t i = 1; i < natives.size(); ++i)
        EXPECT_FALSE(natives[i]->waitForClose(0)) << i;
    EXPECT_EQ(m_bridge.connectionCount(), 8);
    // The same program is no native host to a bridge that knows none: its connections take general places.
    std::vector<std::unique_ptr<TestSocket>> general;
    for (int i = 0; i < 8 + 1; ++i) {
        general.push_back(std::make_unique<TestSocket>(ordinary.socketPath()));
        ASSERT_TRUE(general.back()->send(msg({{"type", "ping"}})));
        ASSERT_TRUE(general.back()->readMessage());
    }
    EXPECT_FALSE(general.front()->waitForClose(100));
    EXPECT_EQ(ordinary.connectionCount(), 8 + 1);
}

// Frames that are no requests get no reply; one over the limit is skipped as its bytes arrive, and the
// request after it is answered on the same connection.
TEST_F(ExtensionBridgeTest, MalformedAndOversizedFramesAreDroppedTheConnectionStays)
{
    m_bridge.start();
    TestSocket client(m_bridge.socketPath());
    client.sendRaw(headerOnly(0) + frameOf("[1]") + frameOf("{bad") + frameOf("7") +
                   *NativeMessaging::encode(msg({{"type", "ping"}, {"id", "ok"}})));
    EXPECT_EQ(client.readMessage(), msg({{"type", "pong"}, {"id", "ok"}}));

    const auto oversized = [](qsizetype length) {
        // A request in its payload is no request: it is skipped with the rest.
        QByteArray payload = *NativeMessaging::encode(msg({{"type", "ping"}, {"id", "inside"}}));
        payload += QByteArray(length - payload.size(), 'x');
        return headerOnly(quint32(length)) + payload;
    };
    struct Case {
        const char* name;
        QByteArray frames;
        qsizetype piece;
    };
    const Case cases[] = {
        {"one byte over, in one write", oversized(1048577), 0},
        {"three mebibytes, in pieces", oversized(3 * 1048576), 65521},
        {"two in a row, in odd pieces", oversized(1048577) + oversized(1048580), 4093},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray stream = *NativeMessaging::encode(msg({{"type", "ping"}, {"id", "before"}})) + c.frames +
                                  *NativeMessaging::encode(msg({{"type", "ping"}, {"id", "after"}}));
        const qsizetype piece = c.piece > 0 ? c.piece : stream.size();
        for (qsizetype at = 0; at < stream.size(); at += piece)
            ASSERT_TRUE(client.sendRaw(stream.mid(at, piece)));
        EXPECT_EQ(client.readMessage(), msg({{"type", "pong"}, {"id", "before"}}));
        EXPECT_EQ(client.readMessage(), msg({{"type", "pong"}, {"id", "after"}}));
        EXPECT_EQ(client.readMessage(100), std::nullopt);
        EXPECT_EQ(m_bridge.connectionCount(), 1);
    }
}

TEST_F(ExtensionBridgeTest, OneMebibyteRequestIsAnswered)
{
    m_bridge.start();
    Message big = msg({{"type", "ping"}, {"id", "big"}, {"pad", ""}});
    const qsizetype overhead = QJsonDocument(big).toJson(QJsonDocument::Compact).size();
    big.insert("pad", QString(1048576 - overhead, u'x'));
    const QByteArray framed = *NativeMessaging::encode(big);
    ASSERT_EQ(framed.size(), 4 + 1048576);
    TestSocket client(m_bridge.socketPath());
    client.sendRaw(framed);
    EXPECT_EQ(client.readMessage(), msg({{"type", "pong"}, {"id", "big"}}));
}

// A control character of a request takes six bytes in the reply's JSON: whatever a request of at most 1 MiB
// echoes (its id, its type), the reply fits in a message, or is the error "reply too large" without the echo.
TEST_F(ExtensionBridgeTest, NoReplyIsLargerThanOneMessageWhateverTheRequestEchoes)
{
    setState(sampleState());
    configure();
    m_bridge.start();
    const QByteArray controls(1000000, '\x01');
    const auto raw = [](const QByteArray& type, const QByteArray& id) {
        return JsonFrames::frame("{\"type\":\"" + type + "\",\"id\":\"" + id + "\"}");
    };
    ASSERT_EQ(raw("ping", controls).size(), 4 + 1000023);
    const Message tooLarge = msg({{"type", "error"}, {"error", "reply too large"}});
    struct Case {
        QByteArray request;
        Message reply;
    };
    const Case cases[] = {
        {raw("ping", controls), tooLarge},
        {raw("hello", controls), tooLarge},
        {raw("get-state", controls), tooLarge},
        {raw(controls, "u"), tooLarge},
        {JsonFrames::frame("{\"type\":\"blocked\",\"host\":\"www.alpha.beta\",\"id\":\"" + controls + "\"}"), tooLarge},
        // {"id":"…","type":"pong"}: 24 bytes and six for each control character; 1,048,572 fit, 1,048,578 do not.
        {raw("ping", QByteArray(174758, '\x01')), msg({{"type", "pong"}, {"id", QString(174758, QChar(1))}})},
        {raw("ping", QByteArray(174759, '\x01')), tooLarge},
        {raw("ping", "after"), msg({{"type", "pong"}, {"id", "after"}})},
    };
    TestSocket client(m_bridge.socketPath());
    for (const Case& c : cases) {
        ASSERT_TRUE(client.sendRaw(c.request));
        EXPECT_EQ(client.readMessage(), c.reply) << c.request.left(40).toStdString();
    }
    EXPECT_EQ(client.pendingBytes(), 0);
}

// A browser takes no message over 1 MiB: a state that would make a larger reply is answered by an error,
// once at every request and logged once; the rules still decide reported blocks.
TEST_F(ExtensionBridgeTest, AStateTooLargeForOneMessageIsAnsweredByAnError)
{
    ExtensionState state = sampleState();
    for (int i = 0; i < 30000; ++i)
        state.websites.append(QStringLiteral("site%1.example").arg(i));
    const auto replySize = [](const ExtensionState& s) {
        return QJsonDocument(msg({{"type", "state"}, {"id", "s"}, {"state", s.toJson()}}))
            .toJson(QJsonDocument::Compact)
            .size();
    };
    ASSERT_LT(replySize(state), 1048576);
    state.wallSubtitle += QString(1048576 - replySize(state), u'x');
    ASSERT_EQ(replySize(state), 1048576);
    setState(state);
    configure();
    m_bridge.start();
    TestSocket client(m_bridge.socketPath());
    ASSERT_TRUE(client.send(msg({{"type", "get-state"}, {"id", "s"}})));
    EXPECT_EQ(client.readMessage(), msg({{"type", "state"}, {"id", "s"}, {"state", state.toJson()}}));

    state.wallSubtitle += u'x';
    setState(state);
    const Message tooLarge = msg({{"type", "error"}, {"error", "state too large"}, {"id", "s"}});
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(client.send(msg({{"type", "get-state"}, {"id", "s"}})));
        EXPECT_EQ(client.readMessage(), tooLarge);
    }
    ASSERT_TRUE(client.send(msg({{"type", "hello"}, {"id", "s"}})));
    EXPECT_EQ(client.readMessage(), tooLarge);
    ASSERT_TRUE(client.send(msg({{"type", "blocked"}, {"host", "site29999.example"}})));
    EXPECT_EQ(client.readMessage(), msg({{"type", "blocked-ack"}, {"blocked", true}}));
    const std::vector<LogEntry> logged = m_log.recent();
    const auto warnings = std::count_if(logged.begin(), logged.end(), [](const LogEntry& entry) {
        return entry.message == QStringLiteral("the block state is too large for one browser message");
    });
    EXPECT_EQ(warnings, 1);
}

TEST_F(ExtensionBridgeTest, AClientThatNeverReadsBlocksNobody)
{
    ExtensionState state = sampleState();
    for (int i = 0; i < 2000; ++i)
        state.websites.push_back(QStringLiteral("site-%1.example").arg(i));
    setState(state);
    configure();
    m_bridge.start();
    TestSocket stuck(m_bridge.socketPath());
    QByteArray flood;
    for (int i = 0; i < 400; ++i)
        flood += *NativeMessaging::encode(msg({{"type", "get-state"}}));
    QElapsedTimer sinceFlood;
    sinceFlood.start();
    ASSERT_TRUE(stuck.sendRaw(flood));

    TestSocket other(m_bridge.socketPath());
    for (int i = 0; i < 5; ++i) {
        other.send(msg({{"type", "ping"}, {"id", QString::number(i)}}));
        EXPECT_EQ(other.readMessage(), msg({{"type", "pong"}, {"id", QString::number(i)}}));
    }
    // The reply it does not take costs it the connection once the 2 s send limit has passed: not before (no
    // reply was left untaken before the flood arrived), nor long after.
    EXPECT_TRUE(eventually([&] { return m_bridge.connectionCount() == 1; },
                           int(std::max<qint64>(0, 6000 - sinceFlood.elapsed()))))
        << "not closed within three times the limit";
    EXPECT_GE(sinceFlood.elapsed(), 2000) << "closed before the 2 s were up";
    other.send(msg({{"type", "ping"}}));
    EXPECT_TRUE(other.readMessage());
}

TEST_F(ExtensionBridgeTest, StopDoesNotWaitForAClientThatNeverReads)
{
    ExtensionState state = sampleState();
    for (int i = 0; i < 2000; ++i)
        state.websites.push_back(QStringLiteral("site-%1.example").arg(i));
    setState(state);
    configure();
    m_bridge.start();
    TestSocket stuck(m_bridge.socketPath());
    QByteArray flood;
    for (int i = 0; i < 100; ++i)
        flood += *NativeMessaging::encode(msg({{"type", "get-state"}}));
    stuck.sendRaw(flood);
    ASSERT_TRUE(eventually([&] { return m_bridge.connectionCount() == 1; }));
    QElapsedTimer timer;
    timer.start();
    m_bridge.stop();
    EXPECT_LT(timer.elapsed(), 1000);
}

TEST_F(ExtensionBridgeTest, PeersOfAnotherUserAreClosedAtOnce)
{
    if (const std::optional<QString> reason = whyNoOtherUser())
        GTEST_SKIP() << "starts a client under another user id; " << reason->toStdString();
    const FolderModes callers(QFileInfo(m_home.path()).absolutePath());
    ReachableCopies copies;
    const QString copy = copies.add(QCoreApplication::applicationFilePath());
    ASSERT_FALSE(copy.isEmpty()) << "the test program could not be copied where another user may run it";
    // On a socket beside the copy: the other user cannot enter the test's temporary home.
    ExtensionBridge bridge(copies.place(QStringLiteral("bridge.sock")), &m_log);
    bridge.start();
    ASSERT_TRUE(bridge.isRunning());
    ASSERT_TRUE(letOtherUsersConnect(bridge.socketPath()));

    auto runClient = [&](QStringList arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TOLVANE_TEST_CLIENT_SOCKET", bridge.socketPath());
        process.setProcessEnvironment(environment);
        process.start(arguments.takeFirst(), arguments);
        process.waitForFinished(10000);
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    };
    EXPECT_EQ(runClient(asUser() << copy), ClientClosedWithoutReply);
    EXPECT_EQ(runClient({QCoreApplication::applicationFilePath()}), ClientGotReply);
    EXPECT_TRUE(callers.changed().isEmpty()) << callers.changed().join(u'\n').toStdString();
}

namespace {

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Takes every free descriptor of the process, under a soft limit lowered for the test; gives both back.
class DescriptorDrain {
public:
    DescriptorDrain()
    {
        getrlimit(RLIMIT_NOFILE, &m_limit);
        rlimit lowered = m_limit;
        lowered.rlim_cur = std::min<rlim_t>(m_limit.rlim_cur, 512);
        setrlimit(RLIMIT_NOFILE, &lowered);
        for (;;) {
            const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                break;
            m_taken.push_back(fd);
        }
    }
    ~DescriptorDrain()
    {
        giveBack(m_taken.size());
        setrlimit(RLIMIT_NOFILE, &m_limit);
    }
    void giveBack(std::size_t count)
    {
        for (; count > 0 && !m_taken.empty(); --count) {
            ::close(m_taken.back());
            m_taken.pop_back();
        }
    }
    std::size_t taken() const { return m_taken.size(); }

private:
    rlimit m_limit{};
    std::vector<int> m_taken;
};

} // namespace

// Out of descriptors, the bridge cannot take a waiting client. It rests instead of trying again at once,
// which had kept a core busy for as long as the shortage lasted, and serves the client once one is free.
TEST_F(ExtensionBridgeTest, OutOfDescriptorsTheBridgeWaitsThenServesTheClient)
{
    if (test::sanitizedBuild())
        GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own (a pipe to probe memory), and "
                        "reports false errors in a process without any";
    configure();
    m_bridge.start();
    DescriptorDrain drain;
    ASSERT_GT(drain.taken(), 0u);
    drain.giveBack(1);
    TestSocket client(m_bridge.socketPath()); // takes the one given back: the bridge finds none for it
    ASSERT_TRUE(client.connected());
    ASSERT_TRUE(client.send(msg({{"type", "ping"}, {"id", "late"}})));
    const double before = processCpuSeconds();
    QThread::msleep(1000);
    EXPECT_LT(processCpuSeconds() - before, 0.3) << "the bridge kept trying to accept";
    EXPECT_EQ(m_bridge.connectionCount(), 0);
    drain.giveBack(4);
    EXPECT_EQ(client.readMessage(), msg({{"type", "pong"}, {"id", "late"}}));
    EXPECT_EQ(m_bridge.connectionCount(), 1);
}
