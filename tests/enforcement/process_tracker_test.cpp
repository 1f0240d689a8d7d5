#include "platform/process_tracker.h"

#include "as_nobody.h"
#include "base/identifiers.h"
#include "enforcement/process_monitor.h"
#include "first_thread_ends.h"
#include "platform/process_control.h"
#include "platform/process_files.h"
#include "platform/process_names.h"
#include "support/child_signal.h"
#include "support/file_lock_holder.h"
#include "support/file_override.h"
#include "support/process_wait.h"
#include "support/qt_printers.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <functional>
#include <future>
#include <ostream>
#include <thread>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace tolvane::ProcessTable {

// Failures name the rows, not their bytes.
[[maybe_unused]] static void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.pid << " uid " << row.uid << " started " << row.startTime << " \"" << row.command.toStdString()
         << "\" program \"" << row.program.value_or(QStringLiteral("(none)")).toStdString() << "\" file \""
         << row.file.toStdString() << '"';
}

} // namespace tolvane::ProcessTable

using namespace tolvane;
using ProcessTable::Row;

namespace {

// Real processes whose rows only this test can produce: copies of sleep named after a tag no other
// process holds, short enough to be a process name whole.
class TrackedChildren {
public:
    TrackedChildren()
        : m_tag(QStringLiteral("tvq") + newUuidText().left(8).toLower())
    {
        for (const char* suffix : {"a", "b", "z"})
            QFile::copy(QStringLiteral("/bin/sleep"), copy(suffix));
    }

    ~TrackedChildren()
    {
        for (QProcess* process : m_processes) {
            process->kill();
            process->waitForFinished();
            delete process;
        }
    }

    QString copy(const char* suffix) const { return m_dir.filePath(m_tag + QLatin1StringView(suffix)); }
    QString fifo(const char* name) const { return m_dir.filePath(QLatin1StringView(name)); }
    bool shows(const QString& command) const { return command.contains(m_tag); }
    // A filter's test: the command line holds the tag.
    std::function<bool(const ProcessTable::Names&)> inCommand() const
    {
        return [this](const ProcessTable::Names& names) { return shows(names.command); };
    }

    QProcess& start(const QString& program, const QStringList& arguments, const QStringList& environment = {})
    {
        auto* process = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& each : environment)
            env.insert(each.section(u'=', 0, 0), each.section(u'=', 1));
        process->setProcessEnvironment(env);
        process->setStandardInputFile(QProcess::nullDevice());
        process->start(program, arguments);
        process->waitForStarted();
        m_processes.push_back(process);
        return *process;
    }

private:
    QTemporaryDir m_dir;
    QString m_tag;
    std::vector<QProcess*> m_processes;
};

// Lets a shell waiting in "read x < FIFO" go on.
void releaseTrackedShell(const QString& fifo)
{
    const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "\n", 1), 1);
    ::close(fd);
}

std::optional<Row> trackedRow(const std::vector<Row>& rows, qint64 pid)
{
    for (const Row& each : rows) {
        if (each.pid == pid)
            return each;
    }
    return std::nullopt;
}

// A tracker and the full read it must agree with, under one filter of this user's processes.
class TrackerAndFullRead {
public:
    // Every process is looked at in every read, none rests: each read must agree.
    explicit TrackerAndFullRead(std::function<bool(const ProcessTable::Names&)> keeps,
                                std::chrono::seconds settling = std::chrono::seconds(0))
        : m_tracker(settling, QStringLiteral("/proc"), 1)
        , m_filter{.user = ownUserId(), .names = std::move(keeps)}
    {
    }

    std::vector<Row> full() const { return ProcessTable::read(m_filter).value_or(std::vector<Row>()); }
    std::vector<Row> tracked() { return m_tracker.read(m_filter).value_or(std::vector<Row>()); }
    // Waits until a full read has the process with its command line ending so: started and past its exec.
    bool fullReadShows(qint64 pid, QStringView ending) const
    {
        return test::waitForProcess([&] {
            const std::optional<Row> row = trackedRow(full(), pid);
            return row && row->command.endsWith(ending);
        });
    }

private:
    ProcessTable::Tracker m_tracker;
    ProcessTable::Filter m_filter;
};

} // namespace

// The numbers the documentation gives for the monitor's reads; the tests here drive each one through its
// constant.
TEST(ProcessTracker, ItsCadenceIsTheDocumentedOne)
{
    EXPECT_EQ(ProcessMonitor::defaultInterval, 0.5);
    EXPECT_EQ(ProcessTable::Tracker::defaultSettling, std::chrono::seconds(2));
    EXPECT_EQ(ProcessTable::Tracker::listingEvery, 64u);
    EXPECT_EQ(ProcessTable::Tracker::defaultRestingTurn, 4u);
    EXPECT_EQ(ProcessTable::Files::namedCommandBytes, 16 * 1024);
}

