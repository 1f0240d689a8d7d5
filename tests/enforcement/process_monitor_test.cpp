#include "as_nobody.h"
#include "base/identifiers.h"
#include "enforcement/process_monitor.h"
#include "first_thread_ends.h"
#include "log/log.h"
#include "platform/process_control.h"
#include "probe_process.h"
#include "spawned_process.h"
#include "support/child_signal.h"
#include "support/file_override.h"
#include "support/other_user.h"
#include "support/qt_printers.h"

#include <atomic>
#include <csignal>
#include <mutex>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace tolvane;
using test::ProbeProcess;

namespace {

constexpr double fastInterval = 0.02;

// What the monitor handed over, from its own thread.
class Seen {
public:
    void add(const ProcessEntry& entry, const QString& name)
    {
        std::lock_guard guard(m_lock);
        m_entries.emplace_back(entry, name);
    }
    std::vector<std::pair<ProcessEntry, QString>> forPid(qint64 pid) const
    {
        std::lock_guard guard(m_lock);
        std::vector<std::pair<ProcessEntry, QString>> found;
        for (const auto& seen : m_entries) {
            if (seen.first.pid == pid)
                found.push_back(seen);
        }
        return found;
    }

private:
    mutable std::mutex m_lock;
    std::vector<std::pair<ProcessEntry, QString>> m_entries;
};

// Terminates only the given probes; every other match is recorded and left alone.
ProcessMonitor::MatchHandler terminating(ProcessMonitor& monitor, Seen& seen, std::vector<qint64> victims,
                                         double forceAfter = 1.0)
{
    return [&monitor, &seen, victims, forceAfter](const ProcessEntry& entry, const QString& name) {
        seen.add(entry, name);
        if (std::find(victims.begin(), victims.end(), entry.pid) == victims.end())
            return false;
        return monitor.terminate(entry.pid, forceAfter, entry.startTime);
    };
}

// A monitor watching `rule` stops the program and hands it over once.
void expectStoppedOnce(test::SpawnedProcess& program, const QString& rule)
{
    ProcessMonitor monitor(fastInterval);
    Seen seen;
    monitor.start([&] { return QStringList{rule}; }, terminating(monitor, seen, {program.pid()}));
    EXPECT_TRUE(program.waitForExit(10000));
    EXPECT_EQ(seen.forPid(program.pid()).size(), 1u);
    monitor.stop();
}

} // namespace

TEST(ProcessMonitor, TerminatesAMatchingProcessAndHandsItOverOnce)
{
    ProbeProcess probe;
    Log log(std::nullopt);
    ProcessMonitor monitor(fastInterval, &log);
    Seen seen;
    monitor.start([&] { return QStringList{probe.name()}; }, terminating(monitor, seen, {probe.pid()}));
    EXPECT_TRUE(monitor.isRunning());

    ASSERT_TRUE(probe.waitForExit());
    EXPECT_TRUE(probe.endedBySignal());
    const auto handed = seen.forPid(probe.pid());
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].second, probe.name());
    EXPECT_EQ(handed[0].first.command, probe.path() + QStringLiteral(" 60"));
    EXPECT_NE(handed[0].first.startTime, 0u);
    monitor.stop();
    EXPECT_FALSE(monitor.isRunning());
}

