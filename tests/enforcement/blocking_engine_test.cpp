/*
 * Runs a BlockingEngine against a hosts file in a temporary folder, a faked administrator prompt
 * and a clock that can be shifted, then checks the file, both logs and the callbacks. A typical
 * test sets the inputs, builds the engine, calls sync() or start() and polls with waitUntil(),
 * because the work ends later than the call that asked for it. The engine fetches session, targets
 * and policy through functions, so a test can change them while it runs. Counted log messages show
 * how often something was written, which the file's contents alone cannot tell.
 */
#include "enforcement/blocking_engine.h"
#include "enforcement/hosts_file.h"
#include "enforcement/privileged_shell.h"
#include "enforcement/process_monitor.h"
#include "enforcement/tamper_watchlist.h"
#include "fake_admin_prompt.h"
#include "log/log.h"
#include "platform/admin_prompt.h"
#include "probe_process.h"
#include "protection/tamper_log.h"
#include "protection/time_guard.h"
#include "support/child_signal.h"
#include "support/hosts_lines.h"
#include "support/qt_printers.h"

#include <atomic>
#include <future>
#include <mutex>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

using namespace tolvane;
using test::ProbeProcess;
using test::waitUntil;

namespace {

// A file that is missing or unreadable gives the same empty result as an empty one, so a caller
// expecting "" cannot tell these apart.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// As an editor saves: the engine never reads a half-written file.
void saveLikeAnEditor(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // A failed ASSERT returns from this helper only; a caller that must stop as well wraps the
    // call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
    ASSERT_TRUE(file.commit());
}

// Swaps a file for an empty folder of the same name, which can neither be opened for writing nor
// have a file renamed over it, not even by root. It stays empty, so a plain rmdir can undo it.
void putFolderInPlace(const QString& path)
{
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkdir(path));
}

QByteArray line(const char* host)
{
    return test::blockLines(QString::fromLatin1(host));
}

// One onTamper call, comparable so that a test can match the whole vector and thereby catch extra
// reports too. The detail is the callback's wording, which differs from that in the tamper log.
struct Tamper {
    TamperType type;
    std::optional<QString> detail;
    bool operator==(const Tamper&) const = default;
};

// A tool group's names also name real programs: a test that switches a group on must not terminate one
// that runs on this machine.
std::optional<QString> runningTool(const QStringList& group)
{
    // One snapshot, so the answer holds for this moment only; the first match is enough to skip a
    // test.
    for (const ProcessEntry& entry : ProcessMonitor().snapshot()) {
        if (const std::optional<QString> tool = TamperWatchlist::tool(entry, group))
            return tool;
    }
    return std::nullopt;
}

// Timers that never fire within a test, for tests that drive the engine by hand.
constexpr BlockingEngine::Intervals byHand{3600, 3600, 0.2};
// A tamper check every 20 ms; no tick.
constexpr BlockingEngine::Intervals fastChecks{0.02, 3600, 0.2};

class BlockingEngineTest : public testing::Test {
protected:
    BlockingEngineTest()
    {
        // The folder must exist before a hosts file can be saved in it. Tests that need an
        // unwritable path remove it while it is still empty and put a file there.
        QDir(m_dir.path()).mkpath(QStringLiteral("etc"));
        // Without a flush command, a write in a test does not go on to flush the DNS cache of the
        // machine it runs on.
        m_shell.setDnsFlushCommand(std::nullopt);
    }

    // May be called again within a test: the new engine is built first, then the assignment
    // destroys the old one, monitor included. m_monitor then already points at the new monitor.
    void makeEngine(BlockingEngine::Intervals intervals)
    {
        auto monitor = std::make_unique<ProcessMonitor>(0.02, &m_log);
        // Taken before the move below, after which the engine owns the monitor and the local
        // pointer is empty.
        m_monitor = monitor.get();
        m_engine = std::make_unique<BlockingEngine>(
            m_shell, &m_log, std::move(monitor), m_tamperLog, m_timeGuard,
            [this] {
                // The copy is made while the lock is held, so the engine never sees a policy that
                // setPolicy() has half written.
                std::lock_guard guard(m_lock);
                return m_policy;
            },
            intervals);
        BlockingEngine::Callbacks callbacks;
        callbacks.onAppBlocked = [this](const ProcessEntry& entry, const QString& name) {
            m_appBlocked.emplace_back(entry, name);
        };
        callbacks.onTamper = [this](TamperType type, const std::optional<QString>& detail) {
            m_tampers.push_back({type, detail});
        };
        // No message means that an earlier error is over, so the vector records both failures and
        // recoveries in order.
        callbacks.onHostsError = [this](const std::optional<QString>& message) { m_hostsErrors.push_back(message); };
        callbacks.onScheduleTick = [this](const QDateTime&) { ++m_ticks; };
        m_engine->setCallbacks(callbacks);
        m_engine->configure(
            [this] {
                std::lock_guard guard(m_lock);
                return m_targets;
            },
            [this] {
                std::lock_guard guard(m_lock);
                return m_active;
            });
    }