TEST(ProcessTracker, SeesWhatAFullReadSeesAsProcessesStartExecAndEnd)
{
    // Settled from the start, only the executable link tells the tracker of the exec; still settling, each
    // look reads the command lines again too.
    for (const std::chrono::seconds settling : {std::chrono::seconds(0), std::chrono::seconds(600)}) {
        SCOPED_TRACE(settling.count());
        TrackedChildren children;
        ASSERT_EQ(::mkfifo(QFile::encodeName(children.fifo("exec")).constData(), 0600), 0);
        TrackerAndFullRead reads(children.inCommand(), settling);

        // Until it execs, the shell's command line does not hold the tag: the filter leaves it out.
        QProcess& execer = children.start(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("read x < \"$FIFO\"; exec \"$TARGET\" 60")},
            {QStringLiteral("FIFO=") + children.fifo("exec"), QStringLiteral("TARGET=") + children.copy("a")});
        QProcess& plain = children.start(children.copy("b"), {QStringLiteral("60")});
        // The child is left unreaped when its shell has become sleep: killed, it stays a zombie.
        QProcess& parent = children.start(QStringLiteral("/bin/sh"),
                                          {QStringLiteral("-c"), QStringLiteral("\"$CHILD\" 60 & exec sleep 60")},
                                          {QStringLiteral("CHILD=") + children.copy("z")});
        ASSERT_TRUE(test::waitForProcess([&] {
            const std::vector<Row> rows = reads.full();
            return rows.size() == 2 &&
                   std::all_of(rows.begin(), rows.end(), [](const Row& row) { return row.command.endsWith(u" 60"); });
        }));
        EXPECT_EQ(reads.tracked(), reads.full());
        EXPECT_EQ(reads.tracked(), reads.full());
        ASSERT_FALSE(trackedRow(reads.tracked(), execer.processId()).has_value());

        // One that starts after the tracker has learnt the others.
        QProcess& late = children.start(children.copy("b"), {QStringLiteral("61")});
        ASSERT_TRUE(reads.fullReadShows(late.processId(), u" 61"));
        const std::vector<Row> afterStart = reads.tracked();
        EXPECT_EQ(afterStart, reads.full());
        EXPECT_TRUE(trackedRow(afterStart, late.processId()).has_value());

        ASSERT_NO_FATAL_FAILURE(releaseTrackedShell(children.fifo("exec")));
        // Midway through the exec the process shows as "[name]" for a moment, to a full read too.
        const QString execed = children.copy("a") + QStringLiteral(" 60");
        ASSERT_TRUE(test::waitForProcess([&] {
            const std::optional<Row> row = trackedRow(reads.full(), execer.processId());
            return row && row->command == execed;
        }));
        const std::vector<Row> afterExec = reads.tracked();
        EXPECT_EQ(afterExec, reads.full());
        ASSERT_TRUE(trackedRow(afterExec, execer.processId()).has_value());
        EXPECT_EQ(trackedRow(afterExec, execer.processId())->command, execed);

        qint64 zombie = 0;
        for (const Row& each : reads.full()) {
            if (each.command.startsWith(children.copy("z")))
                zombie = each.pid;
        }
        ASSERT_GT(zombie, 0);
        ASSERT_TRUE(test::signalChild(zombie, SIGKILL, parent.processId()));
        ASSERT_TRUE(test::waitForProcess([&] {
            const std::optional<Row> row = trackedRow(reads.full(), zombie);
            return row && row->command.endsWith(QStringLiteral("<defunct>"));
        }));
        const std::vector<Row> afterZombie = reads.tracked();
        EXPECT_EQ(afterZombie, reads.full());
        ASSERT_TRUE(trackedRow(afterZombie, zombie).has_value());
        EXPECT_EQ(trackedRow(afterZombie, zombie)->command,
                  QLatin1Char('[') + QFileInfo(children.copy("z")).fileName() + QStringLiteral("] <defunct>"));

        const qint64 ended = plain.processId();
        plain.kill();
        plain.waitForFinished();
        ASSERT_FALSE(trackedRow(reads.full(), ended).has_value());
        const std::vector<Row> afterEnd = reads.tracked();
        EXPECT_EQ(afterEnd, reads.full());
        EXPECT_FALSE(trackedRow(afterEnd, ended).has_value());
        EXPECT_EQ(afterEnd.size(), 3u);
    }
}

// One process ends and another starts between two looks, so as many tasks run as before: the new one is
// seen and the ended one is gone, as a full read has them.
TEST(ProcessTracker, SeesAProcessThatStartsAsAnotherEnds)
{
    TrackedChildren children;
    TrackerAndFullRead reads(children.inCommand());

    QProcess& first = children.start(children.copy("a"), {QStringLiteral("60")});
    ASSERT_TRUE(test::waitForProcess([&] { return trackedRow(reads.full(), first.processId()).has_value(); }));
    EXPECT_EQ(reads.tracked(), reads.full());
    EXPECT_EQ(reads.tracked(), reads.full());

    const qint64 ended = first.processId();
    first.kill();
    first.waitForFinished();
    QProcess& second = children.start(children.copy("b"), {QStringLiteral("60")});
    ASSERT_TRUE(reads.fullReadShows(second.processId(), u" 60"));
    const std::vector<Row> after = reads.tracked();
    EXPECT_EQ(after, reads.full());
    EXPECT_TRUE(trackedRow(after, second.processId()).has_value());
    EXPECT_FALSE(trackedRow(after, ended).has_value());
}

// The point of the tracker: a settled process that neither execs nor ends is not read again, so a title it
// sets in place is not seen; one still settling is read at every look and its title is seen at once.
TEST(ProcessTracker, ReadsOnlyUnsettledProcessesAgain)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/perl")))
        GTEST_SKIP() << "perl sets a process title in place; it is not installed";
    struct Case {
        const char* name;
        std::chrono::seconds settling;
        bool titleSeen;
    };
    for (const Case& c :
         {Case{"settled", std::chrono::seconds(0), false}, Case{"settling", std::chrono::seconds(600), true}}) {
        SCOPED_TRACE(c.name);
        TrackedChildren children;
        ASSERT_EQ(::mkfifo(QFile::encodeName(children.fifo("title")).constData(), 0600), 0);
        ProcessTable::Tracker tracker(c.settling);
        const ProcessTable::Filter filter{.user = ownUserId(), .names = children.inCommand()};
        QProcess& titled = children.start(
            QStringLiteral("/usr/bin/perl"),
            {QStringLiteral("-e"), QStringLiteral("open(F, '<', $ENV{FIFO}); <F>; $0 = $ENV{TITLE}; sleep 60")},
            {QStringLiteral("FIFO=") + children.fifo("title"), QStringLiteral("TITLE=") + children.copy("t")});
        // Past the exec: from then on the executable link stays as it is.
        ASSERT_TRUE(test::waitForProcess([&] {
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(titled.processId()));
            return cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().startsWith("/usr/bin/perl");
        }));
        // Looked at twice: still settling at the second look, it stays so until it is old enough.
        ASSERT_TRUE(tracker.read(filter).has_value());
        ASSERT_TRUE(tracker.read(filter).has_value());
        // The sweep reads a settled process's command line again at one read in `listingEvery`, in turns by
        // its id: the look that follows the title must not be this process's turn.
        for (quint64 reads = 2; (quint64(titled.processId()) + reads + 1) % ProcessTable::Tracker::listingEvery == 0;
             ++reads)
            ASSERT_TRUE(tracker.read(filter).has_value());
        ASSERT_NO_FATAL_FAILURE(releaseTrackedShell(children.fifo("title")));
        ASSERT_TRUE(test::waitForProcess([&] {
            return trackedRow(ProcessTable::read(filter).value_or(std::vector<Row>()), titled.processId()).has_value();
        }));
        EXPECT_EQ(trackedRow(tracker.read(filter).value_or(std::vector<Row>()), titled.processId()).has_value(),
                  c.titleSeen);
    }
}

