/*
 * Drives HelperClient against a daemon that never replies, one whose connection queue is full, and
 * an installation whose files are missing, then checks the texts and equality of HelperError. The
 * fixture listens on a socket in a temporary home and never accepts, so each request runs into the
 * client's 100 ms limit. The back-off is measured on a clock that the tests move by hand, so its
 * 30 seconds pass without sleeping.
 */
#include "helperlink/helper_client.h"

#include "platform/unix_socket.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <future>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>

namespace tolvane::test {
namespace {

// A socket that takes connections (the kernel queues them) and never answers: a hung daemon.
class SilentDaemonTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_listener = UnixSocket::listenAt(m_home.file(QStringLiteral("silent.sock")), 8).fd;
        ASSERT_GE(m_listener, 0);
        // An empty file is enough: the client is given it as both binary and unit, and then counts
        // the helper as installed.
        QFile marker(m_home.file(QStringLiteral("installed")));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    }
    void TearDown() override
    {
        // TearDown also runs after a failed assertion in SetUp, when there may be no listener to
        // close.
        if (m_listener >= 0)
            UnixSocket::closeDescriptor(m_listener);
    }

    HelperClient::Options options()
    {
        // The clock reads m_now through the fixture, so a client made from these options must not
        // outlive the test.
        return {.socketPath = m_home.file(QStringLiteral("silent.sock")),
                .binaryPath = m_home.file(QStringLiteral("installed")),
                .unitPath = m_home.file(QStringLiteral("installed")),
                .timeout = std::chrono::milliseconds(100),
                .log = nullptr,
                .expectedPeerUid = UnixSocket::currentUid(),
                .clock = [this] { return m_now; }};
    }

    TempHome m_home;
    int m_listener = -1;
    std::chrono::steady_clock::time_point m_now{};
};

// Version calls back off; a hosts write, whose alternative is a password prompt, asks the daemon again.
TEST_F(SilentDaemonTest, TimesOutAndBacksOffForThirtySeconds)
{
    HelperClient client(options());
    EXPECT_EQ(client.sendHosts({QStringLiteral("a.com")}), HelperError::timedOut());
    EXPECT_FALSE(client.isReachable());
    EXPECT_TRUE(client.isInstalled());
    // During the back-off a version call gets notInstalled, although isInstalled() still holds.
    EXPECT_EQ(client.askVersion(), (std::variant<QString, HelperError>(HelperError::notInstalled())));
    EXPECT_EQ(client.sendHosts({QStringLiteral("a.com")}), HelperError::timedOut());
    // The clock has stood still until here, so both time-outs happened at 0 s: at 29 s the
    // back-off still holds, at 30 s it is over.
    m_now += std::chrono::seconds(29);
    EXPECT_EQ(client.reportedVersion(), std::nullopt);
    EXPECT_FALSE(client.isReachable());
    m_now += std::chrono::seconds(1);
    EXPECT_TRUE(client.isReachable());
    EXPECT_EQ(client.askVersion(), (std::variant<QString, HelperError>(HelperError::timedOut())));
}

TEST_F(SilentDaemonTest, ResetEndsTheBackOff)
{
    HelperClient client(options());
    // An empty list is a request like any other: it goes to the daemon and can time out.
    EXPECT_EQ(client.sendHosts({}), HelperError::timedOut());
    client.reset();
    EXPECT_TRUE(client.isReachable());
}

// A daemon that stopped accepting: its queue of waiting connections is full, so a connect would wait.
TEST_F(SilentDaemonTest, AFullQueueCountsAgainstTheCallLimit)
{
    UnixSocket::closeDescriptor(m_listener);
    const QString path = m_home.file(QStringLiteral("full.sock"));
    m_listener = UnixSocket::listenAt(path, 0).fd;
    ASSERT_GE(m_listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.toUtf8().constData());
    std::vector<int> waiting;
    // The kernel decides how many connections a backlog of 0 admits, so the loop connects until
    // one reports EAGAIN, with 64 as its bound.
    for (int i = 0; i < 64; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ASSERT_GE(fd, 0);
        waiting.push_back(fd);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 && errno == EAGAIN)
            break;
    }
    ASSERT_EQ(errno, EAGAIN) << "the queue did not fill";

    HelperClient::Options full = options();
    full.socketPath = path;
    HelperClient client(full);
    // The call runs on its own thread so that the test can stop waiting for it. The future's
    // destructor joins that thread, so the listener has to be closed before an assertion can leave
    // the test.
    std::future<std::optional<HelperError>> answer =
        std::async(std::launch::async, [&] { return client.sendHosts({QStringLiteral("a.com")}); });
    const bool answered = answer.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    // Closing the listener wakes a connect that still waits, so the test ends either way.
    UnixSocket::closeDescriptor(m_listener);
    // Keeps TearDown from closing the same descriptor number a second time.
    m_listener = -1;
    ASSERT_TRUE(answered) << "connect waited past the call limit";
    EXPECT_EQ(answer.get(), HelperError::timedOut());
    EXPECT_FALSE(client.isReachable());
    for (int fd : waiting)
        ::close(fd);
}

TEST(HelperClientTest, WithoutInstalledFilesNothingIsTried)
{
    TempHome home;
    HelperClient client({.socketPath = home.file(QStringLiteral("none.sock")),
                         .binaryPath = home.file(QStringLiteral("missing")),
                         .unitPath = home.file(QStringLiteral("missing.service")),
                         .timeout = std::chrono::milliseconds(100),
                         .log = nullptr,
                         .expectedPeerUid = 0,
                         .clock = {}});
    EXPECT_FALSE(client.isReachable());
    EXPECT_EQ(client.sendHosts({QStringLiteral("a.com")}), HelperError::notInstalled());
    // applyHosts gives the error as its description, where sendHosts gives the HelperError itself.
    EXPECT_EQ(client.applyHosts({QStringLiteral("a.com")}), QStringLiteral("特权助手未安装"));
    EXPECT_EQ(client.reportedVersion(), std::nullopt);
}

TEST(HelperErrorTest, Descriptions)
{
    EXPECT_EQ(HelperError::refused({}).description(), QString());
    EXPECT_EQ(HelperError::unreachable({}).description(), QStringLiteral("无法连接特权助手："));
    EXPECT_EQ(HelperError::timedOut().description(), QStringLiteral("特权助手无响应"));
    // The kind takes part in the comparison, so equal texts alone do not make two errors equal.
    EXPECT_NE(HelperError::refused(QStringLiteral("x")), HelperError::unreachable(QStringLiteral("x")));
}

} // namespace
} // namespace tolvane::test
