// Which copy goes on, decided in this process without a session bus; copies started together and
// copies on two buses are the real application's tests.
#include "services/single_instance.h"

#include "platform/unix_socket.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

using namespace tolvane;
using namespace std::chrono_literals;
using Claim = SingleInstance::Claim;

namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    SingleInstanceTest() { qunsetenv("DBUS_SESSION_BUS_ADDRESS"); }

    std::unique_ptr<SingleInstance> copy(std::chrono::milliseconds wait = 300ms)
    {
        return std::make_unique<SingleInstance>(QStringLiteral("org.tolvane.test"), socketPath, lockPath, wait);
    }

    test::TempHome home;
    QString socketPath = home.file(QStringLiteral("copy.sock"));
    QString lockPath = home.file(QStringLiteral("data/Tolvane/tolvane.lock"));
};

// The first copy creates the data folder to hold its lock; a later one waits for it to answer and, when it
// never does, says who holds the lock and does not start.
TEST_F(SingleInstanceTest, ALaterCopyThatFindsNoAnswerNamesTheHolderAndLeaves)
{
    const auto first = copy();
    ASSERT_EQ(first->claim(), Claim::Primary);
    EXPECT_TRUE(first->warning().isEmpty());

    QElapsedTimer waited;
    waited.start();
    const auto second = copy();
    EXPECT_EQ(second->claim(), Claim::Unanswered);
    EXPECT_GE(waited.elapsed(), 300);
    QFile comm(QStringLiteral("/proc/self/comm"));
    ASSERT_TRUE(comm.open(QIODevice::ReadOnly));
    EXPECT_EQ(second->message(), QStringLiteral("pid %1 (%2) holds the lock %3 but did not answer in 0.3 s; not "
                                                "starting a second copy")
                                     .arg(::getpid())
                                     .arg(QString::fromLocal8Bit(comm.readAll().trimmed()), lockPath));
}

TEST_F(SingleInstanceTest, ALaterCopyFindingTheFirstOnItsSocketLeaves)
{
    const auto first = copy();
    ASSERT_EQ(first->claim(), Claim::Primary);
    const UnixSocket::Listener listener = UnixSocket::listenAt(socketPath, 4);
    ASSERT_GE(listener.fd, 0);
    const auto second = copy(5s);
    EXPECT_EQ(second->claim(), Claim::AlreadyRunning);
    EXPECT_EQ(second->message(),
              QStringLiteral("another instance is already running (it answers at %1)").arg(socketPath));
    UnixSocket::closeDescriptor(listener.fd);
}

// A copy that quits while a later one waits leaves it the lock.
TEST_F(SingleInstanceTest, ALaterCopyGoesOnOnceTheHolderHasGone)
{
    QDir().mkpath(QFileInfo(lockPath).path());
    QProcess holder;
    holder.start(QStringLiteral("flock"), {QStringLiteral("-x"), lockPath, QStringLiteral("sh"), QStringLiteral("-c"),
                                           QStringLiteral("echo held; exec sleep 0.5")});
    if (!holder.waitForStarted())
        GTEST_SKIP() << "flock(1) is not installed";
    ASSERT_TRUE(holder.waitForReadyRead(5000));
    const auto later = copy(10s);
    EXPECT_EQ(later->claim(), Claim::Primary);
    holder.waitForFinished();
}

// Whatever is put at the lock's path, the application still starts, and says it runs without the lock.
TEST_F(SingleInstanceTest, AnUnusableLockDoesNotKeepTheApplicationFromStarting)
{
    ASSERT_TRUE(QDir().mkpath(lockPath));
    const auto only = copy();
    EXPECT_EQ(only->claim(), Claim::Primary);
    EXPECT_EQ(only->warning(), QStringLiteral("the lock %1 cannot be used (it is a folder); going on without it, so a "
                                              "copy started at the same moment could run beside this one")
                                   .arg(lockPath));
}

} // namespace