// Real programs started from folders with spaces, from folders named like the rule, through a link of
// another name and under another name: the monitor goes by the name each was started by, whole, and by
// the file it runs, never by a folder.
TEST(ProcessMonitor, GoesByTheNameItWasStartedByAndTheFileItRuns)
{
    if (!QFile::exists(QStringLiteral("/bin/bash")))
        GTEST_SKIP() << "bash starts programs under another name; it is not installed";
    struct Case {
        const char* name;
        // Run by bash in the case's folder with the tag in $T; it ends in an exec of the program with the
        // argument in $N.
        const char* script;
        // The rule, with "T" for the tag.
        const char* rule;
        bool stopped;
    };
    const Case cases[] = {
        {"a folder with a space", R"(mkdir "Hollow Knight"; cp /bin/sleep "Hollow Knight/$T.x86_64";
            exec "$PWD/Hollow Knight/$T.x86_64" "$N")",
         "T.x86_64", true},
        {"a folder named like the rule with a space", R"(mkdir "$T Desktop"; cp /bin/sleep "$T Desktop/tool";
            exec "$PWD/$T Desktop/tool" "$N")",
         "T", false},
        {"a relative folder named like the rule", R"(mkdir "$T dir"; cp /bin/sleep "$T dir/innocent";
            exec "$T dir/innocent" "$N")",
         "T", false},
        {"a link of another name", R"(mkdir bin links; cp /bin/sleep "bin/$T"; ln -s "../bin/$T" links/other;
            exec links/other "$N")",
         "T", true},
        {"another name given to exec", R"(mkdir bin; cp /bin/sleep "bin/$T"; exec -a innocent "bin/$T" "$N")", "T",
         true},
        {"a descriptor's path under another name", R"(mkdir bin; cp /bin/sleep "bin/$T"; exec 3< "bin/$T";
            exec -a innocent /proc/self/fd/3 "$N")",
         "T", true},
        // The shell of a script waits in "read" on the test's open pipe.
        {"a script started by its path", R"(printf '#!/bin/sh
read x
' > "$T"; chmod +x "$T"; exec "$PWD/$T" "$N")",
         "T", true},
        {"a script with an extension and an option", R"(mkdir apps; printf '#!/bin/sh -e
read x
' > "apps/$T.sh";
            chmod +x "apps/$T.sh"; exec "apps/$T.sh" "$N")",
         "T", true},
        {"a script with a long name", R"(printf '#!/bin/sh
read x
' > "$T-long-script.sh";
            chmod +x "$T-long-script.sh"; exec "./$T-long-script.sh" "$N")",
         "T-long-script", true},
        {"a script run by naming its interpreter", R"(printf 'read x
' > "$T.sh"; exec /bin/sh "$T.sh" "$N")",
         "T", false},
        {"a script given a file named like the rule", R"(printf '#!/bin/sh
read x
' > innocent.sh;
            chmod +x innocent.sh; touch "$T"; exec ./innocent.sh "$PWD/$T" "$N")",
         "T", false},
        // The kernel names a program after its file's first 15 bytes, which a file it is given may share.
        {"a long-named program given a file of the same first bytes", R"(mkdir data; cp /usr/bin/tail "$T-prog-a";
            touch "data/$T-prog-b.txt"; exec "./$T-prog-a" "data/$T-prog-b.txt" -f "$N")",
         "T-prog-b", false},
        {"the same file as its second argument", R"(mkdir data; cp /usr/bin/tail "$T-prog-a";
            touch "data/$T-prog-b.txt"; exec "./$T-prog-a" -f "data/$T-prog-b.txt" "$N")",
         "T-prog-b", false},
        // Interpreters that are scripts themselves: the kernel puts each one's path, and its option, first.
        {"a script through a chain of interpreters", R"(printf '#!/bin/sh
read x
' > interp2; printf '#!%s/interp2\n' "$PWD" > interp1; printf '#!%s/interp1\n' "$PWD" > "$T";
            chmod +x interp2 interp1 "$T"; exec "./$T" "$N")",
         "T", true},
        {"a script after an interpreter's option", R"(mkdir apps; printf '#!/bin/sh
read x
' > interpx; printf '#!%s/interpx -x\n' "$PWD" > "apps/$T"; chmod +x interpx "apps/$T";
            exec "$PWD/apps/$T" "$N")",
         "T", true},
        {"a script after the longest chain of interpreters and options", R"(printf '#!/bin/sh -e
read x
' > i4; printf '#!%s/i4 -o4\n' "$PWD" > i3; printf '#!%s/i3\n' "$PWD" > i2; printf '#!%s/i2 -x\n' "$PWD" > i1;
            printf '#!%s/i1 -o 1\n' "$PWD" > "$T"; chmod +x i4 i3 i2 i1 "$T"; exec "./$T" "$N")",
         "T", true},
        {"a chain's script given a file named like the rule", R"(printf '#!/bin/sh
read x
' > interp2; printf '#!%s/interp2\n' "$PWD" > interp1; printf '#!%s/interp1\n' "$PWD" > innocent;
            chmod +x interp2 interp1 innocent; touch "$T"; exec ./innocent "$PWD/$T" "$N")",
         "T", false},
        {"a script through a link of another name", R"(mkdir apps links; printf '#!/bin/sh
read x
' > "apps/$T"; chmod +x "apps/$T"; ln -s "../apps/$T" links/other; exec links/other "$N")",
         "T", true},
        {"a script through a link of another name, by the link's", R"(printf '#!/bin/sh
read x
' > innocent; chmod +x innocent; ln -s innocent "$T"; exec "./$T" "$N")",
         "T", true},
        // A second name of the same file is a renamed copy.
        {"a script through a hard link of another name", R"(printf '#!/bin/sh
read x
' > "$T"; chmod +x "$T"; ln "$T" other; exec ./other "$N")",
         "T", false},
        // A program is never stopped for a file it is given.
        {"tail following a file named like the rule", R"(touch "$T"; exec tail -f "$PWD/$T" -s "$N")", "T", false},
        {"cat reading a file named like the rule", R"(touch "$T"; exec cat "$T" - "$N")", "T", false},
        // Unless it names itself after that file, as Wine names itself after the Windows program it runs:
        // nothing tells it from a script through interpreters, and it is taken for that file.
        {"a program named after a file it is given", R"(mkdir data; touch "data/$T"; exec perl -e '
            open(my $name, ">", "/proc/self/comm"); print $name $ENV{T}; close($name);
            open(my $done, ">", "titled"); close($done); sleep 100' "$PWD/data/$T" "$N")",
         "T", true},
        // perl writes its title over the arguments as one string, and into the kernel's name of it.
        {"a title naming a file like the rule", R"(exec perl -e '$0 = "editor --open $ENV{PWD}/$ENV{T}.txt";
            open(my $done, ">", "titled"); close($done); sleep 100' "$N")",
         "T", false},
        {"a title naming a folder like the rule", R"(exec perl -e '$0 = "worker --profile=$ENV{PWD}/.config/$ENV{T}";
            open(my $done, ">", "titled"); close($done); sleep 100' "$N")",
         "T", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString tag = QStringLiteral("tvm") + newUuidText().left(8).toLower();
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("T"), tag);
        env.insert(QStringLiteral("N"), QStringLiteral("100"));
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(dir.path());
        program.start(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), QLatin1StringView(c.script)});
        ASSERT_TRUE(program.waitForStarted());
        const qint64 pid = program.processId();
        // Started, past its exec, and its title written when it writes one.
        ASSERT_TRUE(test::waitUntil([&] {
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
            return QFile::exists(QDir(dir.path()).filePath(QStringLiteral("titled"))) ||
                   (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().endsWith(QByteArray("\0"
                                                                                               "100\0",
                                                                                               5)));
        }));

        ProcessMonitor monitor(fastInterval);
        Seen seen;
        std::atomic<int> ticks = 0;
        const QString rule = QString::fromLatin1(c.rule).replace(u'T', tag);
        monitor.start(
            [&] {
                ++ticks;
                return QStringList{rule};
            },
            terminating(monitor, seen, {pid}));
        if (c.stopped) {
            EXPECT_TRUE(program.waitForFinished(10000));
            EXPECT_EQ(seen.forPid(pid).size(), 1u);
        } else {
            // The first tick reads the table whole: a match would be handed over at once.
            ASSERT_TRUE(test::waitUntil([&] { return ticks > 10; }));
            EXPECT_TRUE(seen.forPid(pid).empty());
            EXPECT_EQ(program.state(), QProcess::Running);
        }
        monitor.stop();
        program.kill();
        program.waitForFinished();
    }
}

