// Copies of the real application started together on one data folder: one runs, whatever the session
// buses, and the others leave before they read or write anything of it.
#include "app_test_support.h"
#include "extension/test_socket.h"
#include "model/state_file.h"
#include "stats/stats_log.h"
#include "support/child_signal.h"
#include "support/private_bus.h"
#include "support/process_wait.h"
#include "support/test_files.h"

#include <csignal>
#include <memory>
#include <thread>
#include <vector>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>

using namespace tolvane;

namespace {

using test::waitForProcess;

// The folders of one user, with a session running and blocking a.example.
class UserFolders {
public:
    UserFolders()
    {
        test::makeAppFolders(m_dir.path(), "127.0.0.1 localhost\n");
        // A session runs, so a page the extension reports blocked is counted.
        StateFile::write(file("data/Tolvane/state.json"),
                         test::runningSession({WebsiteRule::create(QStringLiteral("a.example"), RuleType::Domain)}));
    }

    // With a bus address, that session bus; without one, none.
    QProcessEnvironment environment(const QString& bus = {}) const
    {
        QProcessEnvironment env = test::appEnvironment(m_dir.path());
        if (!bus.isEmpty())
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus);
        return env;
    }

    QString file(const char* relative) const { return m_dir.filePath(QString::fromLatin1(relative)); }
    QString socketPath() const { return file("tmp/tolvane-blocker.sock"); }
    QString lockPath() const { return file("data/Tolvane/tolvane.lock"); }

private:
    QTemporaryDir m_dir;
};

class Copy {
public:
    // `inChild` runs in the new process just before the application's executable replaces it.
    explicit Copy(const QProcessEnvironment& environment, std::function<void()> inChild = {})
    {
        m_process.setProcessEnvironment(environment);
        if (inChild)
            m_process.setChildProcessModifier(std::move(inChild));
        // Read without an event loop: the output goes to a file.
        EXPECT_TRUE(m_errors.open());
        m_process.setStandardErrorFile(m_errors.fileName());
        m_process.start(QStringLiteral(TOLVANE_APP), {});
    }
    ~Copy()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    Copy(const Copy&) = delete;
    Copy& operator=(const Copy&) = delete;

    bool running() { return !m_process.waitForFinished(0) && m_process.state() != QProcess::NotRunning; }
    // The exit code of a normal exit, -1 for a signal, -2 while it runs.
    int exitCode()
    {
        if (running())
            return -2;
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    int terminate()
    {
        test::signalChild(m_process, SIGTERM);
        return m_process.waitForFinished(10000) ? exitCode() : -2;
    }
    QString errorOutput() const { return QString::fromUtf8(test::readBytes(m_errors.fileName())); }
    qint64 pid() const { return m_process.processId(); }

private:
    QTemporaryFile m_errors;
    QProcess m_process;
};

// Starts the copies one right after the other and waits until all but one have left.
std::vector<std::unique_ptr<Copy>> startTogether(const std::vector<QProcessEnvironment>& environments,
                                                 const std::function<void()>& inChild = {})
{
    std::vector<std::unique_ptr<Copy>> copies;
    for (const QProcessEnvironment& environment : environments)
        copies.push_back(std::make_unique<Copy>(environment, inChild));
    const auto runningCount = [&] {
        return std::count_if(copies.begin(), copies.end(), [](const auto& copy) { return copy->running(); });
    };
    EXPECT_TRUE(waitForProcess([&] { return runningCount() <= 1; }, 30000)) << runningCount() << " copies run";
    return copies;
}

Copy* theRunningOne(const std::vector<std::unique_ptr<Copy>>& copies)
{
    for (const auto& copy : copies) {
        if (copy->running())
            return copy.get();
    }
    return nullptr;
}

// Every copy but the one running found it answering on its socket and left.
void expectTheOthersFoundIt(const std::vector<std::unique_ptr<Copy>>& copies, const Copy* running)
{
    for (const auto& copy : copies) {
        if (copy.get() == running)
            continue;
        EXPECT_EQ(copy->exitCode(), 1);
        EXPECT_TRUE(copy->errorOutput().contains(QStringLiteral("already running")))
            << copy->errorOutput().toStdString();
    }
}

// In a copy just before it execs: started by root, it is bound by the modes of files and folders as any
// other user is; 126 when that cannot be done.
void boundByModes()
{
    if (::geteuid() == 0 && (::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) != 0 ||
                             ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) != 0))
        ::_exit(126);
}

// What the one that runs counted is still there after it quits: no other copy wrote over it.
void blockAndQuit(const UserFolders& user, Copy& running)
{
    test::TestSocket socket(user.socketPath());
    ASSERT_TRUE(socket.connected());
    ASSERT_TRUE(socket.send(QJsonObject{{"type", "blocked"}, {"host", "a.example"}, {"url", "https://a.example/"}}));
    ASSERT_TRUE(socket.readMessage());
    EXPECT_EQ(running.terminate(), 0);
    EXPECT_EQ(StatsLog::fromJson(test::readBytes(user.file("data/Tolvane/stats.json"))).allTotals().blocked, 1);
}

} // namespace

