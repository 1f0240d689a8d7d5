#include "daemon_fixture.h"

#include "extension/native_messaging.h"
#include "helperlink/helper_constants.h"
#include "helperlink/helper_protocol.h"
#include "platform/unix_socket.h"
#include "support/child_signal.h"
#include "support/hosts_lines.h"
#include "support/other_user.h"
#include "support/proc_stat.h"
#include "support/sanitized_build.h"
#include "support/wait.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <iostream>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QThread>

namespace tolvane::test {
namespace {

using Clock = std::chrono::steady_clock;

// A uid without an account: the peer check refuses it, after reading the whole user database.
constexpr int strangerUid = 4242;

// Runs a program as a user of no group.
void startAs(QProcess& process, int uid, const QString& program, const QStringList& arguments)
{
    QStringList command = asUser(uid_t(uid)) << program << arguments;
    process.start(command.takeFirst(), command);
}

// CPU time the process has used so far, user and system together.
std::chrono::milliseconds cpuTime(qint64 pid)
{
    // utime and stime are the 12th and 13th fields after the name.
    const QByteArrayList fields = procStatFields(pid);
    const long ticks = ::sysconf(_SC_CLK_TCK);
    return std::chrono::milliseconds((fields.value(11).toLongLong() + fields.value(12).toLongLong()) * 1000 / ticks);
}

// Connects without waiting for room in the daemon's queue; -1 when there is none.
int connectWithoutWaiting(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    std::copy(bytes.begin(), bytes.end(), address.sun_path);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

using DaemonLoadTest = DaemonFixture;

struct FloodShape {
    const char* name;
    const char* shape;
    int threads;
};

TEST_F(DaemonLoadTest, AnAdministratorIsAnsweredWithinTheLimitBesideARefusedUsersFlood)
{
    if (const std::optional<QString> reason = whyNoOtherUser())
        GTEST_SKIP() << qPrintable(*reason);
    ReachableCopies copies;
    const QString floodProgram = copies.add(QStringLiteral(TOLVANE_HELPER_FLOOD));
    ASSERT_FALSE(floodProgram.isEmpty());
    const std::vector<FloodShape> shapes{
        {"connect and close at once", "close", 8},
        {"connect and wait to be closed", "hold", 8},
        {"connect and ask the version", "request", 8},
        {"keep the queue full", "queue", 4},
    };
    for (const FloodShape& row : shapes) {
        SCOPED_TRACE(row.name);
        QProcess flood;
        startAs(flood, strangerUid, floodProgram,
                {socketPath(), QString::fromUtf8(row.shape), QString::number(row.threads)});
        // It says so once each of its threads has had a connection taken.
        ASSERT_TRUE(flood.waitForReadyRead(10000));

        // An administrator's connection that never sends: the daemon must end it in time all the same.
        std::unique_ptr<UnixSocket::Stream> silent =
            UnixSocket::Stream::connectTo(socketPath(), HelperConstants::callTimeout);
        ASSERT_TRUE(silent);
        const Clock::time_point silentSince = Clock::now();

        Clock::duration worst{};
        for (int call = 0; call < 10; ++call) {
            const Clock::time_point start = Clock::now();
            // A new client each time: one that timed out would refuse the next calls for 30 seconds.
            EXPECT_EQ(HelperClient(clientOptions()).reportedVersion(), QStringLiteral("1")) << "call " << call;
            worst = std::max(worst, Clock::now() - start);
        }
        const QString host = QStringLiteral("flood-%1.example.com").arg(row.shape);
        const Clock::time_point start = Clock::now();
        EXPECT_EQ(HelperClient(clientOptions()).sendHosts({host}), std::nullopt);
        worst = std::max(worst, Clock::now() - start);
        EXPECT_EQ(hostsBytes(), originalHosts + test::blockLines(host));

        ASSERT_TRUE(silent->setTimeout(int(2 * HelperConstants::callTimeout.count())));
        char byte = 0;
        EXPECT_EQ(silent->read(&byte, 1), 0) << "the silent connection was not closed";
        const auto silentFor = Clock::now() - silentSince;

        flood.kill();
        flood.waitForFinished();
        std::cout << "[ figures  ] " << row.name << ": worst administrator call "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(worst).count()
                  << " ms, silent connection closed after "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(silentFor).count() << " ms\n";
    }
    // However many refusals, one line for the uid within the minute.
    EXPECT_EQ(daemonLog().count(QStringLiteral("refused a helper connection from a non-admin process")), 1);
}

TEST_F(DaemonLoadTest, ARequestWhoseClientHasGoneIsNotCarriedOut)
{
    ASSERT_TRUE(stopChild(daemonPid()));
    {
        // Sent while the daemon could not run, then given up.
        std::unique_ptr<UnixSocket::Stream> gone = UnixSocket::Stream::connectTo(socketPath());
        ASSERT_TRUE(gone);
        NativeMessaging::write(HelperProtocol::applyHostsRequest({QStringLiteral("gone.example.com")}), *gone);
    }
    ASSERT_TRUE(signalChild(daemonPid(), SIGCONT));
    // Connections are taken in their order, so this answer comes after the daemon took the first.
    EXPECT_EQ(HelperClient(clientOptions()).reportedVersion(), QStringLiteral("1"));
    EXPECT_TRUE(waitUntil(
        [&] { return daemonLog().contains(QStringLiteral("dropped a helper request whose client has gone")); }, 5000));
    EXPECT_EQ(hostsBytes(), originalHosts);
}

TEST_F(DaemonLoadTest, ARequestThatWaitedPastItsLimitIsNotCarriedOut)
{
    std::unique_ptr<UnixSocket::Stream> late = UnixSocket::Stream::connectTo(socketPath());
    ASSERT_TRUE(late);
    EXPECT_EQ(HelperClient(clientOptions()).reportedVersion(), QStringLiteral("1"));
    // The daemon has taken the connection; it cannot run again until the connection's time is over.
    ASSERT_TRUE(stopChild(daemonPid()));
    NativeMessaging::write(HelperProtocol::applyHostsRequest({QStringLiteral("late.example.com")}), *late);
    QThread::msleep(HelperConstants::callTimeout.count() + 500);
    ASSERT_TRUE(signalChild(daemonPid(), SIGCONT));
    ASSERT_TRUE(late->setTimeout(10000));
    char byte = 0;
    EXPECT_EQ(late->read(&byte, 1), 0) << "the late request was answered";
    EXPECT_EQ(HelperClient(clientOptions()).reportedVersion(), QStringLiteral("1"));
    EXPECT_EQ(hostsBytes(), originalHosts);
}

// A request of exactly the limit is read whole and carried out: the limit is what it takes, not one byte less.
TEST_F(DaemonLoadTest, AFrameOfTheLimitIsReadWholeAndCarriedOut)
{
    std::unique_ptr<UnixSocket::Stream> stream = UnixSocket::Stream::connectTo(socketPath());
    ASSERT_TRUE(stream);
    QByteArray payload =
        QJsonDocument(HelperProtocol::applyHostsRequest({QStringLiteral("a.com")})).toJson(QJsonDocument::Compact);
    // JSON allows white space after the value: the request fills the frame to its last byte.
    payload += QByteArray(qsizetype(HelperConstants::maxRequestBytes) - payload.size(), ' ');
    QByteArray frame(4, '\0');
    const quint32 declared = quint32(payload.size());
    ASSERT_EQ(declared, HelperConstants::maxRequestBytes);
    std::memcpy(frame.data(), &declared, 4);
    ASSERT_TRUE(stream->writeAll(frame.constData(), frame.size()));
    ASSERT_TRUE(stream->writeAll(payload.constData(), payload.size()));
    const std::optional<QJsonObject> reply = NativeMessaging::readMessage(*stream);
    ASSERT_TRUE(reply);
    EXPECT_EQ(HelperProtocol::errorOf(*reply), std::nullopt);
    EXPECT_EQ(hostsBytes(), originalHosts + test::blockLines("a.com"));
}

TEST_F(DaemonLoadTest, AFrameOverTheLimitIsAnsweredTooManyHosts)
{
    std::unique_ptr<UnixSocket::Stream> stream = UnixSocket::Stream::connectTo(socketPath());
    ASSERT_TRUE(stream);
    QByteArray frame(4, '\0');
    const quint32 declared = HelperConstants::maxRequestBytes + 1;
    std::memcpy(frame.data(), &declared, 4);
    frame += QByteArray(65536, ' ');
    ASSERT_TRUE(stream->writeAll(frame.constData(), frame.size()));
    const std::optional<QJsonObject> reply = NativeMessaging::readMessage(*stream);
    ASSERT_TRUE(reply);
    EXPECT_EQ(HelperProtocol::errorOf(*reply), HelperProtocol::tooManyHostsText());
    EXPECT_EQ(hostsBytes(), originalHosts);

    // A list that the client itself knows to be too large never reaches the daemon.
    const QStringList longest(int(HelperConstants::maxRequestBytes / 250), QString(250, u'a') + QStringLiteral(".b"));
    EXPECT_EQ(HelperClient(clientOptions()).sendHosts(longest), HelperError::refused(QStringLiteral("too many hosts")));
}

TEST_F(DaemonLoadTest, ALatin1CommentOfTheUserIsKept)
{
    QFile file(hostsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray user = "127.0.0.1 localhost\n# caf\xe9\n";
    file.write(user);
    file.close();
    HelperClient client(clientOptions());
    ASSERT_EQ(client.sendHosts({QStringLiteral("a.com")}), std::nullopt);
    EXPECT_EQ(hostsBytes(), user + test::blockLines("a.com"));
    ASSERT_EQ(client.sendHosts({}), std::nullopt);
    EXPECT_EQ(hostsBytes(), user);
}

class CrowdedDaemonTest : public DaemonFixture {
protected:
    void SetUp() override
    {
        // Room for a few connections beside what the daemon holds itself.
        setDescriptorLimit(limit);
        DaemonFixture::SetUp();
    }

    void TearDown() override
    {
        for (int fd : m_held)
            ::close(fd);
        DaemonFixture::TearDown();
    }

    // Connects more callers than the daemon's descriptors allow, and holds them, until it says it has run out.
    void useUpItsDescriptors()
    {
        for (int i = 0; i < 60; ++i) {
            if (const int fd = connectWithoutWaiting(socketPath()); fd >= 0)
                m_held.push_back(fd);
        }
        ASSERT_TRUE(waitUntil(
            [&] { return daemonLog().contains(QStringLiteral("the helper cannot take connections for now")); }, 5000))
            << "the daemon's descriptors were not used up by " << m_held.size() << " connections";
    }

    // Lets go of the callers held, and asks the daemon something.
    std::optional<QString> versionOnceLetGo()
    {
        for (int fd : m_held)
            ::close(fd);
        m_held.clear();
        return HelperClient(clientOptions()).reportedVersion();
    }

    static constexpr int limit = 24;

private:
    std::vector<int> m_held;
};

TEST_F(CrowdedDaemonTest, OutOfDescriptorsItWaitsInsteadOfSpinning)
{
    // It takes what it can and meets the limit.
    ASSERT_NO_FATAL_FAILURE(useUpItsDescriptors());
    const std::chrono::milliseconds before = cpuTime(daemonPid());
    QThread::msleep(2000);
    const std::chrono::milliseconds used = cpuTime(daemonPid()) - before;
    std::cout << "[ figures  ] out of descriptors: " << used.count() << " ms of CPU in 2 s\n";
    // A loop that spins takes the whole of the two seconds, or much of it on a loaded machine.
    EXPECT_LT(used.count(), 400);
    // With its reserve given up, it still answers a connection it had taken before the limit.
    EXPECT_EQ(versionOnceLetGo(), QStringLiteral("1"));
}

// Two administrators of the daemon's own account databases: it reads their groups at each connection.
constexpr int firstAdminUid = 4401;
constexpr int secondAdminUid = 4402;

// The descriptors the process has open below `limit`, which are what the limit counts.
int openDescriptors(qint64 pid, int limit)
{
    const QStringList entries =
        QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    return int(
        std::count_if(entries.begin(), entries.end(), [limit](const QString& fd) { return fd.toInt() < limit; }));
}

// The same once it has held still for a moment: a connection that closes, or a line being logged, moves it.
int settledDescriptors(qint64 pid, int limit)
{
    int last = -1;
    for (int read = 0, same = 0; read < 100 && same < 3; ++read) {
        const int now = openDescriptors(pid, limit);
        same = now == last ? same + 1 : 0;
        last = now;
        QThread::msleep(20);
    }
    return last;
}

// Out of descriptors, the daemon gives up the 8 it keeps in reserve, for the requests in hand to log and
// write with, and takes no connection into them: while its callers hold their connections open, it holds
// all but 8 of what its limit allows.
TEST_F(CrowdedDaemonTest, OutOfDescriptorsItLeavesItsReserveOf8Free)
{
    ASSERT_NO_FATAL_FAILURE(useUpItsDescriptors());
    EXPECT_EQ(settledDescriptors(daemonPid(), limit), limit - 8);
    EXPECT_EQ(versionOnceLetGo(), QStringLiteral("1"));
}

class ShortOfDescriptorsTest : public DaemonFixture {
protected:
    static constexpr int limit = 24;

    void SetUp() override
    {
        if (sanitizedBuild())
            GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own, and this test leaves the daemon "
                            "none";
        if (const std::optional<QString> reason = whyNoOtherUser())
            GTEST_SKIP() << qPrintable(*reason);
        m_flood = m_copies.add(QStringLiteral(TOLVANE_HELPER_FLOOD));
        m_probe = m_copies.add(QStringLiteral(TOLVANE_HELPER_PROBE));
        ASSERT_FALSE(m_flood.isEmpty() || m_probe.isEmpty());
        setDescriptorLimit(limit);
        setAccounts("root:x:0:0:root:/root:/bin/sh\n"
                    "first-admin:x:4401:4401::/nonexistent:/usr/sbin/nologin\n"
                    "second-admin:x:4402:4402::/nonexistent:/usr/sbin/nologin\n",
                    "root:x:0:\nsudo:x:27:first-admin,second-admin\nfirst-admin:x:4401:\nsecond-admin:x:4402:\n");
        DaemonFixture::SetUp();
    }

    // Copies of the two clients where their users may run them.
    ReachableCopies m_copies;
    QString m_flood;
    QString m_probe;
};

// The account lookup opens the user and group files. Out of descriptors, the system's lookup reported no
// account, and the daemon refused the administrator as a non-administrator and kept the refusal: an
// administrator holding all connections but one had every call of another administrator refused.
TEST_F(ShortOfDescriptorsTest, AnAdministratorIsServedWhileAnotherHoldsAllButOneDescriptor)
{
    // The connection by which the fixture saw the daemon listen may still be open.
    const int spare = limit - settledDescriptors(daemonPid(), limit);
    ASSERT_GT(spare, 1);
    QProcess holder;
    startAs(holder, firstAdminUid, m_flood, {socketPath(), QStringLiteral("hold"), QString::number(spare - 1)});
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    // Each connection is held until the daemon closes it at its time limit, 5 seconds on.
    ASSERT_TRUE(waitUntil([&] { return openDescriptors(daemonPid(), limit) == limit - 1; }, 3000))
        << openDescriptors(daemonPid(), limit) << " descriptors open";

    // Each call's connection takes the daemon's last descriptor.
    Clock::duration worst{};
    for (int call = 0; call < 10; ++call) {
        QProcess probe;
        const QString host = QStringLiteral("call-%1.example.com").arg(call);
        const Clock::time_point start = Clock::now();
        startAs(probe, secondAdminUid, m_probe, {socketPath(), installedMarker(), host});
        ASSERT_TRUE(probe.waitForFinished(10000));
        worst = std::max(worst, Clock::now() - start);
        EXPECT_EQ(QString::fromUtf8(probe.readAllStandardOutput()).trimmed(), QStringLiteral("ok")) << "call " << call;
    }
    std::cout << "[ figures  ] an administrator beside one holding all but one descriptor: worst call (a new "
                 "process each) "
              << std::chrono::duration_cast<std::chrono::milliseconds>(worst).count() << " ms\n";
    EXPECT_EQ(hostsBytes(), originalHosts + test::blockLines("call-9.example.com"));
    EXPECT_FALSE(daemonLog().contains(QStringLiteral("refused a helper connection")));
    holder.kill();
    holder.waitForFinished();
}

// What lies beside the hosts file when the daemon starts, and whether the daemon removes it.
struct Beside {
    enum Kind { File, Link, Folder, Pipe };
    const char* name;
    Kind kind;
    uid_t owner;
    bool removed;
};

const std::vector<Beside>& besideTheHostsFile()
{
    static const std::vector<Beside> rows{
        // Left by a write of the daemon or of the application's prompt, killed midway.
        {".hosts.tolvane-abc123", Beside::File, 0, true},
        {".hosts.tolvane-Zx90Qa", Beside::File, 0, true},
        // An administrator's own files, and what an earlier build's writes left: nothing tells them apart.
        {".hosts.backup", Beside::File, 0, false},
        {".hosts.bak", Beside::File, 0, false},
        {".hosts.old", Beside::File, 0, false},
        {".hosts.orig1", Beside::File, 0, false},
        {".hosts.abc123", Beside::File, 0, false},
        {"hosts.tolvane-abc123", Beside::File, 0, false},
        {".hosts.tolvane-", Beside::File, 0, false},
        {".hosts.tolvane-abc12", Beside::File, 0, false},
        {".hosts.tolvane-abc1234", Beside::File, 0, false},
        {".hosts.tolvane-abc-12", Beside::File, 0, false},
        {".hosts.tolvane-abc123.bak", Beside::File, 0, false},
        {".hosts.TOLVANE-abc123", Beside::File, 0, false},
        {".other.tolvane-abc123", Beside::File, 0, false},
        // Of this program's name, but not a regular file of root's.
        {".hosts.tolvane-nobody", Beside::File, 65534, false},
        {".hosts.tolvane-link12", Beside::Link, 0, false},
        {".hosts.tolvane-folder", Beside::Folder, 0, false},
        {".hosts.tolvane-fifo12", Beside::Pipe, 0, false},
    };
    return rows;
}

class LeftoverDaemonTest : public DaemonFixture {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "only root can leave a file of another user's";
        for (const Beside& row : besideTheHostsFile()) {
            const QByteArray path = QFile::encodeName(folder(row.name));
            switch (row.kind) {
            case Beside::File: {
                QFile file(folder(row.name));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write("127.0.0.1 half a write\n");
                break;
            }
            case Beside::Link:
                // To the hosts file itself, which must not go either.
                ASSERT_TRUE(QFile::link(hostsPath(), folder(row.name)));
                break;
            case Beside::Folder:
                ASSERT_TRUE(QDir().mkdir(folder(row.name)));
                break;
            case Beside::Pipe:
                ASSERT_EQ(::mkfifo(path.constData(), 0600), 0);
                break;
            }
            if (row.owner != 0) {
                ASSERT_EQ(::lchown(path.constData(), row.owner, row.owner), 0);
            }
        }
        DaemonFixture::SetUp();
    }
    QString folder(const char* name) const { return QFileInfo(hostsPath()).absolutePath() + u'/' + name; }
};

TEST_F(LeftoverDaemonTest, OnlyTheTemporaryFilesOfItsOwnNameAreRemovedAtStart)
{
    int removed = 0;
    for (const Beside& row : besideTheHostsFile()) {
        struct stat status {};
        const bool present = ::lstat(QFile::encodeName(folder(row.name)).constData(), &status) == 0;
        EXPECT_EQ(present, !row.removed) << row.name;
        removed += row.removed ? 1 : 0;
    }
    EXPECT_EQ(hostsBytes(), originalHosts);
    EXPECT_EQ(daemonLog().count(QStringLiteral("removed a temporary file left by an interrupted write")), removed);
}

} // namespace
} // namespace tolvane::test