    // Takes effect when the engine next asks for its inputs, so a test that drives it by hand
    // follows this with sync() or start().
    void setInputs(bool active, QStringList websites, QStringList apps = {})
    {
        std::lock_guard guard(m_lock);
        m_active = active;
        m_targets = {std::move(websites), std::move(apps)};
    }
    void setPolicy(TamperPolicy policy)
    {
        std::lock_guard guard(m_lock);
        m_policy = policy;
    }
    // Shifts add up: 300 followed by -300 is back at the real time, which the guard sees as two
    // separate jumps.
    void moveClock(qint64 seconds) { m_clockShift += seconds; }

    QString hostsPath() const { return m_dir.filePath(QStringLiteral("etc/hosts")); }
    // Reads the names from the disk each time, whereas currentHosts() tells what the engine last
    // applied. The two differ once someone else edits the file.
    QStringList marked() const { return HostsFile(hostsPath()).blockedHosts(); }
    // Counts exact matches of the message among the recent entries; the detail is left out of the
    // comparison.
    qsizetype logged(const QString& message) const
    {
        const auto entries = m_log.recent();
        return std::count_if(entries.begin(), entries.end(), [&](const LogEntry& e) { return e.message == message; });
    }
    qsizetype tampersOf(TamperType type) const
    {
        return std::count_if(m_tampers.begin(), m_tampers.end(), [&](const Tamper& t) { return t.type == type; });
    }

    QTemporaryDir m_dir;
    Log m_log{std::nullopt};
    std::shared_ptr<test::FakeAdminPrompt> m_prompt = std::make_shared<test::FakeAdminPrompt>();
    // Members are initialised in the order of declaration: hostsPath() needs m_dir, and the log
    // and the prompt are passed in, so all three must stay above this line.
    PrivilegedShell m_shell{&m_log, hostsPath(), m_prompt};
    std::atomic<qint64> m_clockShift = 0;
    TamperLog m_tamperLog;
    // Real time plus the shift, so a test can fake a clock change without touching the system's
    // clock. The shift is atomic because it has no lock of its own.
    TimeGuard m_timeGuard{[this] { return QDateTime::currentDateTimeUtc().addSecs(m_clockShift); }};

    // Guards the three inputs below, which the engine reads through its functions. The vectors
    // filled by the callbacks are not covered by it.
    std::mutex m_lock;
    bool m_active = false;
    BlockTargets m_targets;
    TamperPolicy m_policy;

    // Filled on the main thread by the callbacks.
    std::vector<std::pair<ProcessEntry, QString>> m_appBlocked;
    std::vector<Tamper> m_tampers;
    std::vector<std::optional<QString>> m_hostsErrors;
    std::atomic<int> m_ticks = 0;

    // Borrowed from the engine, so it dangles as soon as m_engine is reset.
    ProcessMonitor* m_monitor = nullptr;
    // Last, so it goes first: nothing it calls back into is gone before it.
    std::unique_ptr<BlockingEngine> m_engine;
};

} // namespace

TEST_F(BlockingEngineTest, WritesOnlyWhenTheHostsChangeOrWhenForced)
{
    ASSERT_NO_FATAL_FAILURE(saveLikeAnEditor(hostsPath(), "127.0.0.1 localhost\n"));
    makeEngine(byHand);
    setInputs(true, {QStringLiteral("a.com"), QStringLiteral("keyword")});
    m_engine->sync();
    ASSERT_TRUE(waitUntil([&] { return m_engine->currentHosts().size() == 2; }));
    EXPECT_EQ(fileBytes(hostsPath()), "127.0.0.1 localhost\n" + line("a.com") + line("www.a.com"));
    EXPECT_TRUE(m_engine->lastApplied().has_value());

    // However the unchanged synchronisation and the change interleave, only the change writes.
    m_engine->sync();
    setInputs(true, {QStringLiteral("b.com")});
    m_engine->sync();
    ASSERT_TRUE(waitUntil([&] { return m_engine->currentHosts() == QStringList{"b.com", "www.b.com"}; }));
    // Waiting for at least two, then checking for exactly two, makes a surplus write show up as a
    // wrong count instead of a timeout.
    ASSERT_TRUE(waitUntil([&] { return logged(QStringLiteral("hosts updated")) >= 2; }));
    EXPECT_EQ(logged(QStringLiteral("hosts updated")), 2);

    m_engine->sync(true);
    ASSERT_TRUE(waitUntil([&] { return logged(QStringLiteral("hosts updated")) == 3; }));
    EXPECT_EQ(m_log.recent().front().detail, QStringLiteral("2 entries"));
    // A success that follows no failure is not announced, not even with an empty message.
    EXPECT_TRUE(m_hostsErrors.empty());
}