TEST(AppCopies, FourStartedTogetherWithoutABusLeaveOneRunning)
{
    UserFolders user;
    ASSERT_FALSE(HasFatalFailure()) << "the user's folders could not be made";
    const auto copies = startTogether(std::vector<QProcessEnvironment>(4, user.environment()));
    Copy* running = theRunningOne(copies);
    ASSERT_TRUE(running);
    expectTheOthersFoundIt(copies, running);
    ASSERT_TRUE(waitForProcess([&] { return QFile::exists(user.socketPath()); }));
    ASSERT_NO_FATAL_FAILURE(blockAndQuit(user, *running));
}

// One user logged in twice, each login with a session bus of its own: the copy on the running one's bus
// shows its window, the copies on the other bus find its socket.
TEST(AppCopies, CopiesOnTwoSessionBusesLeaveOneRunning)
{
    test::PrivateBus first;
    test::PrivateBus second;
    if (first.address().isEmpty() || second.address().isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed";
    UserFolders user;
    ASSERT_FALSE(HasFatalFailure()) << "the user's folders could not be made";
    const std::vector<QProcessEnvironment> environments{
        user.environment(first.address()), user.environment(second.address()), user.environment(first.address()),
        user.environment(second.address())};
    const auto copies = startTogether(environments);
    Copy* running = theRunningOne(copies);
    ASSERT_TRUE(running);
    const std::size_t runningIndex = std::size_t(
        std::find_if(copies.begin(), copies.end(), [&](const auto& copy) { return copy.get() == running; }) -
        copies.begin());
    for (std::size_t i = 0; i < copies.size(); ++i) {
        if (i == runningIndex)
            continue;
        const bool sameBus = i % 2 == runningIndex % 2;
        EXPECT_EQ(copies[i]->exitCode(), sameBus ? 0 : 1) << "copy " << i;
        if (!sameBus) {
            EXPECT_TRUE(copies[i]->errorOutput().contains(QStringLiteral("already running"))) << "copy " << i;
        }
    }
    ASSERT_TRUE(waitForProcess([&] { return QFile::exists(user.socketPath()); }));
    ASSERT_NO_FATAL_FAILURE(blockAndQuit(user, *running));
}

// A folder, a link, a pipe or a file that cannot be opened, put where the lock belongs, or a read-only
// folder where it cannot be made, keeps no copy from starting; the copy says it runs without the lock and why, and what
// is there stays as it was: the link's target is not created, a pipe opened only for reading holds nothing up.
TEST(AppCopies, WhatIsPutInThePlaceOfTheLockIsSaidAndTheApplicationStarts)
{
    struct Case {
        const char* name;
        std::function<void(const UserFolders&)> put;
        const char* detail;
    };
    const auto withMode = [](const QString& path, mode_t mode) {
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    };
    const std::vector<Case> cases{
        {"a folder", [](const UserFolders& user) { ASSERT_TRUE(QDir().mkpath(user.lockPath())); }, "it is a folder"},
        {"a link", [](const UserFolders& user) { ASSERT_TRUE(QFile::link(user.file("elsewhere"), user.lockPath())); },
         "it is a symbolic link"},
        {"a pipe of mode 0400",
         [&](const UserFolders& user) {
             ASSERT_EQ(::mkfifo(QFile::encodeName(user.lockPath()).constData(), 0600), 0);
             withMode(user.lockPath(), 0400);
         },
         "it is not a regular file"},
        {"a file of mode 0000",
         [&](const UserFolders& user) {
             test::writeBytes(user.lockPath(), {});
             withMode(user.lockPath(), 0);
         },
         "it cannot be opened: "},
        {"nothing, in a folder of mode 0500",
         [&](const UserFolders& user) { withMode(user.file("data/Tolvane"), 0500); }, "it cannot be opened: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserFolders user;
        ASSERT_FALSE(HasFatalFailure()) << "the user's folders could not be made";
        ASSERT_NO_FATAL_FAILURE(c.put(user));
        const QFileInfo before(user.lockPath());
        const QFile::Permissions mode = QFile::permissions(user.lockPath());
        Copy copy(user.environment(), boundByModes);
        ASSERT_TRUE(waitForProcess([&] { return QFile::exists(user.socketPath()) || !copy.running(); }, 20000));
        if (copy.exitCode() == 126)
            GTEST_SKIP() << "a copy started by root cannot be bound by file modes here";
        ASSERT_TRUE(copy.running()) << copy.errorOutput().toStdString();
        EXPECT_TRUE(copy.errorOutput().contains(QStringLiteral("going on without it")));
        EXPECT_TRUE(copy.errorOutput().contains(QString::fromLatin1(c.detail))) << copy.errorOutput().toStdString();
        // A read-only folder keeps the log file too: the system log has it then.
        if (QFile::permissions(user.file("data/Tolvane")) & QFile::WriteOwner) {
            EXPECT_TRUE(
                test::readBytes(user.file("data/Tolvane/tolvane.log")).contains("running without the instance lock"));
        }
        EXPECT_EQ(copy.terminate(), 0);
        EXPECT_FALSE(QFileInfo::exists(user.file("elsewhere")));
        const QFileInfo after(user.lockPath());
        EXPECT_EQ(after.isSymLink(), before.isSymLink());
        EXPECT_EQ(after.isDir(), before.isDir());
        EXPECT_EQ(after.isFile(), before.isFile());
        EXPECT_EQ(QFile::permissions(user.lockPath()), mode);
    }
}

// A lock file the user made read-only, also in a folder made read-only, is locked all the same: one of the
// copies started together runs, the others find it and leave, and the file stays as it was.
TEST(AppCopies, ALockFileThatRefusesWritingStillLetsOneRun)
{
    struct Case {
        const char* name;
        bool folderReadOnly;
    };
    for (const Case& c : {Case{"a lock file of mode 0400", false}, Case{"and its folder of mode 0500", true}}) {
        SCOPED_TRACE(c.name);
        UserFolders user;
        ASSERT_FALSE(HasFatalFailure()) << "the user's folders could not be made";
        const QString folder = user.file("data/Tolvane");
        test::writeBytes(user.lockPath(), {});
        ASSERT_EQ(::chmod(QFile::encodeName(user.lockPath()).constData(), 0400), 0);
        if (c.folderReadOnly) {
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0500), 0);
        }
        const auto copies = startTogether(std::vector<QProcessEnvironment>(4, user.environment()), boundByModes);
        if (std::any_of(copies.begin(), copies.end(), [](const auto& copy) { return copy->exitCode() == 126; }))
            GTEST_SKIP() << "a copy started by root cannot be bound by file modes here";
        Copy* running = theRunningOne(copies);
        ASSERT_TRUE(running);
        expectTheOthersFoundIt(copies, running);
        EXPECT_FALSE(running->errorOutput().contains(QStringLiteral("going on without it")))
            << running->errorOutput().toStdString();
        EXPECT_EQ(running->terminate(), 0);
        // The user's own bits tell what this process may do, root here.
        const QFile::Permissions ownBits = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
        EXPECT_EQ(QFile::permissions(user.lockPath()) & ~ownBits, QFile::ReadOwner);
        EXPECT_EQ(QFileInfo(user.lockPath()).size(), 0);
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    }
}

