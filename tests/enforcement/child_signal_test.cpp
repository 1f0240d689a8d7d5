// The tests signal their children only through this check; a slip would end the whole run.
#include "support/child_signal.h"

#include <csignal>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include "support/process_wait.h"

using namespace tolvane;

namespace {

// Rows are probed with the null signal, so a check that let one through would still harm nobody.
TEST(ChildSignal, ReachesNoProcessThatIsNotAChildOfTheOneNamed)
{
    pid_t reaped = 0;
    char program[] = "/bin/true";
    char* arguments[] = {program, nullptr};
    ASSERT_EQ(::posix_spawn(&reaped, program, nullptr, nullptr, arguments, environ), 0);
    ASSERT_EQ(::waitpid(reaped, nullptr, 0), reaped);
    const struct {
        const char* name;
        qint64 pid;
    } rows[] = {
        {"pid 0, the whole process group", 0},
        {"pid -1, every process", -1},
        {"a negative pid, a process group", -qint64(::getpgrp())},
        {"this process", ::getpid()},
        {"its parent", ::getppid()},
        {"init", 1},
        {"a pid no process has", qint64(1) << 30},
        {"a child already reaped", reaped},
    };
    for (const auto& row : rows)
        EXPECT_FALSE(test::signalChild(row.pid, 0)) << row.name;
    QProcess ended;
    ended.start(QStringLiteral("/bin/true"), {});
    ASSERT_TRUE(ended.waitForFinished());
    EXPECT_FALSE(test::signalChild(ended, 0)) << "a QProcess that has ended";
    EXPECT_FALSE(test::signalChild(QProcess(), 0)) << "a QProcess never started";
}

TEST(ChildSignal, ReachesARunningChildAndAGrandchildThroughItsParent)
{
    QProcess shell;
    // The shell's own child, left running while the shell waits on its input.
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 60 & echo $!; read x")});
    ASSERT_TRUE(shell.waitForReadyRead());
    const qint64 grandchild = shell.readLine().trimmed().toLongLong();
    ASSERT_GT(grandchild, 0);

    EXPECT_FALSE(test::signalChild(grandchild, 0)) << "not this process's own child";
    EXPECT_TRUE(test::signalChild(grandchild, SIGKILL, shell.processId()));
    EXPECT_TRUE(test::waitForProcess([&] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(grandchild));
        return !stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z ");
    })) << "the grandchild did not end";

    EXPECT_TRUE(test::signalChild(shell, SIGKILL));
    ASSERT_TRUE(shell.waitForFinished());
    EXPECT_EQ(shell.exitStatus(), QProcess::CrashExit);
}

} // namespace