// A process that starts after the tracker has learnt the table is seen whether a few ids were handed out
// since (each is looked up) or many (more than are worth looking up one by one).
TEST(ProcessTracker, SeesANewProcessAfterFewOrManyOthers)
{
    for (const int others : {0, 3, int(ProcessTable::Tracker::probeLimit) * 2}) {
        SCOPED_TRACE(others);
        TrackedChildren children;
        TrackerAndFullRead reads(children.inCommand());
        QProcess& first = children.start(children.copy("a"), {QStringLiteral("60")});
        ASSERT_TRUE(test::waitForProcess([&] { return trackedRow(reads.full(), first.processId()).has_value(); }));
        EXPECT_EQ(reads.tracked(), reads.full());
        EXPECT_EQ(reads.tracked(), reads.full());

        for (int i = 0; i < others; ++i) {
            QProcess done;
            done.start(QStringLiteral("/bin/true"), {});
            ASSERT_TRUE(done.waitForFinished());
        }
        QProcess& late = children.start(children.copy("b"), {QStringLiteral("60")});
        ASSERT_TRUE(reads.fullReadShows(late.processId(), u" 60"));
        const std::vector<Row> after = reads.tracked();
        EXPECT_EQ(after, reads.full());
        EXPECT_TRUE(trackedRow(after, late.processId()).has_value());
    }
}

// /proc has a folder for every thread's id, though it lists only processes: a thread started after the
// tracker learnt the table is not taken for a process.
TEST(ProcessTracker, LeavesOutAThreadStartedSince)
{
    QFile own(QStringLiteral("/proc/self/cmdline"));
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    const QString ownCommand = QString::fromUtf8(own.readAll().replace('\0', ' ').trimmed());
    TrackerAndFullRead reads([&](const ProcessTable::Names& names) { return names.command == ownCommand; });
    ASSERT_EQ(reads.full().size(), 1u);
    EXPECT_EQ(reads.tracked(), reads.full());
    EXPECT_EQ(reads.tracked(), reads.full());

    std::promise<void> release;
    std::thread thread([done = release.get_future()] { done.wait(); });
    const std::vector<Row> withThread = reads.tracked();
    release.set_value();
    thread.join();
    EXPECT_EQ(withThread, reads.full());
    EXPECT_EQ(withThread.size(), 1u);
}

// A program whose first thread ends while a second one runs on shows as a zombie without executable link or
// command line; both reads name it from the thread that runs on, whether the tracker learnt it before the
// first thread ended or after, and after that thread has handed over to another and ended too, or execs.
TEST(ProcessTracker, NamesAProcessWhoseFirstThreadEndedByAThreadThatRunsOn)
{
    TrackedChildren children;
    const QString image = children.copy("t");
    ASSERT_TRUE(QFile::copy(test::firstThreadEndsProgram(), image));
    TrackerAndFullRead reads(children.inCommand());
    QProcess program;
    const QStringList arguments{QStringLiteral("wait"), QStringLiteral("hand-over"), QStringLiteral("exec"),
                                children.copy("a"), QStringLiteral("60")};
    program.start(image, arguments);
    ASSERT_TRUE(program.waitForStarted());
    const qint64 pid = program.processId();
    ASSERT_TRUE(reads.fullReadShows(pid, u" 60"));
    EXPECT_EQ(reads.tracked(), reads.full());
    EXPECT_EQ(reads.tracked(), reads.full());
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    const auto threads = [&] { return tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot); };
    const QString command = image + u' ' + arguments.join(u' ');

    // Each line on its input is a step: the first thread ends, the one that runs on hands over, the last execs.
    std::optional<TrackerAndFullRead> fresh;
    for (const bool handOver : {false, true}) {
        SCOPED_TRACE(handOver ? "handed over" : "the first thread ended");
        const QStringList before = threads();
        program.write("\n");
        ASSERT_TRUE(program.waitForBytesWritten());
        // The first thread stays listed as it ends; one that hands over is gone.
        ASSERT_TRUE(test::waitForProcess([&] {
            const QStringList now = threads();
            return test::showsAsZombie(pid) && now.size() == 2 && (now != before) == handOver;
        }));
        if (!fresh)
            fresh.emplace(children.inCommand());
        for (TrackerAndFullRead* each : {&reads, &*fresh}) {
            const std::vector<Row> after = each->tracked();
            EXPECT_EQ(after, each->full());
            const std::optional<Row> row = trackedRow(after, pid);
            ASSERT_TRUE(row.has_value());
            EXPECT_EQ(row->command, command);
            EXPECT_EQ(row->program, image);
            EXPECT_EQ(row->file, QFileInfo(image).fileName());
        }
    }
    program.write("\n");
    ASSERT_TRUE(program.waitForBytesWritten());
    // The command before ends the same way.
    const QString execed = children.copy("a") + QStringLiteral(" 60");
    ASSERT_TRUE(test::waitForProcess([&] {
        const std::optional<Row> row = trackedRow(reads.full(), pid);
        return row && row->command == execed;
    }));
    for (TrackerAndFullRead* each : {&reads, &*fresh}) {
        const std::vector<Row> after = each->tracked();
        EXPECT_EQ(after, each->full());
        const std::optional<Row> row = trackedRow(after, pid);
        ASSERT_TRUE(row.has_value());
        EXPECT_EQ(row->file, QFileInfo(children.copy("a")).fileName());
    }
    program.kill();
    program.waitForFinished();
}

