#include "daemon_fixture.h"

#include "enforcement/fake_admin_prompt.h"
#include "enforcement/hosts_file.h"
#include "enforcement/privileged_shell.h"
#include "extension/native_messaging.h"
#include "helper_daemon.h"
#include "helperlink/helper_constants.h"
#include "helperlink/helper_protocol.h"
#include "platform/unix_socket.h"
#include "support/hosts_lines.h"
#include "support/other_user.h"
#include "support/wait.h"

#include <csignal>

#include <QJsonArray>
#include <QProcess>

namespace tolvane::test {
namespace {

using DaemonTest = DaemonFixture;

std::optional<QJsonObject> rawCall(const QString& socket, const QJsonObject& request)
{
    std::unique_ptr<UnixSocket::Stream> stream = UnixSocket::Stream::connectTo(socket);
    if (!stream)
        return std::nullopt;
    NativeMessaging::write(request, *stream);
    return NativeMessaging::readMessage(*stream);
}

// The numbers the documentation gives that no test drives at an edge.
TEST(HelperLimits, AreTheDocumentedOnes)
{
    // Shows only in the order of the daemon's own loop, which no peer can see without a hook in it.
    EXPECT_EQ(HelperDaemon::acceptsPerTurn, 16);
    // With no connection closing, its delay cannot be told from a slow turn without a clock injected.
    EXPECT_EQ(HelperDaemon::descriptorRetry, std::chrono::milliseconds(250));
}

// Each connection is answered or closed within the 5-second call limit, counted from its acceptance however
// its request is split: one that sends nothing and one that sends half a header are both closed, neither
// before the 5 s (the daemon cannot close them before it accepted them, after they connected) nor long after.
TEST_F(DaemonTest, ASilentOrUnfinishedRequestIsClosedAtTheCallLimit)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point since = Clock::now();
    std::unique_ptr<UnixSocket::Stream> silent = UnixSocket::Stream::connectTo(socketPath());
    std::unique_ptr<UnixSocket::Stream> unfinished = UnixSocket::Stream::connectTo(socketPath());
    ASSERT_TRUE(silent && unfinished);
    const char half[2] = {4, 0};
    ASSERT_TRUE(unfinished->writeAll(half, 2));
    for (UnixSocket::Stream* stream : {silent.get(), unfinished.get()}) {
        // Twice the limit: a limit that grew to that is caught, a loaded machine is waited for.
        ASSERT_TRUE(stream->setTimeout(10000));
        char bytes[256];
        qint64 got = 0;
        while ((got = stream->read(bytes, sizeof bytes)) > 0) {
        }
        EXPECT_EQ(got, 0) << "not closed within 10 s";
        EXPECT_GE(Clock::now() - since, std::chrono::milliseconds(5000)) << "closed before the 5 s were up";
    }
}

TEST_F(DaemonTest, AnswersItsVersion)
{
    HelperClient client(clientOptions());
    EXPECT_EQ(client.reportedVersion(), QStringLiteral("1"));
}

TEST_F(DaemonTest, WritesTheBlockAndRemovesItAgain)
{
    HelperClient client(clientOptions());
    ASSERT_EQ(client.sendHosts({QStringLiteral("a.com"), QStringLiteral("www.a.com")}), std::nullopt);
    EXPECT_EQ(hostsBytes(), originalHosts + test::blockLines("a.com") + test::blockLines("www.a.com"));
    ASSERT_EQ(client.sendHosts({}), std::nullopt);
    EXPECT_EQ(hostsBytes(), originalHosts);
    EXPECT_TRUE(daemonLog().contains(QStringLiteral("wrote 0 hosts entries")));
}

TEST_F(DaemonTest, ThePrivilegedShellWritesThroughTheDaemon)
{
    auto prompt = std::make_shared<FakeAdminPrompt>();
    PrivilegedShell shell(nullptr, hostsPath(), prompt, std::make_shared<HelperClient>(clientOptions()));
    shell.setDnsFlushCommand(std::nullopt);
    ASSERT_EQ(shell.applyHosts({QStringLiteral("b.org")}), std::nullopt);
    EXPECT_EQ(hostsBytes(), originalHosts + test::blockLines("b.org"));
    EXPECT_TRUE(daemonLog().contains(QStringLiteral("wrote 1 hosts entries")));
    EXPECT_EQ(prompt->promptCount(), 0);
}

// One time-out of the daemon (stopped, then going on) does not send the next writes around it (to the
// password prompt; here, the file being the test's own, straight to the file): each write asks the daemon
// first, and goes around it only when it does not answer then.
TEST_F(DaemonTest, AfterATimeOutTheNextWriteAsksTheDaemonAgain)
{
    auto prompt = std::make_shared<FakeAdminPrompt>();
    // The whole call limit: a daemon that goes on must answer within it on a loaded machine too.
    auto client = std::make_shared<HelperClient>(clientOptions());
    PrivilegedShell shell(nullptr, hostsPath(), prompt, client);
    shell.setDnsFlushCommand(std::nullopt);
    ASSERT_EQ(client->reportedVersion(), QStringLiteral("1")); // listening
    const auto written = [this] { return daemonLog().count(QStringLiteral("hosts entries")); };

    ASSERT_EQ(::kill(pid_t(daemonPid()), SIGSTOP), 0);
    EXPECT_EQ(shell.applyHosts({QStringLiteral("b.org")}), std::nullopt);
    EXPECT_EQ(hostsBytes(), originalHosts + test::blockLines("b.org"));
    EXPECT_FALSE(client->isReachable());

    ASSERT_EQ(::kill(pid_t(daemonPid()), SIGCONT), 0);
    EXPECT_EQ(shell.applyHosts({QStringLiteral("c.org")}), std::nullopt);
    EXPECT_EQ(hostsBytes(), originalHosts + test::blockLines("c.org"));
    EXPECT_EQ(written(), 1) << daemonLog().toStdString();
    EXPECT_TRUE(client->isReachable()); // its answer ended the back-off

    ASSERT_EQ(::kill(pid_t(daemonPid()), SIGSTOP), 0);
    EXPECT_EQ(shell.applyHosts({}), std::nullopt);
    EXPECT_EQ(hostsBytes(), originalHosts);
    ASSERT_EQ(::kill(pid_t(daemonPid()), SIGCONT), 0);
    EXPECT_EQ(written(), 1) << daemonLog().toStdString();
}

struct Refusal {
    const char* name;
    QStringList hosts;
    QString reply;
};

TEST_F(DaemonTest, RefusesInvalidNamesAndWritesNothing)
{
    const QString long254 =
        QString(63, u'a') + u'.' + QString(63, u'b') + u'.' + QString(63, u'c') + u'.' + QString(62, u'd');
    const std::vector<Refusal> cases{
        {"line feed",
         {QStringLiteral("ok.com"), QStringLiteral("a.com\n1.2.3.4 b.com")},
         QStringLiteral("无效的主机名：a.com\n1.2.3.4 b.com")},
        {"space", {QStringLiteral("a.com evil.com")}, QStringLiteral("无效的主机名：a.com evil.com")},
        {"hash", {QStringLiteral("a.com#x")}, QStringLiteral("无效的主机名：a.com#x")},
        {"tab", {QStringLiteral("a.com\tb.com")}, QStringLiteral("无效的主机名：a.com\tb.com")},
        {"unicode dot", {QStringLiteral("a\u3002com")}, QStringLiteral("无效的主机名：a\u3002com")},
        {"254 characters", {long254}, QStringLiteral("无效的主机名：") + long254},
        {"three",
         {QStringLiteral("A.com"), QStringLiteral("b"), QStringLiteral("ok.com"), QStringLiteral("-c.com")},
         QStringLiteral("无效的主机名：A.com、b、-c.com")},
        {"five with a duplicate",
         {QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("y_"), QStringLiteral("z."), QStringLiteral(".w")},
         QStringLiteral("无效的主机名：x、x、y_ 等 5 项")},
    };
    HelperClient client(clientOptions());
    for (const Refusal& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(client.sendHosts(row.hosts), HelperError::refused(row.reply));
        EXPECT_EQ(hostsBytes(), originalHosts);
    }
    EXPECT_EQ(long254.size(), 254);
    // Names from outside reach the log with their control characters escaped.
    EXPECT_TRUE(daemonLog().contains(QStringLiteral("refused an invalid hostname")));
    EXPECT_FALSE(daemonLog().contains(QStringLiteral("\n1.2.3.4 b.com")));
}

TEST_F(DaemonTest, RefusesRequestsOutsideTheProtocol)
{
    QJsonArray tooMany;
    for (qsizetype i = 0; i <= HelperConstants::maxHosts; ++i)
        tooMany.append(QStringLiteral("a.com"));
    // Few enough names, but more characters than the hosts file's block holds, in a frame that is not too
    // large: 132,700 of 253 characters.
    QJsonArray tooLong;
    const QString longest =
        QString(63, u'a') + u'.' + QString(63, u'b') + u'.' + QString(63, u'c') + u'.' + QString(61, u'd');
    for (qint64 characters = 0; characters <= HostsFile::maxHostCharacters; characters += longest.size())
        tooLong.append(longest);
    const std::vector<std::pair<QJsonObject, QString>> cases{
        {{{QStringLiteral("method"), QStringLiteral("runScript")}}, HelperProtocol::unknownRequestText()},
        {{}, HelperProtocol::unknownRequestText()},
        {{{QStringLiteral("method"), QStringLiteral("applyHosts")}}, HelperProtocol::invalidHostsText()},
        {{{QStringLiteral("method"), QStringLiteral("applyHosts")}, {QStringLiteral("hosts"), QStringLiteral("a.com")}},
         HelperProtocol::invalidHostsText()},
        {{{QStringLiteral("method"), QStringLiteral("applyHosts")},
          {QStringLiteral("hosts"), QJsonArray{QStringLiteral("a.com"), 7}}},
         HelperProtocol::invalidHostsText()},
        {{{QStringLiteral("method"), QStringLiteral("applyHosts")}, {QStringLiteral("hosts"), tooMany}},
         HelperProtocol::tooManyHostsText()},
        {{{QStringLiteral("method"), QStringLiteral("applyHosts")}, {QStringLiteral("hosts"), tooLong}},
         HelperProtocol::tooManyHostsText()},
    };
    for (const auto& [request, text] : cases) {
        const std::optional<QJsonObject> reply = rawCall(socketPath(), request);
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(HelperProtocol::errorOf(*reply), text);
        EXPECT_EQ(hostsBytes(), originalHosts);
    }
    // The daemon still serves after all of them.
    EXPECT_EQ(HelperClient(clientOptions()).reportedVersion(), QStringLiteral("1"));
}

TEST_F(DaemonTest, ClientRefusesADaemonOfAnotherUser)
{
    HelperClient::Options options = clientOptions();
    options.expectedPeerUid = 4242;
    HelperClient client(options);
    const std::optional<HelperError> error = client.sendHosts({QStringLiteral("a.com")});
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind, HelperError::Kind::Unreachable);
    EXPECT_EQ(error->description(), QStringLiteral("无法连接特权助手：the helper socket is not owned by root"));
    EXPECT_EQ(hostsBytes(), originalHosts);
    // No back-off after an unreachable daemon.
    EXPECT_TRUE(client.isReachable());
}