// A program the user may run but not read shows no executable link to the user; started under another
// name, only the kernel's name of it (the file's name, cut to 15 bytes) tells what it is. Only an ordinary
// user meets this: as root the test runs itself again as nobody.
TEST(ProcessMonitor, StopsAProgramThatCannotBeReadStartedUnderAnotherName)
{
    if (::geteuid() == 0) {
        test::runAgainAsNobody("ProcessMonitor.StopsAProgramThatCannotBeReadStartedUnderAnotherName");
        return;
    }
    if (!QFile::exists(QStringLiteral("/bin/bash")))
        GTEST_SKIP() << "bash starts programs under another name; it is not installed";
    struct Case {
        const char* name;
        // The file's name after the tag, and the rule with "T" for the tag.
        const char* suffix;
        const char* rule;
        // The name it is started by; none: started without arguments (argv {NULL}).
        std::optional<const char*> startedAs;
    };
    const Case cases[] = {
        {"its own name", "", "T", "other"},
        {"a long name the kernel cuts", "-long-name-app", "T-long-name-app", "other"},
        {"a long name without its extension", "-long-name.bin", "T-long-name", "other"},
        // The application's own programs are told by the file they run, which cannot be read here.
        {"the application's name", "", "T", "tolvane"},
        {"the native host's name", "", "T", "tolvane-native-host"},
        {"the helper's path", "", "T", "/usr/bin/tolvane-helper"},
        {"an empty name", "", "T", ""},
        {"no arguments", "", "T", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString tag = QStringLiteral("tvu") + newUuidText().left(8).toLower();
        const QString image = dir.filePath(tag + QLatin1StringView(c.suffix));
        // Without arguments cat waits for its input, sleep would end at once.
        ASSERT_TRUE(QFile::copy(c.startedAs ? QStringLiteral("/bin/sleep") : QStringLiteral("/bin/cat"), image));
        ASSERT_TRUE(QFile::setPermissions(image, QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
        const QByteArray cmdline = c.startedAs ? QByteArray(*c.startedAs) + '\0' + "100" + '\0' : QByteArray(1, '\0');
        test::SpawnedProcess program(image, c.startedAs ? std::optional(std::vector<QByteArray>{*c.startedAs, "100"})
                                                        : std::nullopt);
        ASSERT_TRUE(test::waitUntil([&] {
            QFile file(QStringLiteral("/proc/%1/cmdline").arg(program.pid()));
            return file.open(QIODevice::ReadOnly) && file.readAll() == cmdline;
        }));
        char target[4096];
        if (::readlink(QFile::encodeName(QStringLiteral("/proc/%1/exe").arg(program.pid())).constData(), target,
                       sizeof target) >= 0)
            GTEST_SKIP()
                << "this user can read the link of a program whose image it cannot read (a tracing capability?)";

        expectStoppedOnce(program, QString::fromLatin1(c.rule).replace(u'T', tag));
    }
}

// A program run from memory (memfd_create) runs a file the kernel shows as "/memfd:NAME (deleted)", and
// started through a descriptor under another name it is known by NAME alone.
TEST(ProcessMonitor, StopsAProgramRunFromMemoryByItsName)
{
    const QString tag = QStringLiteral("tvf") + newUuidText().left(8).toLower();
    // Not closed on exec: the child runs it through its own descriptor of the same number.
    const int memory = ::memfd_create(tag.toLatin1().constData(), 0);
    ASSERT_GE(memory, 0);
    QFile image(QStringLiteral("/bin/sleep"));
    ASSERT_TRUE(image.open(QIODevice::ReadOnly));
    const QByteArray bytes = image.readAll();
    ASSERT_EQ(::write(memory, bytes.constData(), std::size_t(bytes.size())), bytes.size());
    test::SpawnedProcess program(QStringLiteral("/proc/self/fd/%1").arg(memory),
                                 std::vector<QByteArray>{"other", "100"});
    ::close(memory);
    ASSERT_GT(program.pid(), 0);
    ASSERT_TRUE(test::waitUntil([&] {
        QFile file(QStringLiteral("/proc/%1/cmdline").arg(program.pid()));
        return file.open(QIODevice::ReadOnly) && file.readAll() == QByteArray("other\0"
                                                                              "100\0",
                                                                              10);
    }));

    expectStoppedOnce(program, tag);
}

namespace {

// Whether the executable link of a thread of the process other than its first can be read.
bool threadLinkReadable(qint64 pid)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        char target[4096];
        if (tid != QString::number(pid) &&
            ::readlink(QFile::encodeName(tasks.filePath(tid + QStringLiteral("/exe"))).constData(), target,
                       sizeof target) >= 0)
            return true;
    }
    return false;
}

// Whether a thread of the process other than its first has the kernel name.
bool threadNamed(qint64 pid, const QByteArray& name)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        if (tid != QString::number(pid) && comm.open(QIODevice::ReadOnly) && comm.readAll() == name + '\n')
            return true;
    }
    return false;
}