// An address, an IPv6 one and a whole top-level domain write no line: a "www." form of them would block
// another name, never the address; a name beside them is written as ever.
TEST_F(BlockingEngineTest, AnAddressOrATopLevelDomainWritesNoLine)
{
    ASSERT_NO_FATAL_FAILURE(saveLikeAnEditor(hostsPath(), "127.0.0.1 localhost\n"));
    makeEngine(byHand);
    // Of the five patterns only a.com yields names, so the wait for exactly two hosts would time
    // out if another one were written.
    setInputs(true, {QStringLiteral("10.0.0.1"), QStringLiteral("192.168.1.20"), QStringLiteral("*.com"),
                     QStringLiteral("[2001:db8::1]"), QStringLiteral("a.com")});
    m_engine->sync();
    ASSERT_TRUE(waitUntil([&] { return m_engine->currentHosts().size() == 2; }));
    EXPECT_EQ(fileBytes(hostsPath()), "127.0.0.1 localhost\n" + line("a.com") + line("www.a.com"));
}

TEST_F(BlockingEngineTest, InactiveSessionRemovesEveryLineAndStopsTheMonitor)
{
    ASSERT_NO_FATAL_FAILURE(saveLikeAnEditor(hostsPath(), "127.0.0.1 localhost\n"));
    makeEngine(byHand);
    // The application rule gives the monitor something to watch, under a name chosen so that no
    // real process is terminated.
    setInputs(true, {QStringLiteral("a.com")}, {QStringLiteral("tolvane-no-such-program")});
    m_engine->sync();
    ASSERT_TRUE(waitUntil([&] { return m_monitor->isRunning() && marked().size() == 2; }));

    // Only the session flag changes; the targets stay, so the removal cannot come from an emptied
    // list.
    setInputs(false, {QStringLiteral("a.com")}, {QStringLiteral("tolvane-no-such-program")});
    m_engine->sync();
    ASSERT_TRUE(waitUntil([&] { return !m_monitor->isRunning() && marked().isEmpty(); }));
    EXPECT_EQ(fileBytes(hostsPath()), "127.0.0.1 localhost\n");
}

TEST_F(BlockingEngineTest, StartRemovesLinesLeftBehindAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(
        saveLikeAnEditor(hostsPath(), "127.0.0.1 localhost\n" + line("old.com") + line("www.old.com")));
    makeEngine(byHand);
    // No inputs were set, so there is no session and the marked lines in the file are leftovers.
    m_engine->start();
    ASSERT_TRUE(waitUntil(
        [&] { return fileBytes(hostsPath()) == "127.0.0.1 localhost\n" && m_engine->currentHosts().isEmpty(); }));
    // The engine's own checks run without a session too; this is not the same as the process
    // monitor running.
    EXPECT_TRUE(m_engine->isMonitoring());
}

TEST_F(BlockingEngineTest, StartKeepsLinesThatAreAlreadyRight)
{
    ASSERT_NO_FATAL_FAILURE(saveLikeAnEditor(hostsPath(), line("a.com") + line("www.a.com")));
    // Set before start(), which synchronises at once and would otherwise take the lines for
    // leftovers and remove them.
    setInputs(true, {QStringLiteral("a.com")});
    makeEngine(byHand);
    m_engine->start();
    ASSERT_TRUE(waitUntil([&] { return m_engine->currentHosts().size() == 2; }));
    setInputs(true, {QStringLiteral("b.com")});
    m_engine->sync();
    ASSERT_TRUE(waitUntil([&] { return marked() == QStringList{"b.com", "www.b.com"}; }));
    // The engine logs just after the file is written.
    ASSERT_TRUE(waitUntil([&] { return logged(QStringLiteral("hosts updated")) >= 1; }));
    // The one write is that of b.com. Had start() written a.com again, there would be two.
    EXPECT_EQ(logged(QStringLiteral("hosts updated")), 1);
}

