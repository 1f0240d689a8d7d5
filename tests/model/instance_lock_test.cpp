// The lock one running copy holds on a file of its data folder.
#include "platform/instance_lock.h"
#include "support/file_override.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

using namespace tolvane;
using State = InstanceLock::State;

namespace {

// gtest builds a new fixture for each test, so a test starts with its own empty folder and a lock
// path at which nothing exists yet.
class InstanceLockTest : public ::testing::Test {
protected:
    // Must stay before path, whose initialiser uses it: members are built in the order of
    // declaration.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("tolvane.lock"));
};

TEST_F(InstanceLockTest, OneHolderAtATimeUntilItGoes)
{
    {
        // The inner scope ends the life of both locks, so the later one shows that destruction
        // frees the lock and that a leftover file does not block a new holder.
        InstanceLock first(path);
        ASSERT_EQ(first.acquire(), State::Held);
        EXPECT_EQ(first.acquire(), State::Held);
        EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup), 0);

        // The second object is refused although it lives in the same process. POSIX record locks
        // belong to a process and would not by themselves keep these two apart.
        InstanceLock second(path);
        EXPECT_EQ(second.acquire(), State::Busy);
        EXPECT_FALSE(second.isHeld());
        const QString self = QString::number(::getpid());
        // The name in brackets depends on how the test program is called, so only the start is
        // compared.
        EXPECT_TRUE(second.holder().startsWith(QStringLiteral("pid ") + self + QStringLiteral(" (")))
            << second.holder().toStdString();
    }
    InstanceLock later(path);
    EXPECT_EQ(later.acquire(), State::Held);
    EXPECT_EQ(QFileInfo(path).size(), 0); // never written
}

// A program started while the lock is held does not keep it after its starter has gone.
TEST_F(InstanceLockTest, AProgramStartedMeanwhileDoesNotInheritIt)
{
    // Declared outside the scope so that it outlives the lock and is still asleep when the next
    // acquire runs. A lock descriptor passed on to it could keep the file locked.
    QProcess child;
    {
        InstanceLock lock(path);
        ASSERT_EQ(lock.acquire(), State::Held);
        child.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        ASSERT_TRUE(child.waitForStarted());
    }
    InstanceLock next(path);
    EXPECT_EQ(next.acquire(), State::Held);
    child.kill();
    child.waitForFinished();
}

// Another process holding it is named by its id and name.
TEST_F(InstanceLockTest, AnotherProcessHoldingItIsNamed)
{
    ASSERT_NO_FATAL_FAILURE(test::writeBytes(path, QByteArray()));
    QProcess holder;
    // flock runs the shell only once it has the lock, so the first output shows that the file is
    // locked. The id compared below is flock's own, as that is the program QProcess started.
    holder.start(QStringLiteral("flock"), {QStringLiteral("-x"), path, QStringLiteral("sh"), QStringLiteral("-c"),
                                           QStringLiteral("echo held; exec sleep 30")});
    if (!holder.waitForStarted())
        GTEST_SKIP() << "flock(1) is not installed";
    ASSERT_TRUE(holder.waitForReadyRead(5000));
    InstanceLock lock(path);
    ASSERT_EQ(lock.acquire(), State::Busy);
    EXPECT_EQ(lock.holder(), QStringLiteral("pid %1 (flock)").arg(holder.processId()));
    holder.kill();
    holder.waitForFinished();
}

// What cannot be locked is said and left as it is: nothing is followed, created, moved or removed.
TEST_F(InstanceLockTest, WhatCannotBeLockedIsSaidAndLeftAlone)
{
    struct Case {
        const char* name;
        std::function<void()> make;
        QString detail;
    };
    const QString target = dir.filePath(QStringLiteral("target"));
    const std::vector<Case> cases{
        {"a link to nothing", [&] { ASSERT_TRUE(QFile::link(target, path)); }, QStringLiteral("it is a symbolic link")},
        {"a link to a file",
         [&] {
             ASSERT_NO_FATAL_FAILURE(test::writeBytes(target, "mine"));
             ASSERT_TRUE(QFile::link(target, path));
         },
         QStringLiteral("it is a symbolic link")},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkdir(path)); }, QStringLiteral("it is a folder")},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
         QStringLiteral("it is not a regular file")},
        {"a socket",
         [&] {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             const QByteArray name = QFile::encodeName(path);
             // The path must leave room for a closing zero byte, which the zeroed address
             // supplies.
             ASSERT_LT(std::size_t(name.size()), sizeof address.sun_path);
             std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
             // bind creates the socket file, and closing the descriptor leaves it in place for the
             // lock to meet.
             ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
             ::close(fd);
         },
         QStringLiteral("it is a socket or a device")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(c.make());
        const QFileInfo before(path);
        // False for the link to nothing, where acquire must not create the target through the
        // link.
        const bool targetBefore = QFile::exists(target);
        InstanceLock lock(path);
        EXPECT_EQ(lock.acquire(), State::Unusable);
        EXPECT_EQ(lock.detail(), c.detail);
        EXPECT_FALSE(lock.isHeld());
        const QFileInfo after(path);
        EXPECT_EQ(after.isSymLink(), before.isSymLink());
        EXPECT_EQ(after.isDir(), before.isDir());
        EXPECT_EQ(QFile::exists(target), targetBefore);
        if (targetBefore) {
            EXPECT_EQ(test::readBytes(target), "mine");
        }
        // isDir follows links, so a link is excluded here and removed as a link below. The path
        // has to be free again for the next case.
        if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
        QFile::remove(target);
    }
}

TEST_F(InstanceLockTest, AnotherUsersFileIsNotUsed)
{
    if (!test::runningAsRoot())
        GTEST_SKIP() << "only root can give a file to another user";
    ASSERT_NO_FATAL_FAILURE(test::writeBytes(path, QByteArray()));
    // Root could open this file whoever owns it, so a refusal here comes from a check of the owner
    // and not from the permissions.
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    InstanceLock lock(path);
    EXPECT_EQ(lock.acquire(), State::Unusable);
    EXPECT_EQ(lock.detail(), QStringLiteral("it belongs to another user (uid 65534)"));
}

} // namespace