// Started under other names than the files they run, settled, then exec'd: the tracker learns the new
// names as a full read gives them, and only the file's name holds the tag.
TEST(ProcessTracker, SeesWhatAFullReadSeesOfProgramsStartedUnderOtherNames)
{
    if (!QFile::exists(QStringLiteral("/bin/bash")))
        GTEST_SKIP() << "bash starts programs under another name; it is not installed";
    TrackedChildren children;
    const QString spaced = QFileInfo(children.copy("a")).dir().filePath(QStringLiteral("with space"));
    ASSERT_TRUE(QDir().mkpath(spaced));
    ASSERT_TRUE(QFile::link(children.copy("a"), QFileInfo(children.copy("a")).dir().filePath(QStringLiteral("other"))));
    const QString tag = QFileInfo(children.copy("")).fileName();
    TrackerAndFullRead reads([tag](const ProcessTable::Names& names) { return names.file.contains(tag); });
    struct Way {
        const char* name;
        const char* script;
    };
    const Way ways[] = {
        {"a link of another name", R"sh(exec "$DIR/other" 60)sh"},
        {"another name given to exec", R"sh(exec -a innocent "$DIR/with space/../$(basename "$TARGET")" 60)sh"},
        {"a descriptor's path", R"sh(exec 3< "$TARGET"; exec -a "with space/innocent" /proc/self/fd/3 60)sh"},
    };
    std::vector<std::pair<qint64, QString>> started;
    for (const Way& way : ways) {
        const QString fifo = children.fifo(way.name);
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QProcess& shell = children.start(
            QStringLiteral("/bin/bash"),
            {QStringLiteral("-c"), QStringLiteral("read x < \"$FIFO\"; ") + QLatin1StringView(way.script)},
            {QStringLiteral("FIFO=") + fifo, QStringLiteral("TARGET=") + children.copy("a"),
             QStringLiteral("DIR=") + QFileInfo(children.copy("a")).path()});
        started.emplace_back(shell.processId(), fifo);
    }
    EXPECT_EQ(reads.tracked(), reads.full());
    EXPECT_EQ(reads.tracked(), reads.full());
    EXPECT_TRUE(reads.full().empty());

    for (const auto& [pid, fifo] : started)
        ASSERT_NO_FATAL_FAILURE(releaseTrackedShell(fifo));
    for (const auto& [pid, fifo] : started)
        ASSERT_TRUE(reads.fullReadShows(pid, u" 60"));
    const std::vector<Row> after = reads.tracked();
    EXPECT_EQ(after, reads.full());
    ASSERT_EQ(after.size(), 3u);
    for (const Row& row : after) {
        EXPECT_EQ(row.file, tag + u'a');
        EXPECT_FALSE(row.program.value_or(QString()).contains(tag));
    }
}

// A settled process that execs the same file under another name keeps its link and its name in "stat":
// only its command line tells, and the tracker reads that again within one listing period.
TEST(ProcessTracker, SeesAnExecOfTheSameFileUnderAnotherNameWithinAListingPeriod)
{
    if (!QFile::exists(QStringLiteral("/bin/bash")))
        GTEST_SKIP() << "bash starts programs under another name; it is not installed";
    TrackedChildren children;
    ASSERT_EQ(::mkfifo(QFile::encodeName(children.fifo("exec")).constData(), 0600), 0);
    TrackerAndFullRead reads(
        [&](const ProcessTable::Names& names) { return names.program && children.shows(*names.program); });
    // "; :" keeps bash from becoming sleep: the process goes on running bash.
    QProcess& shell = children.start(
        QStringLiteral("/bin/bash"),
        {QStringLiteral("-c"), QStringLiteral("read x < \"$FIFO\"; exec -a \"$NAME\" /bin/bash -c 'sleep 60; :'")},
        {QStringLiteral("FIFO=") + children.fifo("exec"), QStringLiteral("NAME=") + children.copy("s")});
    EXPECT_EQ(reads.tracked(), reads.full());
    EXPECT_EQ(reads.tracked(), reads.full());
    EXPECT_TRUE(reads.full().empty());

    ASSERT_NO_FATAL_FAILURE(releaseTrackedShell(children.fifo("exec")));
    ASSERT_TRUE(reads.fullReadShows(shell.processId(), u"sleep 60; :"));
    quint64 looks = 0;
    std::vector<Row> tracked;
    do {
        tracked = reads.tracked();
        ++looks;
    } while (tracked != reads.full() && looks <= ProcessTable::Tracker::listingEvery);
    EXPECT_LE(looks, ProcessTable::Tracker::listingEvery);
    EXPECT_EQ(tracked, reads.full());
    ASSERT_TRUE(trackedRow(tracked, shell.processId()).has_value());
    EXPECT_EQ(trackedRow(tracked, shell.processId())->program, children.copy("s"));
}