TEST_F(DaemonTest, RefusesAPeerThatIsNoAdministrator)
{
    if (const std::optional<QString> reason = whyNoOtherUser())
        GTEST_SKIP() << qPrintable(*reason);
    ReachableCopies copies;
    const QString program = copies.add(QStringLiteral(TOLVANE_HELPER_PROBE));
    ASSERT_FALSE(program.isEmpty());
    for (int attempt = 0; attempt < 2; ++attempt) {
        QProcess probe;
        QStringList arguments = asUser() << program << socketPath() << installedMarker() << QStringLiteral("a.com");
        probe.start(arguments.takeFirst(), arguments);
        ASSERT_TRUE(probe.waitForFinished(15000));
        const QString output = QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
        EXPECT_EQ(probe.exitCode(), 1) << qPrintable(output);
        EXPECT_TRUE(output.startsWith(QStringLiteral("无法连接特权助手："))) << qPrintable(output);
        EXPECT_EQ(hostsBytes(), originalHosts);
    }
    // One line for the uid; the second refusal within the minute is only counted.
    EXPECT_EQ(daemonLog().count(QStringLiteral("refused a helper connection from a non-admin process")), 1);
    EXPECT_TRUE(daemonLog().contains(QStringLiteral("uid 65534")));
}

TEST_F(DaemonTest, ManyRefusedConnectionsWriteOneLine)
{
    if (const std::optional<QString> reason = whyNoOtherUser())
        GTEST_SKIP() << qPrintable(*reason);
    ReachableCopies copies;
    const QString program = copies.add(QStringLiteral(TOLVANE_HELPER_PROBE));
    ASSERT_FALSE(program.isEmpty());
    QProcess flood;
    // Forty connections from one uid, as fast as a shell loop makes them.
    QStringList arguments =
        asUser() << QStringLiteral("/bin/sh") << QStringLiteral("-c")
                 << QStringLiteral(
                        "i=0; while [ $i -lt 40 ]; do \"$1\" \"$2\" \"$3\" a.com >/dev/null; i=$((i+1)); done")
                 << QStringLiteral("sh") << program << socketPath() << installedMarker();
    flood.start(arguments.takeFirst(), arguments);
    ASSERT_TRUE(flood.waitForFinished(120000));
    EXPECT_EQ(daemonLog().count(QStringLiteral("refused a helper connection from a non-admin process")), 1);
    // The daemon still serves its administrators.
    EXPECT_EQ(HelperClient(clientOptions()).reportedVersion(), QStringLiteral("1"));
}