// Starts a copy of the program whose first thread ends, as `image` under the name `startedAs` (none: without
// arguments), and stops it with a monitor watching `rule`; the first thread has ended, and the one that runs
// on has renamed itself where the options say so, before the monitor starts. `hidden`: the program's file
// must not be known to this user.
void expectStoppedOnceItsFirstThreadEnded(const QString& image, const std::optional<QByteArray>& startedAs,
                                          const QString& rule, const std::vector<QByteArray>& options = {},
                                          bool hidden = false)
{
    std::optional<std::vector<QByteArray>> arguments;
    if (startedAs) {
        arguments.emplace(1, *startedAs);
        arguments->insert(arguments->end(), options.begin(), options.end());
    }
    test::SpawnedProcess program(image, arguments);
    ASSERT_GT(program.pid(), 0);
    ASSERT_TRUE(test::waitUntil([&] { return test::showsAsZombie(program.pid()); }));
    // The kernel has nothing left to show of it but its name and its threads.
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(program.pid()));
    ASSERT_TRUE(cmdline.open(QIODevice::ReadOnly));
    ASSERT_TRUE(cmdline.readAll().isEmpty());
    const auto renamed = std::find(options.begin(), options.end(), QByteArray("rename"));
    if (renamed != options.end() && renamed + 1 != options.end()) {
        ASSERT_TRUE(test::waitUntil([&] { return threadNamed(program.pid(), *(renamed + 1)); }));
    }
    if (hidden && threadLinkReadable(program.pid()))
        GTEST_SKIP() << "this user can read the link of a program it cannot read (a tracing capability?)";
    expectStoppedOnce(program, rule);
}

} // namespace