// Images the user cannot read (mode 0111) make their processes untraceable to the user: their executable
// links cannot be read before or after an exec. The name in "stat" tells of it at the next look. Only an
// ordinary user meets this: as root the test runs itself again as nobody.
TEST(ProcessTracker, SeesAnExecWhereTheLinksCannotBeRead)
{
    if (::geteuid() == 0) {
        test::runAgainAsNobody("ProcessTracker.SeesAnExecWhereTheLinksCannotBeRead");
        return;
    }
    if (!QFile::exists(QStringLiteral("/bin/bash")))
        GTEST_SKIP() << "bash is the unreadable program that execs; it is not installed";
    TrackedChildren children;
    const QString shellCopy = QFileInfo(children.copy("a")).dir().filePath(QStringLiteral("bashx"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/bash"), shellCopy));
    for (const QString& image : {shellCopy, children.copy("a")})
        ASSERT_TRUE(QFile::setPermissions(image, QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
    ASSERT_EQ(::mkfifo(QFile::encodeName(children.fifo("exec")).constData(), 0600), 0);
    TrackerAndFullRead reads(children.inCommand());

    QProcess& shell = children.start(
        shellCopy, {QStringLiteral("-c"), QStringLiteral("read x < \"$FIFO\"; exec \"$TARGET\" 60")},
        {QStringLiteral("FIFO=") + children.fifo("exec"), QStringLiteral("TARGET=") + children.copy("a")});
    const QByteArray link = QFile::encodeName(QStringLiteral("/proc/%1/exe").arg(shell.processId()));
    ASSERT_TRUE(test::waitUntil([&] {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(shell.processId()));
        return cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().startsWith(QFile::encodeName(shellCopy));
    }));
    char target[4096];
    if (::readlink(link.constData(), target, sizeof target) >= 0)
        GTEST_SKIP() << "this user can read the link of a program whose image it cannot read (a tracing capability?)";
    EXPECT_EQ(reads.tracked(), reads.full());
    EXPECT_EQ(reads.tracked(), reads.full());
    EXPECT_TRUE(reads.full().empty());

    ASSERT_NO_FATAL_FAILURE(releaseTrackedShell(children.fifo("exec")));
    ASSERT_TRUE(reads.fullReadShows(shell.processId(), u" 60"));
    ASSERT_LT(::readlink(link.constData(), target, sizeof target), 0);
    const std::vector<Row> after = reads.tracked();
    EXPECT_EQ(after, reads.full());
    ASSERT_TRUE(trackedRow(after, shell.processId()).has_value());
    EXPECT_EQ(trackedRow(after, shell.processId())->file, QString());
}

namespace {

// A /proc of the test's own making: process folders holding the files the tracker reads, and "loadavg".
class FakeProc {
public:
    struct Process {
        QByteArray name;
        QByteArray cmdline;
        // The executable link's target; none: the link cannot be read.
        QByteArray exe;
        char state = 'S';
        bool kernelThread = false;
        // The size of its memory: 0 for a kernel thread and an ending process.
        quint64 memory = 1 << 20;
        // Its real user; none: this process's.
        std::optional<quint32> uid = std::nullopt;
        // Clock ticks after boot.
        quint64 startTime = 100;
    };

    QString root() const { return m_dir.path(); }

    void setLastPid(qint64 pid)
    {
        ASSERT_NO_FATAL_FAILURE(
            write(QStringLiteral("loadavg"), "0.10 0.20 0.30 1/99 " + QByteArray::number(pid) + '\n'));
    }

    // In a new folder, as the kernel makes one when an id is given to a new process.
    void put(qint64 pid, const Process& process)
    {
        const QString folder = QString::number(pid);
        const QString fresh = folder + QStringLiteral(".new");
        ASSERT_TRUE(QDir(root()).mkdir(fresh));
        ASSERT_NO_FATAL_FAILURE(write(fresh + QStringLiteral("/cmdline"), process.cmdline));
        ASSERT_NO_FATAL_FAILURE(writeStatus(pid, fresh, process));
        ASSERT_NO_FATAL_FAILURE(rename(pid, fresh, process));
        if (!process.exe.isEmpty()) {
            ASSERT_EQ(
                ::symlink(process.exe.constData(), QFile::encodeName(path(fresh + QStringLiteral("/exe"))).constData()),
                0);
        }
        if (QFileInfo::exists(path(folder))) {
            ASSERT_TRUE(
                QDir(root()).rename(folder, QStringLiteral("ended-") + folder + u'-' + QString::number(++m_ended)));
        }
        ASSERT_TRUE(QDir(root()).rename(fresh, folder));
    }

    // The process runs another file from now on, as after an exec in place that kept its name.
    void relink(qint64 pid, const QByteArray& exe)
    {
        const QByteArray link = QFile::encodeName(path(QString::number(pid) + QStringLiteral("/exe")));
        ::unlink(link.constData());
        ASSERT_EQ(::symlink(exe.constData(), link.constData()), 0);
    }

    // Its folder and real user become `uid`'s, as after a set-id exec (only for root).
    void setOwner(qint64 pid, const Process& process, quint32 uid)
    {
        const QString folder = QString::number(pid);
        ASSERT_EQ(::chown(QFile::encodeName(path(folder)).constData(), uid, gid_t(-1)), 0);
        Process owned = process;
        owned.uid = uid;
        ASSERT_NO_FATAL_FAILURE(writeStatus(pid, folder, owned));
    }

    // Gives the process another name in place, as a process that renames itself.
    void rename(qint64 pid, const QString& folder, const Process& process)
    {
        const quint64 flags = process.kernelThread ? 0x00200000 : 0x00400100;
        ASSERT_NO_FATAL_FAILURE(write(
            folder + QStringLiteral("/stat"),
            QByteArray::number(pid) + " (" + process.name + ") " + process.state + " 1 " + QByteArray::number(pid) +
                ' ' + QByteArray::number(pid) + " 0 -1 " + QByteArray::number(flags) + " 0 0 0 0 0 0 0 0 20 0 1 0 " +
                QByteArray::number(process.startTime) + ' ' + QByteArray::number(process.memory) + " 0\n"));
        ASSERT_NO_FATAL_FAILURE(write(folder + QStringLiteral("/comm"), process.name + '\n'));
    }
    void rename(qint64 pid, const Process& process)
    {
        ASSERT_NO_FATAL_FAILURE(rename(pid, QString::number(pid), process));
    }
    // Writes its command line over in place, as a program that sets its title.
    void setCommandLine(qint64 pid, const QByteArray& cmdline)
    {
        ASSERT_NO_FATAL_FAILURE(write(QString::number(pid) + QStringLiteral("/cmdline"), cmdline));
    }

    QString path(const QString& name) const { return QDir(root()).filePath(name); }

private:
    void writeStatus(qint64 pid, const QString& folder, const Process& process) const
    {
        ASSERT_NO_FATAL_FAILURE(write(folder + QStringLiteral("/status"),
                                      "Name:\t" + process.name + "\nTgid:\t" + QByteArray::number(pid) + "\nPid:\t" +
                                          QByteArray::number(pid) + "\nUid:\t" +
                                          QByteArray::number(process.uid.value_or(ownUserId())) + '\n'));
    }
    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QTemporaryDir m_dir;
    int m_ended = 0;
};

} // namespace

// Kernel threads are never looked at between listings. Once the ids have wrapped around, one that ended
// may have its id handed to a new process: the tracker sees that process at the next look.
TEST(ProcessTracker, SeesAProcessGivenTheIdOfAKernelThreadThatEnded)
{
    FakeProc proc;
    ASSERT_NO_FATAL_FAILURE(proc.put(30, {.name = "sleep",
                                          .cmdline = QByteArray("/bin/sleep\0"
                                                                "9\0",
                                                                13),
                                          .exe = "/usr/bin/sleep"}));
    ASSERT_NO_FATAL_FAILURE(proc.put(
        50, {.name = "kworker/1:2", .cmdline = {}, .exe = {}, .state = 'I', .kernelThread = true, .memory = 0}));
    const auto blocked = [](const ProcessTable::Names& names) { return names.file == u"blockme"; };
    ProcessTable::Tracker tracker(std::chrono::seconds(0), proc.root());
    const ProcessTable::Filter filter{.user = ownUserId(), .names = blocked};
    for (const qint64 last : {40, 45}) {
        ASSERT_NO_FATAL_FAILURE(proc.setLastPid(last));
        ASSERT_EQ(tracker.read(filter), std::vector<Row>());
    }
    EXPECT_EQ(tracker.knownCount(), 2u);

    ASSERT_NO_FATAL_FAILURE(
        proc.put(50, {.name = "blockme", .cmdline = QByteArray("/opt/blockme\0", 13), .exe = "/opt/blockme"}));
    ASSERT_NO_FATAL_FAILURE(proc.setLastPid(50));
    const std::vector<Row> rows = tracker.read(filter).value_or(std::vector<Row>());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].pid, 50);
    EXPECT_EQ(rows[0].program, QStringLiteral("/opt/blockme"));
    EXPECT_EQ(rows[0].file, QStringLiteral("blockme"));
}

// A process started without any arguments (argv {NULL}: the kernel gives it one empty argument) settles
// like the rest: a name it gives itself later is not read at every look. An ending process, its memory
// let go and not yet a zombie, is read again until it is one.
TEST(ProcessTracker, SettlesAProcessWithoutArgumentsButNotAnEndingOne)
{
    FakeProc proc;
    const FakeProc::Process argless{.name = "argless", .cmdline = QByteArray(1, '\0'), .exe = "/opt/argless"};
    const FakeProc::Process ending{.name = "ending", .cmdline = {}, .exe = {}, .memory = 0};
    // Ids whose sweep (each process's command line read again once in a while) is not in these reads.
    ASSERT_NO_FATAL_FAILURE(proc.put(50, argless));
    ASSERT_NO_FATAL_FAILURE(proc.put(51, ending));
    ASSERT_NO_FATAL_FAILURE(proc.setLastPid(70));
    QStringList shown;
    ProcessTable::Tracker tracker(std::chrono::seconds(0), proc.root());
    const ProcessTable::Filter filter{.user = ownUserId(), .names = [&shown](const ProcessTable::Names& names) {
                                          shown << names.command;
                                          return false;
                                      }};
    for (int look = 0; look < 3; ++look)
        ASSERT_TRUE(tracker.read(filter).has_value());
    shown.removeDuplicates();
    shown.sort();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("[argless]"), QStringLiteral("[ending]")}));

    FakeProc::Process renamed = argless;
    renamed.name = "renamed";
    FakeProc::Process ended = ending;
    ended.name = "ended";
    ASSERT_NO_FATAL_FAILURE(proc.rename(50, renamed));
    ASSERT_NO_FATAL_FAILURE(proc.rename(51, ended));
    shown.clear();
    ASSERT_TRUE(tracker.read(filter).has_value());
    shown.sort();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("[argless]"), QStringLiteral("[ended]")}));
}