// An administrator's connections count against the cap as anyone's: sixteen held open leave no room for a
// seventeenth, which is closed unanswered, until one of them closes.
TEST_F(DaemonTest, OneUidHoldsAtMostSixteenConnections)
{
    const QJsonObject version{{QStringLiteral("method"), QStringLiteral("version")}};
    // The connection by which the fixture saw the daemon listen is gone once a later one has been answered.
    ASSERT_TRUE(rawCall(socketPath(), version));
    std::vector<std::unique_ptr<UnixSocket::Stream>> held;
    for (int i = 0; i < 16; ++i) {
        held.push_back(UnixSocket::Stream::connectTo(socketPath()));
        ASSERT_TRUE(held.back());
    }
    // Connections are taken in their order: by this answer all sixteen were.
    EXPECT_EQ(rawCall(socketPath(), version), std::nullopt) << "a seventeenth connection was served";
    for (const auto& stream : held) {
        char byte = 0;
        EXPECT_EQ(UnixSocket::receive(stream->fd(), &byte, 1).status, UnixSocket::IoStatus::WouldBlock);
    }
    held.pop_back();
    // The daemon learns of the close at its next turn.
    EXPECT_TRUE(waitUntil([&] { return rawCall(socketPath(), version).has_value(); }, 3000));
}