// An older build wrote one IPv4 line per name: a session going on after an update has its names written again
// at once with the fully qualified and IPv6 lines, though the names are the same; a line cut short by hand
// likewise. Without a session, such lines go.
TEST_F(BlockingEngineTest, StartWritesABlockOfAnotherShapeAgain)
{
    struct Case {
        const char* what;
        QByteArray block;
        bool active;
        QByteArray expected;
    };
    const QByteArray older = "127.0.0.1 a.com # Radeved Udi\n127.0.0.1 www.a.com # Radeved Udi\n";
    const Case cases[] = {
        {"an older build's lines, in a session", older, true, line("a.com") + line("www.a.com")},
        {"an older build's lines, no session", older, false, ""},
        {"an IPv6 line cut short",
         line("a.com") + "::1 www.a.com # Radeved Udi\n127.0.0.1 www.a.com www.a.com. # Radeved Udi\n", true,
         line("a.com") + line("www.a.com")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(saveLikeAnEditor(hostsPath(), "127.0.0.1 localhost\n" + c.block));
        setInputs(c.active, {QStringLiteral("a.com")});
        makeEngine(byHand);
        // The log is shared by all rows, so each row counts from where the one before it ended.
        const qsizetype writes = logged(QStringLiteral("hosts updated"));
        m_engine->start();
        ASSERT_TRUE(waitUntil([&] { return fileBytes(hostsPath()) == "127.0.0.1 localhost\n" + c.expected; }));
        // The log entry follows the file; waiting for it here keeps a late one from being counted
        // in the next row.
        ASSERT_TRUE(waitUntil([&] { return logged(QStringLiteral("hosts updated")) == writes + 1; }));
    }
}

TEST_F(BlockingEngineTest, FailingWriteIsReportedOnceAndSuccessClearsIt)
{
    // A file where the hosts file's folder should be: no write can succeed, not even root's.
    QDir(m_dir.path()).rmdir(QStringLiteral("etc"));
    ASSERT_NO_FATAL_FAILURE(saveLikeAnEditor(m_dir.filePath(QStringLiteral("etc")), "not a folder"));
    // A canned answer, so no script is run and the prompt route fails as well.
    m_prompt->answer(AdminPromptResult::Outcome::Cancelled);
    makeEngine(byHand);
    setInputs(true, {QStringLiteral("a.com")});
    m_engine->sync();
    m_engine->sync(true);
    m_engine->sync(true);
    // One plain and two forced synchronisations make three logged failures, while the callback
    // reports the repeated error once.
    ASSERT_TRUE(waitUntil([&] { return logged(QStringLiteral("could not update the hosts file")) == 3; }));
    EXPECT_TRUE(m_engine->currentHosts().isEmpty());

    QFile::remove(m_dir.filePath(QStringLiteral("etc")));
    QDir(m_dir.path()).mkpath(QStringLiteral("etc"));
    // No force is needed: the failed attempts left nothing applied, so the names still count as a
    // change.
    m_engine->sync();
    ASSERT_TRUE(waitUntil([&] { return m_hostsErrors.size() == 2; }));
    // Four synchronisations give two reports: the first failure and the recovery.
    EXPECT_EQ(m_hostsErrors, (std::vector<std::optional<QString>>{QStringLiteral("授权被取消"), std::nullopt}));
    EXPECT_EQ(marked(), (QStringList{"a.com", "www.a.com"}));
}

TEST_F(BlockingEngineTest, SilentFailureGetsTheFallbackText)
{
    QDir(m_dir.path()).rmdir(QStringLiteral("etc"));
    ASSERT_NO_FATAL_FAILURE(saveLikeAnEditor(m_dir.filePath(QStringLiteral("etc")), "not a folder"));
    // Discards whatever the script writes to its error output, so the write fails without any text
    // to pass on.
    m_prompt->setPrelude(QStringLiteral("exec 2>/dev/null"));
    makeEngine(byHand);
    setInputs(true, {QStringLiteral("a.com")});
    m_engine->sync();
    ASSERT_TRUE(waitUntil([&] { return !m_hostsErrors.empty(); }));
    // This wording names /etc/hosts whatever path is in use, unlike the one for an overlong list,
    // which names the actual path.
    EXPECT_EQ(m_hostsErrors.front(), QStringLiteral("无法写入 /etc/hosts"));
    EXPECT_EQ(m_shell.lastError(), QString());
}

// More names than the hosts file's block holds: no way of writing them could be let through, so none is
// tried, and the status says why rather than asking for a password at every tick.
TEST_F(BlockingEngineTest, AListBeyondWhatTheBlockHoldsIsRefusedWithoutAPrompt)
{
    QDir(m_dir.path()).rmdir(QStringLiteral("etc"));
    saveLikeAnEditor(m_dir.filePath(QStringLiteral("etc")), "not a folder");
    // Were a prompt asked after all, it would be cancelled at once and the count below would give
    // it away.
    m_prompt->answer(AdminPromptResult::Outcome::Cancelled);
    QStringList patterns;
    for (qsizetype i = 0; i <= HostsFile::maxHosts / 2; ++i)
        patterns.append(QStringLiteral("p%1.b").arg(i));
    makeEngine(byHand);
    setInputs(true, patterns);
    m_engine->sync();
    m_engine->sync(true);
    // Each sync expands the whole list, which takes seconds under the sanitizers on a busy machine.
    ASSERT_TRUE(waitUntil(
        [&] { return logged(QStringLiteral("could not update the hosts file")) == 2 && !m_hostsErrors.empty(); },
        60'000));
    EXPECT_EQ(m_hostsErrors,
              (std::vector<std::optional<QString>>{QStringLiteral("网站规则过多，无法写入 ") + hostsPath()}));
    EXPECT_EQ(m_prompt->promptCount(), 0);
    EXPECT_TRUE(m_engine->currentHosts().isEmpty());
}

TEST_F(BlockingEngineTest, ClockChangesAreReportedBothWays)
{
    makeEngine(fastChecks);
    m_engine->start();
    moveClock(300);
    // The callback and the log entry need not arrive together, so both are waited for before
    // either is looked at.
    ASSERT_TRUE(waitUntil([&] { return !m_tampers.empty() && logged(QStringLiteral("clock change detected")) == 1; }));
    // The callback gives the size of the jump only. Its direction is in the tamper log's wording
    // and in the sign of the logged drift.
    EXPECT_EQ(m_tampers.front(), (Tamper{TamperType::ClockChange, QStringLiteral("系统时间被修改 300 秒")}));
    EXPECT_EQ(m_tamperLog.recent().front().detail, QStringLiteral("系统时间被调整 300 秒（快）"));
    EXPECT_EQ(m_log.recent().front().detail, QStringLiteral("drift 300s"));

    // Back to the real time, yet reported as a jump of its own: the drift is measured from the
    // clock as last accepted, not from where the test began.
    moveClock(-300);
    ASSERT_TRUE(
        waitUntil([&] { return m_tampers.size() == 2 && logged(QStringLiteral("clock change detected")) == 2; }));
    EXPECT_EQ(m_tampers.back(), (Tamper{TamperType::ClockChange, QStringLiteral("系统时间被修改 300 秒")}));
    EXPECT_EQ(m_tamperLog.recent().front().detail, QStringLiteral("系统时间被调整 300 秒（慢）"));
    EXPECT_EQ(m_log.recent().front().detail, QStringLiteral("drift -300s"));
    EXPECT_EQ(m_tamperLog.count(TamperType::ClockChange), 2u);
}

TEST_F(BlockingEngineTest, RemovedLinesAreReportedAndWrittenAgain)
{
    ASSERT_NO_FATAL_FAILURE(saveLikeAnEditor(hostsPath(), "127.0.0.1 localhost\n"));
    // Clock checks off: the guard is not sampled, so a change made meanwhile shows once they are back on.
    setPolicy({false, true, false, false, false});
    setInputs(true, {QStringLiteral("a.com")});
    makeEngine(fastChecks);
    m_engine->start();
    ASSERT_TRUE(waitUntil([&] { return marked().size() == 2; }));
    moveClock(300);

    ASSERT_NO_FATAL_FAILURE(saveLikeAnEditor(hostsPath(), "127.0.0.1 localhost\n" + line("www.a.com")));
    ASSERT_TRUE(waitUntil([&] { return marked().size() == 2; }));
    // The first write and the repair make two.
    ASSERT_TRUE(waitUntil([&] { return !m_tampers.empty() && logged(QStringLiteral("hosts updated")) == 2; }));
    // Comparing the whole vector also shows that the clock, moved above, has not been reported
    // while its check is off.
    EXPECT_EQ(m_tampers, (std::vector<Tamper>{{TamperType::HostsReverted, QStringLiteral("hosts 拦截条目被移除")}}));
    EXPECT_EQ(m_tamperLog.recent().front().detail, QStringLiteral("hosts 文件中的拦截条目被移除"));
    EXPECT_EQ(logged(QStringLiteral("hosts entries reverted, rewriting")), 1);

    setPolicy(TamperPolicy{});
    ASSERT_TRUE(waitUntil([&] { return tampersOf(TamperType::ClockChange) == 1; }));
    EXPECT_EQ(m_tampers.back().detail, QStringLiteral("系统时间被修改 300 秒"));
}

// A file that has long been whole is not read at each check, yet a change that keeps its size and its
// modification time is still seen at the next one.
TEST_F(BlockingEngineTest, AChangeToALongSettledFileIsSeenAtTheNextCheck)
{
    ASSERT_NO_FATAL_FAILURE(saveLikeAnEditor(hostsPath(), "127.0.0.1 localhost\n"));
    setPolicy({false, true, false, false, false});
    setInputs(true, {QStringLiteral("a.com")});
    // A file counts as settled after 50 ms here, so the 300 ms waited below lie well past that,
    // with checks every 20 ms.
    makeEngine({.tamper = 0.02, .schedule = 3600, .forceAfter = 0.2, .hostsSettled = 0.05});
    m_engine->start();
    ASSERT_TRUE(waitUntil([&] { return marked().size() == 2; }));
    // Checks go on long after the file settled.
    const auto settled = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    // Polling instead of sleeping lets callbacks arrive meanwhile; otherwise the check that there
    // were none would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return std::chrono::steady_clock::now() > settled; }));
    ASSERT_TRUE(m_tampers.empty());

    struct stat before {};
    const QByteArray native = QFile::encodeName(hostsPath());
    ASSERT_EQ(::stat(native.constData(), &before), 0);
    QByteArray bytes = fileBytes(hostsPath());
    const qsizetype at = bytes.indexOf("www.a.com");
    ASSERT_GE(at, 0);
    bytes[at + 4] = 'b';
    // Written in place, without truncating: saveLikeAnEditor() would put a new file under the
    // name, and a new inode is easier to notice.
    QFile file(hostsPath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();
    // Puts the old access and modification times back. The inode's change time moves on all the
    // same, since utimensat() cannot set it.
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, native.constData(), times, 0), 0);

    ASSERT_TRUE(waitUntil([&] { return !m_tampers.empty(); }));
    EXPECT_EQ(m_tampers.front(), (Tamper{TamperType::HostsReverted, QStringLiteral("hosts 拦截条目被移除")}));
}

TEST_F(BlockingEngineTest, RemovalWhoseRewriteFailsIsReportedOnceAndNotRetriedByTheChecks)
{
    ASSERT_NO_FATAL_FAILURE(saveLikeAnEditor(hostsPath(), "127.0.0.1 localhost\n"));
    setInputs(true, {QStringLiteral("a.com")});
    makeEngine(fastChecks);
    m_engine->start();
    ASSERT_TRUE(waitUntil([&] { return marked().size() == 2; }));

    // The lines are gone and the file can no longer be rewritten (a folder cannot be read as one).
    ASSERT_NO_FATAL_FAILURE(putFolderInPlace(hostsPath()));
    ASSERT_TRUE(waitUntil([&] { return !m_hostsErrors.empty(); }));
    EXPECT_EQ(m_hostsErrors, (std::vector<std::optional<QString>>{QStringLiteral("无法写入 /etc/hosts")}));

    // Two later checks (each shows itself by a clock change) neither report nor retry.
    for (int round = 1; round <= 2; ++round) {
        // A shift reported after this point proves that a check has run since, so the counts below
        // are not merely read too early.
        moveClock(100);
        ASSERT_TRUE(waitUntil([&] { return tampersOf(TamperType::ClockChange) == round; }));
    }
    EXPECT_EQ(tampersOf(TamperType::HostsReverted), 1);
    EXPECT_EQ(m_tamperLog.count(TamperType::HostsReverted), 1u);
    // The failure from the first check is the only attempt; another try takes a tick, and byHand
    // and fastChecks put that an hour away.
    EXPECT_EQ(logged(QStringLiteral("could not update the hosts file")), 1);
    EXPECT_EQ(m_prompt->promptCount(), 0);
}

TEST_F(BlockingEngineTest, TickRetriesAFailedRewriteOfRemovedLines)
{
    ASSERT_NO_FATAL_FAILURE(saveLikeAnEditor(hostsPath(), "127.0.0.1 localhost\n"));
    setInputs(true, {QStringLiteral("a.com")});
    // In order: tamper check, schedule tick and the delay before force, in seconds. The short tick
    // is what sets this test apart from the one before.
    makeEngine({0.02, 0.2, 0.2});
    m_engine->start();
    ASSERT_TRUE(waitUntil([&] { return marked().size() == 2; }));

    ASSERT_NO_FATAL_FAILURE(putFolderInPlace(hostsPath()));
    ASSERT_TRUE(waitUntil([&] { return !m_hostsErrors.empty(); }));
    ASSERT_TRUE(QDir().rmdir(hostsPath()));
    // A plain file again, without marked lines and with a name outside ASCII, which the rewrite
    // must keep byte for byte.
    ASSERT_NO_FATAL_FAILURE(saveLikeAnEditor(hostsPath(), "127.0.0.1 café.lan\n"));
    ASSERT_TRUE(waitUntil([&] { return marked().size() == 2; }));
    EXPECT_EQ(fileBytes(hostsPath()), QByteArray("127.0.0.1 café.lan\n") + line("a.com") + line("www.a.com"));
    ASSERT_TRUE(waitUntil([&] { return m_hostsErrors.size() == 2; }));
    EXPECT_EQ(m_hostsErrors.back(), std::nullopt);
    EXPECT_GE(m_ticks, 1);
    // The checks go on every 20 ms while the lines are missing, yet the removal is reported a
    // single time.
    EXPECT_EQ(tampersOf(TamperType::HostsReverted), 1);
}

TEST_F(BlockingEngineTest, WithTheHostsWatchOffRemovedLinesStayRemoved)
{
    ASSERT_NO_FATAL_FAILURE(saveLikeAnEditor(hostsPath(), ""));
    setPolicy({true, false, false, false, false});
    setInputs(true, {QStringLiteral("a.com")});
    makeEngine(fastChecks);
    m_engine->start();
    ASSERT_TRUE(waitUntil([&] { return marked().size() == 2; }));
    ASSERT_NO_FATAL_FAILURE(saveLikeAnEditor(hostsPath(), line("www.a.com")));
    // Serves as a marker: once this is reported, a check has run with the lines already gone, so
    // the zero below means something.
    moveClock(100);
    ASSERT_TRUE(waitUntil([&] { return tampersOf(TamperType::ClockChange) == 1; }));
    EXPECT_EQ(tampersOf(TamperType::HostsReverted), 0);
    EXPECT_EQ(marked(), QStringList{"www.a.com"});
}

TEST_F(BlockingEngineTest, BlockedApplicationIsTerminatedAndReportedOnce)
{
    // A process that ignores SIGTERM ends only if the engine goes on to a signal it cannot ignore.
    ProbeProcess probe(ProbeProcess::Start::IgnoringTerm);
    setInputs(true, {}, {probe.name()});
    makeEngine(byHand);
    m_engine->start();
    ASSERT_TRUE(probe.waitForExit());
    ASSERT_TRUE(waitUntil([&] { return !m_appBlocked.empty(); }));
    // The probe outlives the first signal and may be seen by several scans, but it is reported
    // once.
    ASSERT_EQ(m_appBlocked.size(), 1u);
    EXPECT_EQ(m_appBlocked[0].first.pid, probe.pid());
    EXPECT_EQ(m_appBlocked[0].second, probe.name());
    EXPECT_TRUE(m_tampers.empty());
}

TEST_F(BlockingEngineTest, TamperToolIsTerminatedAndReportedAsTampering)
{
    if (const std::optional<QString> tool = runningTool(TamperWatchlist::installers()))
        GTEST_SKIP() << tool->toStdString() << " is running and would be terminated";
    ProbeProcess probe(ProbeProcess::Start::Plain, QStringLiteral("softwareupdate"));
    setPolicy({true, true, false, false, true});
    // An application rule naming a tool goes the tool's way.
    setInputs(true, {}, {QStringLiteral("softwareupdate")});
    makeEngine(byHand);
    m_engine->start();
    ASSERT_TRUE(probe.waitForExit());
    ASSERT_TRUE(waitUntil([&] { return !m_tampers.empty() && logged(QStringLiteral("tamper tool blocked")) == 1; }));
    // The name matches both the application rule and the tool group; one report comes out, as
    // tampering, and none through onAppBlocked.
    EXPECT_EQ(m_tampers, (std::vector<Tamper>{
                             {TamperType::TamperToolBlocked, QStringLiteral("softwareupdate 在专注期间被拦截")}}));
    EXPECT_EQ(m_tamperLog.count(TamperType::TamperToolBlocked), 1u);
    EXPECT_EQ(logged(QStringLiteral("tamper tool blocked")), 1);
    EXPECT_TRUE(m_appBlocked.empty());
}

TEST_F(BlockingEngineTest, MonitorRunsWhileSomethingIsWatched)
{
    makeEngine(byHand);
    setInputs(true, {});
    // With no websites or applications, the fourth flag alone keeps the monitor busy. Under the
    // default policy nothing is left to watch and it stops.
    setPolicy({true, true, false, true, false});
    m_engine->sync();
    ASSERT_TRUE(waitUntil([&] { return m_monitor->isRunning(); }));
    setPolicy(TamperPolicy{});
    m_engine->sync();
    ASSERT_TRUE(waitUntil([&] { return !m_monitor->isRunning(); }));
}

TEST_F(BlockingEngineTest, AfterStopNothingIsReportedAndTheLinesStay)
{
    ASSERT_NO_FATAL_FAILURE(saveLikeAnEditor(hostsPath(), ""));
    setInputs(true, {QStringLiteral("a.com")});
    makeEngine(fastChecks);
    m_engine->start();
    ASSERT_TRUE(waitUntil([&] { return marked().size() == 2; }));
    m_engine->stop();
    ASSERT_TRUE(waitUntil([&] { return !m_engine->isMonitoring() && !m_monitor->isRunning(); }));

    moveClock(300);
    ASSERT_NO_FATAL_FAILURE(saveLikeAnEditor(hostsPath(), line("www.a.com")));
    // Ten tamper intervals.
    EXPECT_FALSE(waitUntil([&] { return !m_tampers.empty(); }, 200));
    EXPECT_EQ(marked(), QStringList{"www.a.com"});
    // Stopping leaves the engine's record of what it applied as it was, though the file has
    // changed since.
    EXPECT_EQ(m_engine->currentHosts(), (QStringList{"a.com", "www.a.com"}));
}

TEST_F(BlockingEngineTest, ClearRemovesEveryMarkedLine)
{
    ASSERT_NO_FATAL_FAILURE(saveLikeAnEditor(hostsPath(), "127.0.0.1 localhost\n"));
    setInputs(true, {QStringLiteral("a.com")}, {QStringLiteral("tolvane-no-such-program")});
    makeEngine(byHand);
    m_engine->sync();
    ASSERT_TRUE(waitUntil([&] { return marked().size() == 2 && m_monitor->isRunning(); }));
    // The session is still active here: clear() removes the lines regardless of the inputs, where
    // sync() would keep them.
    m_engine->clear();
    // The checks below do not wait, so they rely on the file, the host list and the monitor being
    // dealt with before this entry is logged.
    ASSERT_TRUE(waitUntil([&] { return logged(QStringLiteral("hosts cleared")) == 1; }));
    EXPECT_EQ(fileBytes(hostsPath()), "127.0.0.1 localhost\n");
    EXPECT_TRUE(m_engine->currentHosts().isEmpty());
    EXPECT_FALSE(m_monitor->isRunning());
}

// Quitting or logging out while the administrator prompt of a synchronisation is open.
TEST_F(BlockingEngineTest, DestroyingTheEngineEndsAnUnansweredPrompt)
{
    // A folder that is a file: only the prompt could write the hosts file.
    QDir(m_dir.path()).rmdir(QStringLiteral("etc"));
    ASSERT_NO_FATAL_FAILURE(saveLikeAnEditor(m_dir.filePath(QStringLiteral("etc")), "not a folder"));
    const QString opened = m_dir.filePath(QStringLiteral("prompt-open"));
    const QString standIn = m_dir.filePath(QStringLiteral("pkexec"));
    // A password dialog nobody answers; it notes its pid, which stays the same across exec.
    ASSERT_NO_FATAL_FAILURE(
        saveLikeAnEditor(standIn, "#!/bin/sh\necho $$ > '" + opened.toUtf8() + "'\nexec sleep 600\n"));
    // A newly saved file is not executable, and the shell could not start it.
    ASSERT_TRUE(QFile::setPermissions(standIn, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // A shell of its own, because m_shell uses the fake prompt and this test needs a real child
    // process. It is declared before the engine, which refers to it and must go first.
    PrivilegedShell shell(&m_log, hostsPath(), AdminPrompt::pkexec(standIn));
    shell.setDnsFlushCommand(std::nullopt);
    auto engine = std::make_unique<BlockingEngine>(shell, &m_log, std::make_unique<ProcessMonitor>(0.02, &m_log),
                                                   m_tamperLog, m_timeGuard, nullptr, byHand);
    engine->configure([] { return BlockTargets{{QStringLiteral("a.com")}, {}}; }, [] { return true; });
    engine->sync();
    // The redirection creates the file before echo fills it, so its mere existence would not be
    // enough.
    ASSERT_TRUE(waitUntil([&] { return !fileBytes(opened).trimmed().isEmpty(); }));
    const pid_t prompt = pid_t(fileBytes(opened).trimmed().toLongLong());
    ASSERT_GT(prompt, 0);

    // Destroyed on another thread, so that a destructor stuck on the prompt fails the test after
    // 30 seconds and does not hang the run.
    std::future<void> destroyed = std::async(std::launch::async, [&] { engine.reset(); });
    const bool ended = destroyed.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    // Ending the prompt by hand lets a stuck destructor return; without it the wait below could
    // last the full 600 seconds.
    if (!ended)
        test::signalChild(prompt, SIGKILL);
    destroyed.wait();
    EXPECT_TRUE(ended) << "the engine waited for the prompt";
    // Signal 0 only probes. A child that had ended but was not yet reaped would still be found, so
    // this shows that it was collected as well.
    EXPECT_NE(::kill(prompt, 0), 0);
    // The shell prompts again for whoever uses it next.
    ASSERT_NO_FATAL_FAILURE(saveLikeAnEditor(standIn, "#!/bin/sh\nexit 126\n"));
    EXPECT_EQ(shell.run(QStringLiteral("true")).error,
              HostsFileError::authorizationDenied(QStringLiteral("授权被取消")));
}