// Another user's process is never acted on: of its files only "stat" is read, once, for its start; its
// command line, however long, never. Its folder's owner tells when it comes to belong to the filter's user
// (a set-id exec, a login), and then it is learnt whole at the next look.
TEST(ProcessTracker, ReadsOfAnotherUsersProcessOnlyItsStartAndOwner)
{
    FakeProc proc;
    const FakeProc::Process titled{
        .name = "cat", .cmdline = QByteArray("a ").repeated(60000) + '\0', .exe = "/usr/bin/cat"};
    const FakeProc::Process blocked{.name = "blockme",
                                    .cmdline = QByteArray("/opt/blockme\0"
                                                          "9\0",
                                                          15),
                                    .exe = "/opt/blockme"};
    ASSERT_NO_FATAL_FAILURE(proc.put(30, titled));
    ASSERT_NO_FATAL_FAILURE(proc.put(31, blocked));
    const int events = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(events, 0);
    for (const char* folder : {"30", "31"})
        ASSERT_GE(
            ::inotify_add_watch(events, QFile::encodeName(proc.path(QLatin1StringView(folder))).constData(), IN_OPEN),
            0);
    // Another user than the one that owns the folders.
    const quint32 other = ownUserId() + 4242;
    QStringList tested;
    ProcessTable::Tracker tracker(std::chrono::seconds(0), proc.root());
    const ProcessTable::Filter filter{.user = other, .names = [&tested](const ProcessTable::Names& names) {
                                          tested << names.command.left(20);
                                          return true;
                                      }};
    ASSERT_NO_FATAL_FAILURE(proc.setLastPid(40));
    for (int look = 0; look < 4; ++look)
        ASSERT_EQ(tracker.read(filter), std::vector<Row>());
    EXPECT_TRUE(tested.isEmpty());
    QStringList opened;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t size; (size = ::read(events, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + size;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            opened << QString::fromUtf8(event->name);
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(events);
    EXPECT_EQ(opened, (QStringList{QStringLiteral("stat"), QStringLiteral("stat")}));

    if (!test::runningAsRoot())
        GTEST_SKIP() << "giving a folder to another user needs root; the change of owner was not checked";
    ASSERT_NO_FATAL_FAILURE(proc.setOwner(31, blocked, other));
    const std::vector<Row> rows = tracker.read(filter).value_or(std::vector<Row>());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].pid, 31);
    EXPECT_EQ(rows[0].uid, other);
    EXPECT_EQ(rows[0].file, QStringLiteral("blockme"));
}