// A program whose first thread ends while another runs on shows as a zombie with neither its file nor its
// command line: it is named from a thread that runs on, and stopped as any other.
TEST(ProcessMonitor, StopsAProgramWhoseFirstThreadEnded)
{
    struct Case {
        const char* name;
        // The name it is started by, with "I" for the image's path; none: without arguments.
        std::optional<QByteArray> startedAs;
        std::vector<QByteArray> options;
    };
    const Case cases[] = {
        {"started by its path", "I", {}},
        {"under another name", "innocent", {}},
        // The kernel gives it a single empty argument.
        {"without arguments", std::nullopt, {}},
        {"renamed by the thread that runs on", "innocent", {"rename", "innocent"}},
        // Root reads a non-dumpable program's files as ever.
        {"non-dumpable, under another name", "innocent", {"non-dumpable"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString tag = QStringLiteral("tvt") + newUuidText().left(8).toLower();
        const QString image = dir.filePath(tag);
        ASSERT_TRUE(QFile::copy(test::firstThreadEndsProgram(), image));
        std::optional<QByteArray> startedAs = c.startedAs;
        if (startedAs)
            startedAs->replace("I", QFile::encodeName(image));
        expectStoppedOnceItsFirstThreadEnded(image, startedAs, tag, c.options);
    }
}

// The same where the user may run the program but not read it, or it makes itself non-dumpable: only the
// kernel's name of it tells what it is, the name of the file it was started from. That is its first
// thread's, which the thread that runs on cannot change. Only an ordinary user meets this: as root the test
// runs itself again as nobody, with a copy of the program nobody can reach.
TEST(ProcessMonitor, StopsAProgramWhoseFirstThreadEndedThatCannotBeRead)
{
    if (::geteuid() == 0) {
        test::ReachableCopies copies;
        const QString copy = copies.add(test::firstThreadEndsProgram());
        ASSERT_FALSE(copy.isEmpty()) << "the program could not be copied where nobody may run it";
        qputenv("TOLVANE_FIRST_THREAD_ENDS", QFile::encodeName(copy));
        test::runAgainAsNobody("ProcessMonitor.StopsAProgramWhoseFirstThreadEndedThatCannotBeRead");
        qunsetenv("TOLVANE_FIRST_THREAD_ENDS");
        return;
    }
    struct Case {
        const char* name;
        bool readable;
        std::vector<QByteArray> options;
    };
    const Case cases[] = {
        {"an image that cannot be read", false, {}},
        {"a program that makes itself non-dumpable", true, {"non-dumpable"}},
        {"a non-dumpable program renamed by the thread that runs on", true, {"non-dumpable", "rename", "innocent"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString tag = QStringLiteral("tvn") + newUuidText().left(8).toLower();
        const QString image = dir.filePath(tag);
        ASSERT_TRUE(QFile::copy(test::firstThreadEndsProgram(), image));
        ASSERT_TRUE(QFile::setPermissions(image, (c.readable ? QFile::ReadOwner : QFile::Permissions()) |
                                                     QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
        expectStoppedOnceItsFirstThreadEnded(image, "innocent", tag, c.options, true);
    }
}

// An innocent program whose first thread has ended shows as a zombie, and is none: seen by the monitor for a
// while, it is still looked at, and stopped once the thread that runs on execs the watched program (the
// kernel makes that thread the leader, an exec as any other), also after handing over to a thread started
// since.
TEST(ProcessMonitor, KeepsLookingAtAProgramWhoseFirstThreadEndedUntilItExecsAWatchedOne)
{
    struct Case {
        const char* name;
        std::vector<QString> steps;
    };
    const Case cases[] = {
        {"the thread that runs on", {}},
        {"a thread started after the first ended", {QStringLiteral("hand-over")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString tag = QStringLiteral("tve") + newUuidText().left(8).toLower();
        const QString image = dir.filePath(QStringLiteral("innocent"));
        const QString watched = dir.filePath(tag);
        ASSERT_TRUE(QFile::copy(test::firstThreadEndsProgram(), image));
        ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), watched));
        QStringList arguments(c.steps.begin(), c.steps.end());
        arguments << QStringLiteral("exec") << watched << QStringLiteral("60");
        QProcess program;
        program.start(image, arguments);
        ASSERT_TRUE(program.waitForStarted());
        const qint64 pid = program.processId();
        ASSERT_TRUE(test::waitUntil([&] { return test::showsAsZombie(pid); }));

        ProcessMonitor monitor(fastInterval);
        Seen seen;
        std::atomic<int> ticks = 0;
        const auto ticksLater = [&](int count) {
            const int from = ticks;
            return test::waitUntil([&] { return ticks > from + count; });
        };
        monitor.start(
            [&] {
                ++ticks;
                return QStringList{tag};
            },
            terminating(monitor, seen, {pid}));
        // Each line is a step: the hand-over, then the exec.
        for (int step = 0; step <= int(c.steps.size()); ++step) {
            ASSERT_TRUE(ticksLater(5));
            EXPECT_TRUE(seen.forPid(pid).empty());
            program.write("\n");
            ASSERT_TRUE(program.waitForBytesWritten());
        }
        EXPECT_TRUE(program.waitForFinished(10000));
        const auto handed = seen.forPid(pid);
        ASSERT_EQ(handed.size(), 1u);
        EXPECT_EQ(handed[0].first.file, tag);
        monitor.stop();
        program.kill();
        program.waitForFinished();
    }
}

namespace {

// The threads of the process but its first, in the order its task folder lists them.
QStringList laterThreads(qint64 pid)
{
    QStringList tids = QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    tids.removeAll(QString::number(pid));
    return tids;
}

} // namespace

// The thread that ran on after the first has ended too, and another runs on: where the ended one stays
// listed first (a thread that ends while traced stays until its tracer looks), the one that runs on still
// names the program.
TEST(ProcessMonitor, StopsAProgramWhoseThreadsEndedBeforeTheOneThatRunsOn)
{
    QTemporaryDir dir;
    const QString tag = QStringLiteral("tvh") + newUuidText().left(8).toLower();
    const QString image = dir.filePath(tag);
    ASSERT_TRUE(QFile::copy(test::firstThreadEndsProgram(), image));
    QProcess program;
    program.start(image, {QStringLiteral("hand-over")});
    ASSERT_TRUE(program.waitForStarted());
    const qint64 pid = program.processId();
    ASSERT_TRUE(test::waitUntil([&] { return test::showsAsZombie(pid) && laterThreads(pid).size() == 1; }));
    const pid_t ending = pid_t(laterThreads(pid).value(0).toInt());
    if (::ptrace(PTRACE_SEIZE, ending, nullptr, nullptr) != 0)
        GTEST_SKIP() << "this test may not trace its own child's thread";
    program.write("\n");
    ASSERT_TRUE(program.waitForBytesWritten());
    ASSERT_TRUE(test::waitUntil([&] {
        const QStringList tids = laterThreads(pid);
        QFile stat(QStringLiteral("/proc/%1/task/%2/stat").arg(pid).arg(ending));
        return tids.size() == 2 && tids.value(0) == QString::number(ending) && stat.open(QIODevice::ReadOnly) &&
               stat.readAll().contains(") Z ");
    }));

    ProcessMonitor monitor(fastInterval);
    Seen seen;
    monitor.start([&] { return QStringList{tag}; }, terminating(monitor, seen, {pid}));
    // Its end waits for the ended thread to be let go.
    EXPECT_TRUE(test::waitUntil([&] { return !seen.forPid(pid).empty() && laterThreads(pid).size() == 1; }));
    EXPECT_EQ(::waitpid(ending, nullptr, __WALL), ending);
    EXPECT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(seen.forPid(pid).size(), 1u);
    monitor.stop();
}

// Zombies named like the rule, whose parent has not reaped them: one that ended, and one whose first thread
// had ended before the others. Nothing of them runs: they are never handed over.
TEST(ProcessMonitor, LeavesZombiesAlone)
{
    QTemporaryDir dir;
    const QString tag = QStringLiteral("tvz") + newUuidText().left(8).toLower();
    const QString plain = dir.filePath(tag);
    const QString threaded = dir.filePath(tag + QStringLiteral("-t"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), plain));
    ASSERT_TRUE(QFile::copy(test::firstThreadEndsProgram(), threaded));
    // The shell starts both, waits for the second's first thread to end and becomes sleep, which never
    // reaps a child. Only then are they killed: a shell reaps a child whose end it learns of itself.
    QProcess parent;
    parent.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PLAIN"), plain);
    env.insert(QStringLiteral("THREADED"), threaded);
    parent.setProcessEnvironment(env);
    parent.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), QStringLiteral(R"("$PLAIN" 60 & p=$!; "$THREADED" & t=$!
until read -r stat < /proc/$t/stat; case $stat in *") Z "*) true;; *) false;; esac; do sleep 0.01; done
echo $p $t > children; exec /bin/sleep 60)")});
    ASSERT_TRUE(parent.waitForStarted());
    QByteArray written;
    ASSERT_TRUE(test::waitUntil([&] {
        QFile file(dir.filePath(QStringLiteral("children")));
        return file.open(QIODevice::ReadOnly) && (written = file.readAll()).endsWith('\n');
    }));
    std::vector<qint64> zombies;
    for (const QByteArray& pid : written.trimmed().split(' '))
        zombies.push_back(pid.toLongLong());
    const qint64 parentPid = parent.processId();
    // However the test ends, nothing of them runs on.
    const auto killChildren = qScopeGuard([&] {
        for (const qint64 child : zombies)
            test::signalChild(child, SIGKILL, parentPid);
    });
    ASSERT_EQ(zombies.size(), 2u);
    const QString sleepFile = QFileInfo(QStringLiteral("/bin/sleep")).canonicalFilePath();
    const QString parentExe = QStringLiteral("/proc/%1/exe").arg(parentPid);
    ASSERT_TRUE(test::waitUntil([&] { return QFileInfo(parentExe).symLinkTarget() == sleepFile; }));
    for (const qint64 zombie : zombies) {
        ASSERT_TRUE(test::signalChild(zombie, SIGKILL, parentPid));
        // Its first thread alone is left.
        const QDir tasks(QStringLiteral("/proc/%1/task").arg(zombie));
        ASSERT_TRUE(test::waitUntil([&] {
            return test::showsAsZombie(zombie) && tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() == 1;
        }));
    }

    ProcessMonitor monitor(fastInterval);
    Seen seen;
    std::atomic<int> ticks = 0;
    monitor.start(
        [&] {
            ++ticks;
            return QStringList{tag, tag + QStringLiteral("-t")};
        },
        terminating(monitor, seen, {}));
    ASSERT_TRUE(test::waitUntil([&] { return ticks > 10; }));
    monitor.stop();
    for (const qint64 zombie : zombies)
        EXPECT_TRUE(seen.forPid(zombie).empty());
    parent.kill();
    parent.waitForFinished();
}

// Titles of 130,000 bytes (one argument holds at most 128 KiB) written over the arguments as one string,
// of this user's processes and, as root can start them, of another user's: the blocked program is stopped
// as soon as ever.
TEST(ProcessMonitor, LongTitlesOfAnyUserHoldUpNoStop)
{
    const QByteArray title = QByteArray("a ").repeated(65000);
    std::vector<std::unique_ptr<test::SpawnedProcess>> titled;
    for (int i = 0; i < 16; ++i)
        titled.push_back(
            std::make_unique<test::SpawnedProcess>(QStringLiteral("/bin/cat"), std::vector<QByteArray>{title}));
    const bool foreignStarted = test::runningAsRoot() && QFile::exists(QStringLiteral("/usr/bin/setpriv")) &&
                                QFile::exists(QStringLiteral("/bin/bash"));
    if (foreignStarted) {
        for (int i = 0; i < 16; ++i)
            titled.push_back(std::make_unique<test::SpawnedProcess>(
                QStringLiteral("/usr/bin/setpriv"),
                std::vector<QByteArray>{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "/bin/bash",
                                        "-c", "exec -a \"$TITLE\" cat"},
                std::vector<QByteArray>{"TITLE=" + title}));
    }
    for (const auto& each : titled) {
        ASSERT_TRUE(test::waitUntil([&] {
            QFile file(QStringLiteral("/proc/%1/cmdline").arg(each->pid()));
            return file.open(QIODevice::ReadOnly) && file.readAll() == title + '\0';
        }));
    }

    ProbeProcess probe;
    ProcessMonitor monitor(fastInterval);
    Seen seen;
    monitor.start([&] { return QStringList{probe.name()}; }, terminating(monitor, seen, {probe.pid()}));
    EXPECT_TRUE(probe.waitForExit(10000));
    monitor.stop();
    if (!foreignStarted)
        GTEST_SKIP() << "another user's processes need root, setpriv and bash to start; only this user's were";
}

// The monitor reads a process it has seen before only when it has changed: an exec into a watched
// program must still count as a change.
TEST(ProcessMonitor, CatchesAProcessThatExecsIntoAWatchedProgram)
{
    QTemporaryDir dir;
    const QString name = QStringLiteral("tolvane-exec-") + newUuidText().left(8).toLower();
    const QString target = dir.filePath(name);
    const QString fifo = dir.filePath(QStringLiteral("go"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), target));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QElapsedTimer age;
    age.start();
    QProcess shell;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIFO"), fifo);
    env.insert(QStringLiteral("TARGET"), target);
    shell.setProcessEnvironment(env);
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("read x < \"$FIFO\"; exec \"$TARGET\" 60")});
    ASSERT_TRUE(shell.waitForStarted());
    const qint64 pid = shell.processId();

    ProcessMonitor monitor(fastInterval);
    Seen seen;
    std::atomic<int> ticks = 0;
    monitor.start(
        [&] {
            ++ticks;
            return QStringList{name};
        },
        terminating(monitor, seen, {pid}));
    // The shell is known to the monitor, waiting and settled (a young process is read again at every tick
    // anyway), before it becomes the watched program.
    const auto settled = std::chrono::duration_cast<std::chrono::milliseconds>(ProcessTable::Tracker::defaultSettling);
    ASSERT_TRUE(test::waitUntil([&] { return age.elapsed() > settled.count() + 100; }, 10000));
    const int seenAt = ticks;
    ASSERT_TRUE(test::waitUntil([&] { return ticks > seenAt + 3; }));
    EXPECT_TRUE(seen.forPid(pid).empty());
    const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "\n", 1), 1);
    ::close(fd);

    ASSERT_TRUE(shell.waitForFinished(10000));
    EXPECT_EQ(shell.exitStatus(), QProcess::CrashExit);
    const auto handed = seen.forPid(pid);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].first.command, target + QStringLiteral(" 60"));
    monitor.stop();
}