// A group whose record is larger than the lookup reads (a megabyte of members): the caller's groups can
// be listed, but this one cannot be named, so the lookup is cut short. It comes last, as a search for any
// group not found before it fails there too.
QByteArray accountsGroup()
{
    QByteArray members;
    for (int i = 0; members.size() < (3 << 19); ++i)
        members += "crowd-member-" + QByteArray::number(i) + ',';
    return "root:x:0:\nsudo:x:27:admin-in-crowd,in-sudo\nwheel:x:10:in-wheel\nadmin:x:115:in-admin\n"
           "adm:x:4:in-adm\nsudoers:x:4600:in-sudoers\nin-crowd:x:4403:\nadmin-in-crowd:x:4404:\n"
           "in-primary-admin:x:4405:\nin-sudo:x:4410:\nin-wheel:x:4411:\nin-admin:x:4412:\nin-adm:x:4413:\n"
           "in-sudoers:x:4414:\ncrowd:x:4500:" +
           members + "in-crowd,admin-in-crowd\n";
}

class OwnAccountsDaemonTest : public DaemonFixture {
protected:
    void SetUp() override
    {
        if (const std::optional<QString> reason = whyNoOtherUser())
            GTEST_SKIP() << qPrintable(*reason);
        m_probe = m_copies.add(QStringLiteral(TOLVANE_HELPER_PROBE));
        ASSERT_FALSE(m_probe.isEmpty());
        setAccounts("root:x:0:0:root:/root:/bin/sh\n"
                    "in-crowd:x:4403:4403::/nonexistent:/usr/sbin/nologin\n"
                    "admin-in-crowd:x:4404:4404::/nonexistent:/usr/sbin/nologin\n"
                    "in-primary-admin:x:4405:115::/nonexistent:/usr/sbin/nologin\n"
                    "in-sudo:x:4410:4410::/nonexistent:/usr/sbin/nologin\n"
                    "in-wheel:x:4411:4411::/nonexistent:/usr/sbin/nologin\n"
                    "in-admin:x:4412:4412::/nonexistent:/usr/sbin/nologin\n"
                    "in-adm:x:4413:4413::/nonexistent:/usr/sbin/nologin\n"
                    "in-sudoers:x:4414:4414::/nonexistent:/usr/sbin/nologin\n",
                    accountsGroup());
        DaemonFixture::SetUp();
    }

    // What the probe printed after asking, as `uid`, for the hosts.
    QString callAs(uid_t uid, const QStringList& hosts) { return probeAs(uid, QStringList{installedMarker()} + hosts); }