// A settled process that the filter leaves out is looked at in one read of a few: its exec in place shows
// within that many reads, not always at the next one. Looked at in every read, at the next.
TEST(ProcessTracker, LooksAtASettledProcessInTurns)
{
    for (const quint64 turn : {ProcessTable::Tracker::defaultRestingTurn, quint64(1)}) {
        SCOPED_TRACE(turn);
        FakeProc proc;
        ASSERT_NO_FATAL_FAILURE(
            proc.put(33, {.name = "innocent", .cmdline = QByteArray("/opt/innocent\0", 14), .exe = "/opt/innocent"}));
        ASSERT_NO_FATAL_FAILURE(proc.setLastPid(40));
        ProcessTable::Tracker tracker(std::chrono::seconds(0), proc.root(), turn);
        const ProcessTable::Filter filter{
            .user = ownUserId(), .names = [](const ProcessTable::Names& names) { return names.file == u"blockme"; }};
        for (int look = 0; look < 8; ++look)
            ASSERT_EQ(tracker.read(filter), std::vector<Row>());

        ASSERT_NO_FATAL_FAILURE(proc.relink(33, "/opt/blockme"));
        quint64 looks = 0;
        std::vector<Row> rows;
        while (rows.empty() && looks < 2 * ProcessTable::Tracker::defaultRestingTurn) {
            rows = tracker.read(filter).value_or(std::vector<Row>());
            ++looks;
        }
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].file, QStringLiteral("blockme"));
        if (turn == 1)
            EXPECT_EQ(looks, 1u);
        else
            EXPECT_TRUE(looks > 1 && looks <= turn) << looks;
    }
}

// The owner of a process may take a lease on its files in /proc where the kernel allows it, which makes an
// open by anyone else wait up to the lease-break time (45 s). Here on a file system that allows leases: a
// read does not wait for one, and the other processes are read as ever.
TEST(ProcessTracker, ALeaseOnAProcessFileHoldsNoReadUp)
{
    FakeProc proc;
    ASSERT_NO_FATAL_FAILURE(
        proc.put(30, {.name = "innocent", .cmdline = QByteArray("/opt/innocent\0", 14), .exe = "/opt/innocent"}));
    ASSERT_NO_FATAL_FAILURE(
        proc.put(31, {.name = "blockme", .cmdline = QByteArray("/opt/blockme\0", 13), .exe = "/opt/blockme"}));
    ASSERT_NO_FATAL_FAILURE(proc.setLastPid(40));
    test::FileLockHolder lease(proc.path(QStringLiteral("30/cmdline")), test::FileLockHolder::Kind::WriteLease);
    ASSERT_TRUE(lease.holds());
    ProcessTable::Tracker tracker(std::chrono::seconds(0), proc.root());
    const ProcessTable::Filter filter{
        .user = ownUserId(), .names = [](const ProcessTable::Names& names) { return names.file == u"blockme"; }};
    std::atomic<bool> done = false;
    std::vector<Row> rows;
    std::thread reader([&] {
        rows = tracker.read(filter).value_or(std::vector<Row>());
        done = true;
    });
    const bool returned = test::waitForProcess([&] { return done.load(); });
    // A read still waiting goes on once the lease is given up.
    lease.release();
    reader.join();
    EXPECT_TRUE(returned);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].pid, 31);
}

namespace {

// The files of the fake /proc's process folder that were opened, from an inotify watch on it.
class FolderWatch {
public:
    explicit FolderWatch(const QString& folder)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN);
    }
    ~FolderWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool watches() const { return m_fd >= 0; }

    // The names of the files opened since the last call.
    QStringList opened()
    {
        QStringList seen;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t size; (size = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                seen << QString::fromUtf8(event->name);
                at += sizeof(inotify_event) + event->len;
            }
        }
        return seen;
    }

private:
    int m_fd = -1;
};

// Young enough to be settling in any test run.
constexpr std::chrono::seconds settlingLong = std::chrono::hours(24 * 365);

} // namespace

// A zombie shows nothing new until it is reaped: once learnt, none of its files is opened again, by a
// look, the sweep or a listing. Reaped, its id given to a new process, that one is seen at once.
TEST(ProcessTracker, ReadsAZombieOnlyOnce)
{
    FakeProc proc;
    ASSERT_NO_FATAL_FAILURE(
        proc.put(50, {.name = "blockme", .cmdline = {}, .exe = {}, .state = 'Z', .memory = 0, .startTime = 0}));
    ASSERT_NO_FATAL_FAILURE(proc.setLastPid(70));
    FolderWatch watch(proc.path(QStringLiteral("50")));
    ASSERT_TRUE(watch.watches());
    const auto blocked = [](const ProcessTable::Names& names) { return names.file == u"blockme"; };
    // Every process looked at in every read.
    ProcessTable::Tracker tracker(std::chrono::seconds(0), proc.root(), 1);
    const ProcessTable::Filter filter{.user = ownUserId(), .names = blocked, .namesGeneration = 1};
    ASSERT_EQ(tracker.read(filter), std::vector<Row>());
    EXPECT_FALSE(watch.opened().isEmpty());
    for (quint64 look = 0; look < 2 * ProcessTable::Tracker::listingEvery; ++look)
        ASSERT_EQ(tracker.read(filter), std::vector<Row>());
    EXPECT_EQ(watch.opened(), QStringList());
    EXPECT_EQ(tracker.knownCount(), 1u);

    ASSERT_NO_FATAL_FAILURE(
        proc.put(50, {.name = "blockme", .cmdline = QByteArray("/opt/blockme\0", 13), .exe = "/opt/blockme"}));
    ASSERT_NO_FATAL_FAILURE(proc.setLastPid(50));
    const std::vector<Row> rows = tracker.read(filter).value_or(std::vector<Row>());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].pid, 50);
    EXPECT_EQ(rows[0].file, QStringLiteral("blockme"));
}