// What the monitor learnt of a process under one watch list must not decide under the next.
TEST(ProcessMonitor, AChangedWatchListAppliesToProcessesSeenBefore)
{
    QElapsedTimer age;
    age.start();
    ProbeProcess probe;
    ProcessMonitor monitor(fastInterval);
    Seen seen;
    std::mutex lock;
    QStringList watched{QStringLiteral("tolvane-nothing-runs-under-this-name")};
    std::atomic<int> ticks = 0;
    monitor.start(
        [&] {
            ++ticks;
            std::lock_guard guard(lock);
            return watched;
        },
        terminating(monitor, seen, {probe.pid()}));
    // A young process is read again at every tick anyway: the probe must have settled, and have been
    // seen settled, for the answer to come from what the monitor learnt.
    const auto settled = std::chrono::duration_cast<std::chrono::milliseconds>(ProcessTable::Tracker::defaultSettling);
    ASSERT_TRUE(test::waitUntil([&] { return age.elapsed() > settled.count() + 100; }, 10000));
    const int before = ticks;
    ASSERT_TRUE(test::waitUntil([&] { return ticks > before + 3; }));
    EXPECT_TRUE(seen.forPid(probe.pid()).empty());
    {
        std::lock_guard guard(lock);
        watched << probe.name();
    }
    ASSERT_TRUE(probe.waitForExit());
    EXPECT_EQ(seen.forPid(probe.pid()).size(), 1u);
    monitor.stop();
}