namespace {

// Whether a connection of the process is on the bus.
bool onTheBus(const QDBusConnection& bus, qint64 pid)
{
    const QStringList names = bus.interface()->registeredServiceNames().value();
    return std::any_of(names.begin(), names.end(), [&](const QString& name) {
        return name.startsWith(u':') && bus.interface()->servicePid(name).value() == quint32(pid);
    });
}

} // namespace

// A later copy facing one that holds the lock and never answers waits the 10 s it says it waited, also when
// a name owner that does not answer appears on its session bus in the middle of the wait, each call to which
// would last 5 s.
TEST(AppCopies, ALaterCopyWaitsNoLongerThanItSays)
{
    test::PrivateBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed";
    UserFolders user;
    ASSERT_FALSE(HasFatalFailure()) << "the user's folders could not be made";
    QProcess holder;
    holder.start(QStringLiteral("flock"), {QStringLiteral("-x"), user.lockPath(), QStringLiteral("sh"),
                                           QStringLiteral("-c"), QStringLiteral("echo held; exec sleep 60")});
    if (!holder.waitForStarted())
        GTEST_SKIP() << "flock(1) is not installed";
    ASSERT_TRUE(holder.waitForReadyRead(5000));

    int argc = 1;
    char name[] = "test_app";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    const QString connectionName = QStringLiteral("frozen");
    {
        QDBusConnection connection = QDBusConnection::connectToBus(bus.address(), connectionName);
        ASSERT_TRUE(connection.isConnected());
        QElapsedTimer started;
        started.start();
        Copy later(user.environment(bus.address()));
        // Its wait begins with its first look for the running copy on the bus, which it joins for that.
        ASSERT_TRUE(waitForProcess([&] { return onTheBus(connection, later.pid()); }, 30000));
        QElapsedTimer waited;
        waited.start();
        // A copy that let each call last its own 5 s would wait 13 s.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        // The name's object lives on this thread, which runs no event loop meanwhile: a call to it is never
        // answered.
        QObject frozen;
        ASSERT_TRUE(
            connection.registerObject(QStringLiteral("/org/tolvane/app"), &frozen, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(connection.registerService(QStringLiteral("org.tolvane.app")));
        ASSERT_TRUE(waitForProcess([&] { return !later.running(); }, 30000));
        const qint64 took = waited.elapsed();
        EXPECT_EQ(later.exitCode(), 1);
        EXPECT_TRUE(later.errorOutput().contains(QStringLiteral("did not answer in 10 s")))
            << later.errorOutput().toStdString();
        EXPECT_GE(started.elapsed(), 10000);
        EXPECT_LT(took, 12000);
        connection.unregisterObject(QStringLiteral("/org/tolvane/app"));
    }
    QDBusConnection::disconnectFromBus(connectionName);
    holder.kill();
    holder.waitForFinished();
}