// A settling process has its name looked at in every read and its command line read again only when the
// name changed: a program that sets its title and renames itself with it (perl's $0, prctl) is seen at
// once, and a long command line is not read at every look.
TEST(ProcessTracker, ReadsASettlingCommandLineAgainOnlyWhenTheNameChanges)
{
    FakeProc proc;
    const QByteArray arguments = QByteArray(1, '\0') + QByteArray(120000, 'a') + '\0' + QByteArray(120000, 'b') + '\0';
    const FakeProc::Process worker{.name = "worker", .cmdline = "/opt/worker" + arguments, .exe = "/opt/worker"};
    // An id whose sweep is not in these reads.
    proc.put(50, worker);
    proc.setLastPid(70);
    FolderWatch watch(proc.path(QStringLiteral("50")));
    ASSERT_TRUE(watch.watches());
    QStringList programs;
    ProcessTable::Tracker tracker(settlingLong, proc.root());
    const ProcessTable::Filter filter{.user = ownUserId(),
                                      .names =
                                          [&programs](const ProcessTable::Names& names) {
                                              programs << names.program.value_or(QString());
                                              return false;
                                          },
                                      .namesGeneration = 1,
                                      .testsCommand = false};
    for (int look = 0; look < 4; ++look)
        ASSERT_EQ(tracker.read(filter), std::vector<Row>());
    EXPECT_EQ(programs, QStringList{QStringLiteral("/opt/worker")});
    // Its command line read when it was learnt; then only its name at each look (inotify folds the opens
    // of one file in a row into one).
    const QStringList opened = watch.opened();
    EXPECT_EQ(opened.count(QStringLiteral("cmdline")), 1);
    EXPECT_EQ(opened.last(), QStringLiteral("comm"));
    ASSERT_EQ(tracker.read(filter), std::vector<Row>());
    EXPECT_EQ(watch.opened(), QStringList{QStringLiteral("comm")});

    // A title written over the arguments comes to light with the name that comes with it.
    proc.setCommandLine(50, "worker: idle" + QByteArray(arguments.size(), '\0'));
    ASSERT_EQ(tracker.read(filter), std::vector<Row>());
    EXPECT_EQ(programs.size(), 1);
    FakeProc::Process renamed = worker;
    renamed.name = "worker: idle";
    proc.rename(50, renamed);
    ASSERT_EQ(tracker.read(filter), std::vector<Row>());
    EXPECT_EQ(programs, (QStringList{QStringLiteral("/opt/worker"), QStringLiteral("worker: idle")}));
}

// Where the test does not look at the command, a long command line is read only as far as the other names
// need, and they come out as they do from the whole of it.
TEST(ProcessTracker, ReadsALongCommandLineOnlyAsFarAsTheNamesNeed)
{
    const QByteArray filler(200000, 'a');
    const QByteArray nul(1, '\0');
    struct Case {
        const char* what;
        QByteArray name;
        QByteArray cmdline;
        QByteArray exe;
        // Whether it must be read beyond its first bytes.
        bool whole;
    };
    const Case cases[] = {
        {"long arguments", "worker", "/opt/worker" + nul + filler + nul, "/opt/worker", false},
        {"a script and long arguments", "blockme", "/bin/sh" + nul + "-e" + nul + "./blockme" + nul + filler + nul,
         "/usr/bin/dash", false},
        {"a long first argument", "worker", "/opt/" + filler + nul + "x" + nul, "/opt/worker", true},
        {"a first argument that leaves no room for a script's path", "worker",
         "/opt/" + QByteArray(12000, 'w') + nul + filler + nul, "/opt/worker", true},
        {"the same where no script can run (the file cannot be read)",
         "worker",
         "/opt/" + QByteArray(12000, 'w') + nul + filler + nul,
         {},
         false},
        {"a title", "worker", "worker --type=renderer " + filler, "/opt/worker", true},
        {"a title padded with NULs", "worker", "worker --type=renderer" + QByteArray(100000, '\0'), "/opt/worker",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeProc proc;
        proc.put(50, {.name = c.name, .cmdline = c.cmdline, .exe = c.exe});
        proc.setLastPid(70);
        std::vector<ProcessTable::Names> seen;
        ProcessTable::Tracker tracker(std::chrono::seconds(0), proc.root());
        const ProcessTable::Filter filter{.user = ownUserId(),
                                          .names =
                                              [&seen](const ProcessTable::Names& names) {
                                                  seen.push_back(names);
                                                  return false;
                                              },
                                          .namesGeneration = 1,
                                          .testsCommand = false};
        ASSERT_EQ(tracker.read(filter), std::vector<Row>());
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0], ProcessTable::Naming::namesOf(c.cmdline, c.name, 'S', c.exe, false));
        EXPECT_TRUE(seen[0].command.isEmpty());
        const int root = ::open(QFile::encodeName(proc.root()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(root, 0);
        QByteArray read;
        EXPECT_TRUE(ProcessTable::Files::readCommandLine(root, "50", read, c.exe, false));
        ::close(root);
        EXPECT_EQ(read.size(), c.whole ? c.cmdline.size() : ProcessTable::Files::namedCommandBytes);
    }
}
