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
#include <vector>

#include <gtest/gtest.h>

#include <QDir>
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
    explicit Copy(const QProcessEnvironment& environment)
    {
        m_process.setProcessEnvironment(environment);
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

private:
    QTemporaryFile m_errors;
    QProcess m_process;
};

// Starts the copies one right after the other and waits until all but one have left.
std::vector<std::unique_ptr<Copy>> startTogether(const std::vector<QProcessEnvironment>& environments)
{
    std::vector<std::unique_ptr<Copy>> copies;
    for (const QProcessEnvironment& environment : environments)
        copies.push_back(std::make_unique<Copy>(environment));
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
    for (const auto& copy : copies) {
        if (copy.get() == running)
            continue;
        EXPECT_EQ(copy->exitCode(), 1);
        EXPECT_TRUE(copy->errorOutput().contains(QStringLiteral("already running")));
    }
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

// A folder or a link put where the lock belongs keeps no copy from starting; the copy says it runs without
// the lock, and what the link names is not created.
TEST(AppCopies, WhatIsPutInThePlaceOfTheLockIsSaidAndTheApplicationStarts)
{
    for (const bool folder : {true, false}) {
        SCOPED_TRACE(folder ? "a folder" : "a link");
        UserFolders user;
        ASSERT_FALSE(HasFatalFailure()) << "the user's folders could not be made";
        ASSERT_TRUE(QDir().mkpath(user.file("data/Tolvane")));
        const QString target = user.file("elsewhere");
        if (folder)
            ASSERT_TRUE(QDir().mkpath(user.lockPath()));
        else
            ASSERT_TRUE(QFile::link(target, user.lockPath()));
        Copy copy(user.environment());
        ASSERT_TRUE(waitForProcess([&] { return QFile::exists(user.socketPath()); }))
            << copy.errorOutput().toStdString();
        EXPECT_TRUE(copy.errorOutput().contains(QStringLiteral("going on without it")));
        EXPECT_TRUE(
            test::readBytes(user.file("data/Tolvane/tolvane.log")).contains("running without the instance lock"));
        EXPECT_EQ(copy.terminate(), 0);
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_EQ(QFileInfo(user.lockPath()).isSymLink(), !folder);
    }
}