    // What the probe printed, run as `uid` on the daemon's socket with these arguments.
    QString probeAs(uid_t uid, const QStringList& probeArguments)
    {
        QProcess probe;
        QStringList arguments = asUser(uid) << m_probe << socketPath() << probeArguments;
        probe.start(arguments.takeFirst(), arguments);
        if (!probe.waitForFinished(15000))
            return QStringLiteral("(the probe did not finish)");
        return QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
    }

    ReachableCopies m_copies;
    QString m_probe;
};

// Members of each administrator group are served, by the daemon's own account databases (the caller runs
// in no group at all: what counts is what the databases say); members of groups of similar names are not.
TEST_F(OwnAccountsDaemonTest, EachAdministratorGroupAdmitsItsMembersAndNoOtherGroupDoes)
{
    struct Caller {
        const char* name;
        uid_t uid;
        bool served;
    };
    const std::vector<Caller> callers{
        {"a member of sudo", 4410, true},  {"a member of wheel", 4411, true},
        {"a member of admin", 4412, true}, {"admin as the primary group", 4405, true},
        {"a member of adm", 4413, false},  {"a member of sudoers", 4414, false},
    };
    for (const Caller& caller : callers) {
        SCOPED_TRACE(caller.name);
        const QString host = QStringLiteral("u%1.example.com").arg(caller.uid);
        const QString answer = callAs(caller.uid, {host});
        if (caller.served) {
            EXPECT_EQ(answer, QStringLiteral("ok"));
            EXPECT_TRUE(hostsBytes().contains(test::blockLines(host)));
        } else {
            EXPECT_TRUE(answer.startsWith(QStringLiteral("无法连接特权助手："))) << qPrintable(answer);
            EXPECT_FALSE(hostsBytes().contains(host.toUtf8()));
        }
    }
}

// A group that could not be named may be the one that admits the caller: such a caller is neither served
// nor refused, and asks again later. A group found admits whatever else could not be read.
TEST_F(OwnAccountsDaemonTest, ACallerWhoseGroupsCannotAllBeReadIsAnsweredBusy)
{
    const QString busy = QStringLiteral("busy: the caller's account could not be looked up");
    // Twice: the first answer is not remembered as a refusal.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_EQ(callAs(4403, {QStringLiteral("a.com")}), busy);
        EXPECT_EQ(hostsBytes(), originalHosts);
    }
    // A request over an ordinary frame is answered at its first bytes, before the daemon takes it in; a
    // client still writing a long list may see only the close.
    EXPECT_EQ(probeAs(4403, {QStringLiteral("--announce"), QString::number(2 * 1024 * 1024)}), busy);
    const QStringList many(32000, QStringLiteral("a-name-long-enough-for-this.example.com"));
    const QString answer = callAs(4403, many);
    EXPECT_TRUE(answer == busy || answer.startsWith(QStringLiteral("无法连接特权助手："))) << qPrintable(answer);
    EXPECT_EQ(hostsBytes(), originalHosts);
    EXPECT_FALSE(daemonLog().contains(QStringLiteral("refused a helper connection")));
    EXPECT_TRUE(daemonLog().contains(QStringLiteral("could not look up the account of a helper caller")));

    EXPECT_EQ(callAs(4404, {QStringLiteral("b.com")}), QStringLiteral("ok"));
    EXPECT_EQ(hostsBytes(), originalHosts + test::blockLines("b.com"));
}

TEST_F(DaemonTest, ASlowPeerHoldsNobodyUp)
{
    // An administrator's client that sends two bytes of its header and then nothing.
    std::unique_ptr<UnixSocket::Stream> slow = UnixSocket::Stream::connectTo(socketPath());
    ASSERT_TRUE(slow);
    ASSERT_TRUE(slow->writeAll("\x10\x00", 2));

    HelperClient::Options options = clientOptions();
    options.timeout = std::chrono::milliseconds(60000);
    EXPECT_EQ(HelperClient(options).reportedVersion(), QStringLiteral("1"));
    // It was served while the slow connection was still open, not after the daemon gave up on it.
    char byte = 0;
    EXPECT_EQ(UnixSocket::receive(slow->fd(), &byte, 1).status, UnixSocket::IoStatus::WouldBlock);

    // The slow request's time runs out as a whole: the daemon closes the connection unanswered.
    ASSERT_TRUE(slow->setTimeout(30000));
    EXPECT_EQ(slow->read(&byte, 1), 0);
}

} // namespace
} // namespace tolvane::test