TEST(ProcessMonitor, ProcessIgnoringTerminateIsKilledLaterAndReportedOnce)
{
    ProbeProcess probe(ProbeProcess::Start::IgnoringTerm);
    ProcessMonitor monitor(fastInterval);
    Seen seen;
    monitor.start([&] { return QStringList{probe.name()}; }, terminating(monitor, seen, {probe.pid()}, 0.4));

    ASSERT_TRUE(probe.waitForExit());
    EXPECT_TRUE(probe.endedBySignal());
    // It lived through about twenty ticks after the first signal.
    EXPECT_EQ(seen.forPid(probe.pid()).size(), 1u);
}

TEST(ProcessMonitor, EarlierWatchedNameWinsAndArgumentsNeverMatch)
{
    ProbeProcess probe;
    // A shell whose arguments hold the probe's name, but whose executable is the shell.
    QProcess mentioning;
    mentioning.start(QStringLiteral("/bin/sh"),
                     {QStringLiteral("-c"), QStringLiteral("sleep 60; : %1-notes.txt").arg(probe.name())});
    ASSERT_TRUE(mentioning.waitForStarted());

    ProcessMonitor monitor(fastInterval);
    Seen seen;
    const QString bundleName = probe.name() + QStringLiteral(".app");
    monitor.start([&] { return QStringList{bundleName, probe.name()}; }, terminating(monitor, seen, {probe.pid()}));
    ASSERT_TRUE(probe.waitForExit());
    monitor.stop();

    const auto handed = seen.forPid(probe.pid());
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].second, bundleName);
    EXPECT_TRUE(seen.forPid(mentioning.processId()).empty());
    mentioning.kill();
    mentioning.waitForFinished();
}

TEST(ProcessMonitor, NeverHandsOverItsOwnProcessOrAnotherUsersProcess)
{
    const QString ownName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    ProbeProcess probe;
    std::unique_ptr<ProbeProcess> foreign;
    if (test::runningAsRoot())
        foreign = std::make_unique<ProbeProcess>(ProbeProcess::Start::AsNobody, probe.name());

    ProcessMonitor monitor(fastInterval);
    Seen seen;
    monitor.start([&] { return QStringList{ownName, probe.name()}; }, terminating(monitor, seen, {probe.pid()}));
    ASSERT_TRUE(probe.waitForExit());
    monitor.stop();

    EXPECT_TRUE(seen.forPid(QCoreApplication::applicationPid()).empty());
    EXPECT_FALSE(monitor.terminate(QCoreApplication::applicationPid()));
    if (foreign) {
        EXPECT_TRUE(seen.forPid(foreign->pid()).empty());
        EXPECT_FALSE(monitor.terminate(foreign->pid()));
        EXPECT_TRUE(foreign->isRunning());
    } else {
        GTEST_SKIP() << "another user's process needs root to start; only the own process was checked";
    }
}

TEST(ProcessMonitor, NeverHandsOverTheApplicationsOwnPrograms)
{
    // Copies named like the application's programs, watched by those very names.
    std::vector<std::unique_ptr<ProbeProcess>> own;
    for (const char* name : {"tolvane", "tolvane-native-host", "tolvane-helper"})
        own.push_back(std::make_unique<ProbeProcess>(ProbeProcess::Start::Plain, QString::fromLatin1(name)));
    ProbeProcess victim;
    QStringList watched{victim.name()};
    std::vector<qint64> pids{victim.pid()};
    for (const auto& probe : own) {
        watched.prepend(probe->name());
        pids.push_back(probe->pid());
    }

    ProcessMonitor monitor(fastInterval);
    Seen seen;
    monitor.start([&] { return watched; }, terminating(monitor, seen, pids));
    ASSERT_TRUE(victim.waitForExit());
    monitor.stop();
    for (const auto& probe : own) {
        SCOPED_TRACE(probe->name().toStdString());
        EXPECT_TRUE(seen.forPid(probe->pid()).empty());
        EXPECT_TRUE(probe->isRunning());
    }
}

TEST(ProcessMonitor, SparesWhatEndingWouldEndTheSession)
{
    const qint64 self = QCoreApplication::applicationPid();
    struct Case {
        ProcessEntry entry;
        bool spared;
    };
    const std::vector<Case> cases{
        {{1, QStringLiteral("/sbin/init splash"), 0}, true},
        {{self, QStringLiteral("/usr/bin/anything"), 0}, true},
        {{ownSessionLeader(), QStringLiteral("/usr/bin/gnome-session-binary"), 0}, true},
        {{999999, QStringLiteral("/usr/local/bin/tolvane"), 0, QStringLiteral("/usr/local/bin/tolvane"),
          QStringLiteral("tolvane")},
         true},
        {{999999, QStringLiteral("/usr/local/libexec/tolvane/tolvane-native-host /home/u/manifest.json"), 0,
          QStringLiteral("/usr/local/libexec/tolvane/tolvane-native-host"), QStringLiteral("tolvane-native-host")},
         true},
        {{999999, QStringLiteral("/opt/build/bin/tolvane-helper"), 0, QStringLiteral("/opt/build/bin/tolvane-helper"),
          QStringLiteral("tolvane-helper")},
         true},
        {{999999, QStringLiteral("/usr/bin/tolvane-notes"), 0, QStringLiteral("/usr/bin/tolvane-notes"),
          QStringLiteral("tolvane-notes")},
         false},
        {{999999, QStringLiteral("/usr/bin/vim tolvane"), 0, QStringLiteral("/usr/bin/vim"), QStringLiteral("vim")},
         false},
        // Only the file it runs tells, where it is known: a name taken with "exec -a" spares nothing.
        {{999999, QStringLiteral("tolvane 60"), 0, QStringLiteral("tolvane"), QStringLiteral("procsvic")}, false},
        {{999999, QStringLiteral("/tmp/links/other"), 0, QStringLiteral("/tmp/links/other"), QStringLiteral("tolvane")},
         true},
        // A file that cannot be read, or a table line that does not tell it: nothing the starter cannot
        // choose names the program.
        {{999999, QStringLiteral("/opt/tolvane-helper"), 0, QStringLiteral("/opt/tolvane-helper"), QString()}, false},
        {{999999, QStringLiteral("tolvane-native-host"), 0, QStringLiteral("tolvane-native-host"), QString()}, false},
        {{999999, QString(), 0, QString(), QString()}, false},
        {{999999, QStringLiteral("/usr/local/bin/tolvane"), 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.command.toStdString());
        EXPECT_EQ(ProcessMonitor::isSpared(c.entry), c.spared);
    }
    // The kernel's name of a program that cannot be read is the file's, or the one it gave itself.
    ProcessEntry named{999999, QStringLiteral("other 60"), 0, QStringLiteral("other"), QString()};
    named.taskName = QStringLiteral("tolvane");
    EXPECT_FALSE(ProcessMonitor::isSpared(named));
}

TEST(ProcessMonitor, TerminateRefusesWhatItMustNotSignal)
{
    ProbeProcess probe;
    ProcessMonitor monitor;
    EXPECT_FALSE(monitor.terminate(0));
    EXPECT_FALSE(monitor.terminate(1));
    EXPECT_FALSE(monitor.terminate(-5));
    EXPECT_FALSE(monitor.terminate(qint64(1) << 40));
    EXPECT_FALSE(monitor.terminate(QCoreApplication::applicationPid()));
    // Another start time means another process that was given the same pid.
    EXPECT_FALSE(monitor.terminate(probe.pid(), 1.0, 1));
    EXPECT_TRUE(probe.isRunning());
    EXPECT_TRUE(monitor.terminate(probe.pid(), 1.0));
    ASSERT_TRUE(probe.waitForExit());
    EXPECT_FALSE(monitor.terminate(probe.pid()));
}

TEST(ProcessMonitor, StartReplacesTheHandlerAndStopEndsHandOvers)
{
    ProbeProcess probe;
    ProcessMonitor monitor(fastInterval);
    Seen first;
    Seen second;
    monitor.start([] { return QStringList(); }, terminating(monitor, first, {probe.pid()}));
    monitor.start([&] { return QStringList{probe.name()}; }, terminating(monitor, second, {probe.pid()}));
    ASSERT_TRUE(probe.waitForExit());
    EXPECT_TRUE(first.forPid(probe.pid()).empty());
    EXPECT_EQ(second.forPid(probe.pid()).size(), 1u);

    ProbeProcess later;
    Seen afterStop;
    monitor.start([&] { return QStringList{later.name()}; }, terminating(monitor, afterStop, {}));
    monitor.stop();
    EXPECT_FALSE(monitor.isRunning());
    // Ten intervals without a hand-over: a stopped monitor does not tick.
    const qsizetype before = qsizetype(afterStop.forPid(later.pid()).size());
    EXPECT_FALSE(test::waitUntil([&] { return afterStop.forPid(later.pid()).size() > size_t(before); }, 200));
    EXPECT_TRUE(later.isRunning());
}

TEST(ProcessMonitor, SnapshotShowsRealProcesses)
{
    ProbeProcess probe;
    ProcessMonitor monitor;
    const std::vector<ProcessEntry> table = monitor.snapshot();
    const auto found =
        std::find_if(table.begin(), table.end(), [&](const ProcessEntry& e) { return e.pid == probe.pid(); });
    ASSERT_NE(found, table.end());
    EXPECT_EQ(found->executable(), probe.name());
    EXPECT_TRUE(std::any_of(table.begin(), table.end(),
                            [](const ProcessEntry& e) { return e.pid == QCoreApplication::applicationPid(); }));
}
