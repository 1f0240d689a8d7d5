#include "app_test_support.h"
#include "extension/test_socket.h"
#include "model/state_file.h"
#include "stats/stats_log.h"
#include "support/child_signal.h"
#include "support/file_lock_holder.h"
#include "support/other_user.h"
#include "support/process_wait.h"
#include "support/qt_printers.h"
#include "support/small_file_system.h"
#include "support/stop_at_replacement.h"
#include "support/test_files.h"

#include <csignal>
#include <cstring>
#include <numeric>
#include <optional>
#include <thread>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

using namespace tolvane;

namespace {

using test::readBytes;
using test::runningSession;
using test::waitForProcess;

// One run of the real application in a folder of its own: home, XDG folders, TMPDIR and hosts file.
class AppRun {
public:
    // Who the application runs as. The folder of a run as nobody lies below /tmp, which every user may
    // enter, not below the caller's TMPDIR, which may be closed to others.
    enum class User { Caller, Nobody };

    explicit AppRun(const std::optional<AppState>& state, User user = User::Caller)
        : m_dir(user == User::Nobody ? QStringLiteral("/tmp/tolvane-app-XXXXXX")
                                     : QDir::tempPath() + QStringLiteral("/tolvane-app-XXXXXX"))
        , m_user(user)
    {
        test::makeAppFolders(m_dir.path(), "127.0.0.1 localhost\n127.0.0.1 stale.example # Radeved Udi\n");
        if (state)
            StateFile::write(stateFile(), *state);
    }

    void start()
    {
        ASSERT_NO_FATAL_FAILURE(launch(m_asNobody ? std::function<void()>(becomeNobody) : std::function<void()>()));
        // The file appears at bind, a moment before the application listens: ready is when a client gets in.
        ASSERT_TRUE(waitForProcess([&] { return test::TestSocket(socketPath()).connected(); }))
            << "the socket never took a connection";
    }

    // Starts the application without waiting for it; `inChild` runs in the new process just before the
    // application's executable replaces it.
    void launch(std::function<void()> inChild = {})
    {
        ASSERT_FALSE(::testing::Test::HasFatalFailure()) << "the run's folders could not be made";
        QProcessEnvironment env = test::appEnvironment(m_dir.path());
        // Schedules are read in this zone, as the tests compute their windows.
        env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (inChild)
            m_process.setChildProcessModifier(std::move(inChild));
        m_process.start(m_program, {});
        ASSERT_TRUE(m_process.waitForStarted());
    }

    // The application of a run made for nobody runs as that user, which owns its folder from now on (only
    // for root). What runs is a copy where nobody may reach it, with the programs it looks for beside itself.
    void runAsNobody()
    {
        ASSERT_EQ(m_user, User::Nobody) << "the run's folder was not made where nobody may reach it";
        m_asNobody = true;
        m_copies.emplace();
        const QDir build = QFileInfo(QStringLiteral(TOLVANE_APP)).dir();
        for (const char* companion : {"tolvane-native-host", "tolvane-helper"})
            ASSERT_FALSE(m_copies->add(build.filePath(QLatin1StringView(companion))).isEmpty()) << companion;
        m_program = m_copies->add(QStringLiteral(TOLVANE_APP));
        ASSERT_FALSE(m_program.isEmpty());
        QProcess chown;
        const QString owner = QStringLiteral("%1:%1").arg(test::nobodyUid);
        chown.start(QStringLiteral("/bin/chown"), {QStringLiteral("-R"), owner, m_dir.path()});
        ASSERT_TRUE(chown.waitForFinished());
        ASSERT_EQ(chown.exitCode(), 0);
    }

    // In a child process just before it execs.
    static void becomeNobody()
    {
        using test::nobodyUid;
        if (::setgroups(0, nullptr) != 0 || ::setresgid(nobodyUid, nobodyUid, nobodyUid) != 0 ||
            ::setresuid(nobodyUid, nobodyUid, nobodyUid) != 0)
            ::_exit(127);
    }

    pid_t pid() const { return pid_t(m_process.processId()); }

    int terminate(int signal = SIGTERM)
    {
        test::signalChild(m_process, signal);
        return exitCode();
    }

    // The exit code; -1 when a signal ended the process, -2 when it did not end.
    int exitCode()
    {
        if (!m_process.waitForFinished(10000))
            return -2;
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

    ~AppRun()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    QString hostsFile() const { return m_dir.filePath(QStringLiteral("hosts")); }
    QString file(const QString& relative) const { return m_dir.filePath(relative); }
    QString stateFile() const { return m_dir.filePath(QStringLiteral("data/Tolvane/state.json")); }
    QString statsFile() const { return m_dir.filePath(QStringLiteral("data/Tolvane/stats.json")); }
    QString socketPath() const { return m_dir.filePath(QStringLiteral("tmp/tolvane-blocker.sock")); }
    QString dataFolder() const { return m_dir.filePath(QStringLiteral("data/Tolvane")); }
    QString occurrencesFile() const { return m_dir.filePath(QStringLiteral("data/Tolvane/schedule-occurrences.json")); }
    QString logFile() const { return m_dir.filePath(QStringLiteral("data/Tolvane/tolvane.log")); }

private:
    QTemporaryDir m_dir;
    User m_user;
    std::optional<test::ReachableCopies> m_copies;
    QString m_program = QStringLiteral(TOLVANE_APP);
    QProcess m_process;
    bool m_asNobody = false;
};

WebsiteRule site(const char* pattern)
{
    return WebsiteRule::create(QString::fromLatin1(pattern), RuleType::Domain);
}

// A daily schedule blocking a.example whose window runs from `from` to `to` minutes after the current
// minute of the day in UTC.
AppState scheduledFor(qint64 from, qint64 to)
{
    constexpr qint64 day = 24 * 60;
    const QTime now = QDateTime::currentDateTimeUtc().time();
    const qint64 minute = now.hour() * 60 + now.minute();
    AppState state;
    state.focusSchedules = {FocusSchedule{QStringLiteral("day"),
                                          {0, 1, 2, 3, 4, 5, 6},
                                          (minute + from + day) % day,
                                          (minute + to + day) % day,
                                          QStringLiteral("day"),
                                          ProtectionLevel::None,
                                          true,
                                          std::nullopt}};
    state.blocklist.websites = {WebsiteRule::create(QStringLiteral("a.example"), RuleType::Domain)};
    return state;
}

// The state file's scheduled session of such a schedule whose window closed an hour ago: it still runs,
// with 25 of its 120 minutes left.
AppState scheduledAndOver()
{
    AppState state = scheduledFor(-180, -60);
    FocusSession& session = state.focusSession;
    session.state = FocusState::Running;
    session.mode = FocusMode::Schedule;
    session.source = FocusSource::Schedule;
    session.scheduleId = QStringLiteral("day");
    session.protection = ProtectionLevel::None;
    session.totalSec = 7200;
    session.remainingSec = 1500;
    session.elapsedSec = 5700;
    return state;
}

// A strict-free schedule of every day whose window began two minutes ago and lasts an hour: the
// application starts its session at the first poll.
AppState scheduleRunningNow(std::vector<WebsiteRule> sites)
{
    const QTime now = QDateTime::currentDateTimeUtc().time();
    const qint64 minute = now.hour() * 60 + now.minute();
    AppState state;
    state.focusSchedules = {FocusSchedule{QStringLiteral("now"),
                                          {0, 1, 2, 3, 4, 5, 6},
                                          (minute + 1438) % 1440,
                                          (minute + 60) % 1440,
                                          QStringLiteral("现在"),
                                          ProtectionLevel::None,
                                          true,
                                          std::nullopt}};
    state.blocklist.websites = std::move(sites);
    return state;
}

mode_t modeOf(const QString& path)
{
    struct stat item {};
    return ::lstat(QFile::encodeName(path).constData(), &item) == 0 ? item.st_mode & 07777 : mode_t(-1);
}

qint64 countOf(const StatsLog& stats, StatEvent event)
{
    return stats.counts().at(event);
}

QStringList markedLines(const QByteArray& hosts)
{
    QStringList marked;
    for (const QByteArray& line : hosts.split('\n')) {
        if (line.contains("# Radeved Udi"))
            marked << QString::fromUtf8(line);
    }
    return marked;
}

} // namespace

TEST(AppProcess, AnswersTheExtensionAndBlocksDuringASession)
{
    AppRun app(runningSession({site("a.example"), site("b.example")}));
    ASSERT_NO_FATAL_FAILURE(app.start());

    test::TestSocket socket(app.socketPath());
    ASSERT_TRUE(socket.connected());
    ASSERT_TRUE(socket.send(QJsonObject{{"type", "hello"}}));
    const auto welcome = socket.readMessage();
    ASSERT_TRUE(welcome);
    EXPECT_EQ(welcome->value("type").toString(), QStringLiteral("welcome"));
    EXPECT_FALSE(welcome->contains("appRunning"));

    test::TestSocket second(app.socketPath());
    ASSERT_TRUE(second.send(QJsonObject{{"type", "get-state"}}));
    const auto state = second.readMessage();
    ASSERT_TRUE(state);
    const QJsonObject served = state->value("state").toObject();
    EXPECT_TRUE(served.value("blocking").toBool()) << QJsonDocument(*state).toJson().toStdString();
    EXPECT_EQ(served.value("websites").toArray().size(), 2);

    const QStringList expected{QStringLiteral("127.0.0.1 a.example a.example. # Radeved Udi"),
                               QStringLiteral("127.0.0.1 b.example b.example. # Radeved Udi"),
                               QStringLiteral("127.0.0.1 www.a.example www.a.example. # Radeved Udi"),
                               QStringLiteral("127.0.0.1 www.b.example www.b.example. # Radeved Udi"),
                               QStringLiteral("::1 a.example a.example. # Radeved Udi"),
                               QStringLiteral("::1 b.example b.example. # Radeved Udi"),
                               QStringLiteral("::1 www.a.example www.a.example. # Radeved Udi"),
                               QStringLiteral("::1 www.b.example www.b.example. # Radeved Udi")};
    ASSERT_TRUE(waitForProcess([&] {
        QStringList lines = markedLines(readBytes(app.hostsFile()));
        lines.sort();
        return lines == expected;
    })) << readBytes(app.hostsFile()).toStdString();
    EXPECT_TRUE(readBytes(app.hostsFile()).startsWith("127.0.0.1 localhost\n"));

    EXPECT_EQ(app.terminate(), 0);
    EXPECT_FALSE(QFile::exists(app.socketPath()));
    const auto saved = StateFile::decode(readBytes(app.stateFile()));
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->focusSession.isActive()); // a running session is saved as running
    EXPECT_TRUE(QJsonDocument::fromJson(readBytes(app.statsFile())).isObject());
}

// However a blocked name is written (its final dot, a name in another script in its ASCII form, a lookup of
// IPv6 alone), the running application blocks it: a resolver reading only the hosts file the application
// wrote answers the loopback address, and the application's bridge answers the extension that it is blocked.
// Lookalikes stay open.
TEST(AppProcess, EveryFormOfABlockedNameIsBlocked)
{
    AppRun app(runningSession({WebsiteRule::create(QStringLiteral("weibo.com"), RuleType::Domain),
                               WebsiteRule::create(QStringLiteral("müller.at"), RuleType::Domain)}));
    ASSERT_NO_FATAL_FAILURE(app.start());
    ASSERT_TRUE(waitForProcess([&] {
        const QByteArray hosts = readBytes(app.hostsFile());
        return !hosts.contains("stale.example") && hosts.contains("www.xn--mller-kva.at");
    })) << readBytes(app.hostsFile()).toStdString();

    struct Form {
        const char* host;
        bool blocked;
    };
    const Form forms[] = {
        {"weibo.com", true},
        {"weibo.com.", true},
        {"www.weibo.com.", true},
        {"WWW.Weibo.COM.", true},
        {"xn--mller-kva.at", true},
        {"www.xn--mller-kva.at", true},
        {"xn--mller-kva.at.", true},
        {"notweibo.com", false},
        {"weibo.com.evil.com", false},
        {"weibo.com..", false},
        {"xn--mller-kva.at.com", false},
        {"mueller.at", false},
    };
    test::TestSocket socket(app.socketPath());
    ASSERT_TRUE(socket.connected());
    for (const Form& form : forms) {
        const QString host = QString::fromLatin1(form.host);
        ASSERT_TRUE(socket.send(QJsonObject{{"type", "blocked"}, {"host", host}, {"url", "https://" + host + "/"}}));
        const std::optional<QJsonObject> reply = socket.readMessage();
        ASSERT_TRUE(reply) << form.host;
        EXPECT_EQ(reply->value("blocked").toBool(), form.blocked) << form.host;
    }

    QProcess resolver;
    QStringList arguments{app.hostsFile()};
    for (const Form& form : forms)
        arguments << QString::fromLatin1(form.host);
    resolver.start(QStringLiteral(TOLVANE_RESOLVE_NAMES), arguments);
    ASSERT_TRUE(resolver.waitForFinished(10000));
    if (resolver.exitCode() == 77)
        GTEST_SKIP() << "this process may not make a mount namespace; the bridge's answers were checked";
    ASSERT_EQ(resolver.exitCode(), 0) << resolver.readAllStandardError().toStdString();
    const QStringList answers = QString::fromUtf8(resolver.readAllStandardOutput()).split(u'\n');
    for (const Form& form : forms) {
        for (const char* family : {"ipv4", "ipv6"}) {
            const QString line = QStringLiteral("%1 %2 ").arg(QLatin1StringView(form.host), QLatin1StringView(family));
            const QString address = QString::fromLatin1(std::strcmp(family, "ipv4") == 0 ? "127.0.0.1" : "::1");
            EXPECT_EQ(answers.contains(line + address), form.blocked) << form.host << " " << family;
            EXPECT_EQ(answers.contains(line + QStringLiteral("none")), !form.blocked) << form.host << " " << family;
        }
    }
    EXPECT_EQ(app.terminate(), 0);
}

// A kill in the middle of a save leaves its temporary file; the next start removes those of its own files
// and nothing else.
TEST(AppProcess, TemporaryFilesOfAKilledSaveAreRemovedAtTheStart)
{
    AppRun app(AppState{});
    const QStringList left{".state.json.k3j2h1", ".stats.json.AbC123", ".credentials.json.x",
                           ".schedule-occurrences.json.1z141z3"};
    const QStringList kept{".notes.json.abc123", ".state.json.abc123.keep", "state.json.k3j2h1"};
    for (const QString& name : left + kept)
        ASSERT_NO_FATAL_FAILURE(test::writeBytes(app.dataFolder() + u'/' + name, QByteArray(512 * 1024, '{')));
    ASSERT_NO_FATAL_FAILURE(app.start());
    for (const QString& name : left)
        EXPECT_FALSE(QFile::exists(app.dataFolder() + u'/' + name)) << name.toStdString();
    for (const QString& name : kept)
        EXPECT_TRUE(QFile::exists(app.dataFolder() + u'/' + name)) << name.toStdString();
    EXPECT_EQ(app.terminate(), 0);
}

// Pipes in place of the data files neither hold up the start nor are read: each is kept aside, and the
// application writes files of its own in their places.
TEST(AppProcess, PipesInPlaceOfItsFilesDoNotHoldUpTheStart)
{
    AppRun app(std::nullopt);
    const QStringList names{"state.json", "stats.json", "schedule-occurrences.json"};
    for (const QString& name : names)
        ASSERT_EQ(::mkfifo(QFile::encodeName(app.dataFolder() + u'/' + name).constData(), 0600), 0);
    ASSERT_NO_FATAL_FAILURE(app.start());
    EXPECT_EQ(app.terminate(), 0);
    for (const QString& name : names) {
        const QStringList broken =
            QDir(app.dataFolder()).entryList({name + QStringLiteral(".broken-*")}, QDir::System | QDir::Files);
        EXPECT_EQ(broken.size(), 1) << name.toStdString();
    }
    EXPECT_TRUE(QFileInfo(app.stateFile()).isFile());
    EXPECT_TRUE(QFileInfo(app.statsFile()).isFile());
}

TEST(AppProcess, StaleLinesAreRemovedWhenNoSessionRuns)
{
    AppState idle;
    idle.blocklist.websites = {site("a.example")};
    AppRun app(idle);
    ASSERT_NO_FATAL_FAILURE(app.start());
    ASSERT_TRUE(waitForProcess([&] { return markedLines(readBytes(app.hostsFile())).isEmpty(); }))
        << readBytes(app.hostsFile()).toStdString();
    EXPECT_EQ(readBytes(app.hostsFile()), QByteArray("127.0.0.1 localhost\n"));
    EXPECT_EQ(app.terminate(), 0);
}

// A program run by its path and a script started through "#!" (which the kernel runs as its
// interpreter) are both stopped by the rule naming them, and each stop is counted.
TEST(AppProcess, TerminatesABlockedApplicationAndCountsIt)
{
    const std::vector<std::pair<const char*, QByteArray>> victims{
        {"a program", QByteArray()},
        {"a script", QByteArray("#!/bin/sh\nwhile :; do sleep 1; done\n")},
    };
    for (const auto& [kind, script] : victims) {
        QTemporaryDir bin;
        const QString name = QStringLiteral("tolvaneblocked%1").arg(::getpid());
        const QString path = bin.filePath(name);
        if (script.isEmpty()) {
            ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), path)) << kind;
        } else {
            ASSERT_NO_FATAL_FAILURE(test::writeBytes(path, script));
            ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) << kind;
        }
        QProcess victim;
        victim.start(path, {QStringLiteral("300")});
        ASSERT_TRUE(victim.waitForStarted()) << kind;

        AppRun app(runningSession({}, {AppRule::create(name, name)}));
        ASSERT_NO_FATAL_FAILURE(app.start());
        EXPECT_TRUE(victim.waitForFinished(15000)) << kind << ": the blocked application kept running";
        // The block reaches the statistics on the main thread after the kill; quitting before that would
        // test the order of two events rather than the count.
        EXPECT_TRUE(waitForProcess([&] {
            const auto saved = StateFile::decode(readBytes(app.stateFile()));
            return saved && !saved->recentBlocks.empty();
        })) << kind
            << ": the block was never recorded";
        EXPECT_EQ(app.terminate(), 0) << kind;
        const StatsLog stats = StatsLog::fromJson(readBytes(app.statsFile()));
        EXPECT_GE(stats.allTotals().blocked, 1) << kind;
    }
}

// Any program of the user may lock the application's log file and keep it. The application logs as it
// starts (the main thread), as it writes the hosts file (the engine) and as its monitor stops a tamper tool:
// none of them waits for the lock, so a blocked program started after the tool is stopped too. Run as the
// user nobody, as the tamper tools' names (top, xterm, konsole) would stop the user's own terminals.
TEST(AppProcess, ALockOnItsLogHoldsNothingUp)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "stops tamper tools by name; only as root can it do so to the processes of another user";
    const QString name = QStringLiteral("tolvanelocked%1").arg(::getpid());
    test::ReachableCopies bin;
    const QString tool = bin.add(QStringLiteral("/bin/sleep"), QStringLiteral("top"));
    const QString blocked = bin.add(QStringLiteral("/bin/sleep"), name);
    ASSERT_FALSE(tool.isEmpty() || blocked.isEmpty());
    AppState state = runningSession({site("a.example")}, {AppRule::create(name, name)});
    state.settings.tamperPolicy.blockTaskManager = true;
    AppRun app(state, AppRun::User::Nobody);
    ASSERT_NO_FATAL_FAILURE(test::writeBytes(app.logFile(), {}));
    ASSERT_NO_FATAL_FAILURE(app.runAsNobody());
    test::FileLockHolder holder(app.logFile());
    ASSERT_TRUE(holder.holds());
    ASSERT_NO_FATAL_FAILURE(app.start());
    EXPECT_TRUE(waitForProcess([&] { return !markedLines(readBytes(app.hostsFile())).isEmpty(); }))
        << "the hosts file was never written";
    for (const QString& program : {tool, blocked}) {
        QProcess started;
        started.setChildProcessModifier(AppRun::becomeNobody);
        started.start(program, {QStringLiteral("300")});
        ASSERT_TRUE(started.waitForStarted());
        EXPECT_TRUE(started.waitForFinished(15000)) << program.toStdString() << " kept running";
    }
    EXPECT_EQ(app.terminate(), 0);
    holder.release();
    EXPECT_TRUE(readBytes(app.logFile()).contains(QStringLiteral("[warn] tamper tool blocked — top").toUtf8()))
        << readBytes(app.logFile()).toStdString();
}

// A closed terminal or the end of the login session (SIGHUP) quits in the same order as the quit
// command: both files written, the socket removed.
TEST(AppProcess, EverySignalToQuitRunsTheOrderlyShutdown)
{
    for (const auto& [name, signal] :
         {std::pair<const char*, int>{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}}) {
        AppState idle;
        idle.view = ViewID::Stats;
        AppRun app(idle);
        QFile::remove(app.stateFile());
        ASSERT_NO_FATAL_FAILURE(app.start());
        EXPECT_EQ(app.terminate(signal), 0) << name;
        EXPECT_FALSE(QFile::exists(app.socketPath())) << name;
        EXPECT_TRUE(StateFile::decode(readBytes(app.stateFile())).has_value()) << name;
        EXPECT_TRUE(QJsonDocument::fromJson(readBytes(app.statsFile())).isObject()) << name;
    }
}

// A scheduled session stopped just before a kill (the occurrence file already let it go, the state file
// still held it running) stays stopped after the relaunch, and one killed while it ran goes on. Without a
// readable occurrence file, a session from the state file whose window is over ends.
TEST(AppProcess, AScheduledSessionGoesOnAfterAKillOnlyWhileItsOccurrenceHoldsIt)
{
    enum class Before { Running, Stopped, Unreadable };
    const std::pair<const char*, Before> cases[] = {
        {"killed while it ran", Before::Running},
        {"killed after its stop was written to the occurrence file", Before::Stopped},
        {"its window over, the occurrence file unreadable", Before::Unreadable},
    };
    for (const auto& [name, before] : cases) {
        SCOPED_TRACE(name);
        std::optional<AppRun> app;
        if (before == Before::Unreadable) {
            app.emplace(scheduledAndOver());
            ASSERT_NO_FATAL_FAILURE(test::writeBytes(app->occurrencesFile(), R"({"claimed": [{"sch)"));
        } else {
            app.emplace(scheduledFor(-60, 60));
            ASSERT_NO_FATAL_FAILURE(app->start());
            // The schedule poll starts the session; both files hold it once the state's save is done.
            ASSERT_TRUE(waitForProcess([&] {
                const auto saved = StateFile::decode(readBytes(app->stateFile()));
                return saved && saved->focusSession.isActive() && !markedLines(readBytes(app->hostsFile())).isEmpty() &&
                       QJsonDocument::fromJson(readBytes(app->occurrencesFile())).object().contains("session");
            }));
            app->terminate(SIGKILL);
            // The killed run's socket would pass for the next run's readiness.
            QFile::remove(app->socketPath());
            if (before == Before::Stopped) {
                QJsonObject occurrences = QJsonDocument::fromJson(readBytes(app->occurrencesFile())).object();
                occurrences.remove(QStringLiteral("session"));
                ASSERT_NO_FATAL_FAILURE(test::writeBytes(app->occurrencesFile(), QJsonDocument(occurrences).toJson()));
            }
        }
        ASSERT_NO_FATAL_FAILURE(app->start());
        const bool runs = before == Before::Running;
        if (!runs) {
            EXPECT_TRUE(waitForProcess([&] { return markedLines(readBytes(app->hostsFile())).isEmpty(); }))
                << readBytes(app->hostsFile()).toStdString();
        }
        EXPECT_EQ(app->terminate(), 0);
        const auto saved = StateFile::decode(readBytes(app->stateFile()));
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->focusSession.isActive(), runs);
        EXPECT_EQ(markedLines(readBytes(app->hostsFile())).isEmpty(), !runs);
    }
}

// SIGTERM at a few moments of a start before the event loop runs (a logout right after an autostart):
// each ends in the orderly shutdown once the loop runs. Pending from before main began, it is the first
// thing the start meets; right after the leftovers of a killed save are removed, the environment is
// being built; once the log says the environment started, the loop is about to run.
TEST(AppProcess, ASignalEarlyInTheStartQuitsInOrder)
{
    const QString leftover = QStringLiteral(".state.json.k3j2h1");
    const std::vector<std::pair<const char*, std::function<bool(const AppRun&)>>> moments{
        {"before main", {}},
        {"leftovers removed", [&](const AppRun& app) { return !QFile::exists(app.dataFolder() + u'/' + leftover); }},
        {"environment started", [](const AppRun& app) { return readBytes(app.logFile()).contains("] started "); }},
    };
    for (const auto& moment : moments) {
        const char* name = moment.first;
        const auto& reached = moment.second;
        AppState idle;
        idle.view = ViewID::Stats;
        AppRun app(idle);
        QFile::remove(app.stateFile());
        ASSERT_NO_FATAL_FAILURE(test::writeBytes(app.dataFolder() + u'/' + leftover, QByteArray("{")));
        int code = 0;
        if (!reached) {
            // Blocked and raised in the new process, the signal is pending when the executable starts.
            ASSERT_NO_FATAL_FAILURE(app.launch([] {
                sigset_t term;
                sigemptyset(&term);
                sigaddset(&term, SIGTERM);
                ::sigprocmask(SIG_BLOCK, &term, nullptr);
                ::raise(SIGTERM);
            }));
            code = app.exitCode();
        } else {
            ASSERT_NO_FATAL_FAILURE(app.launch());
            ASSERT_TRUE(waitForProcess([&] { return reached(app); })) << name;
            code = app.terminate();
        }
        EXPECT_EQ(code, 0) << name;
        EXPECT_TRUE(StateFile::decode(readBytes(app.stateFile())).has_value()) << name;
        EXPECT_TRUE(QJsonDocument::fromJson(readBytes(app.statsFile())).isObject()) << name;
        EXPECT_FALSE(QFile::exists(app.socketPath())) << name;
    }
}

// Events reach the statistics file within seconds of being recorded: a kill -9 after a scheduled
// session's start, or after a tamper in it, keeps them, and the next run has them.
TEST(AppProcess, RecordedEventsSurviveAKill)
{
    struct Case {
        const char* name;
        bool tamper;
    };
    for (const Case& c : {Case{"killed after the start", false}, Case{"killed after a tamper", true}}) {
        AppRun app(scheduleRunningNow({site("a.example")}));
        ASSERT_NO_FATAL_FAILURE(app.start());
        ASSERT_TRUE(waitForProcess([&] { return !markedLines(readBytes(app.hostsFile())).isEmpty(); }))
            << c.name << ": the scheduled session never blocked";
        // The lines taken out once the start is written, when the first synchronisations are over.
        ASSERT_TRUE(waitForProcess([&] { return QFile::exists(app.statsFile()); })) << c.name;
        if (c.tamper) {
            ASSERT_NO_FATAL_FAILURE(test::writeBytes(app.hostsFile(), "127.0.0.1 localhost\n"));
        }
        const auto saved = [&] {
            const StatsLog stats = StatsLog::fromJson(readBytes(app.statsFile()));
            return countOf(stats, StatEvent::ScheduleStart) >= 1 &&
                   countOf(stats, StatEvent::Tamper) >= (c.tamper ? 1 : 0);
        };
        ASSERT_TRUE(waitForProcess(saved, 20000)) << c.name << ": " << readBytes(app.statsFile()).toStdString();
        EXPECT_EQ(app.terminate(SIGKILL), -1) << c.name;
        EXPECT_TRUE(saved()) << c.name;

        // The killed run left its socket: the start waits for the new one.
        QFile::remove(app.socketPath());
        ASSERT_NO_FATAL_FAILURE(app.start());
        EXPECT_EQ(app.terminate(), 0) << c.name;
        EXPECT_TRUE(saved()) << c.name << ": the next run lost them";
    }
}

// The data files replaced by links while a session runs: the next saves put files of the application's
// own in their places and leave what the links name, and its mode, as they were.
TEST(AppProcess, DataFilesReplacedByLinksAreNotWrittenThrough)
{
    AppRun app(scheduleRunningNow({site("a.example")}));
    ASSERT_NO_FATAL_FAILURE(app.start());
    // The session's start is written first: the one write that follows the links is the tamper's.
    ASSERT_TRUE(waitForProcess(
        [&] { return countOf(StatsLog::fromJson(readBytes(app.statsFile())), StatEvent::ScheduleStart) == 1; }));
    const QStringList names{"state.json", "stats.json"};
    ASSERT_TRUE(QDir().mkpath(app.file(QStringLiteral("mine"))));
    for (const QString& name : names) {
        const QString target = app.file(QStringLiteral("mine/") + name);
        ASSERT_NO_FATAL_FAILURE(test::writeBytes(target, "mine"));
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0644), 0);
        const QString path = app.dataFolder() + u'/' + name;
        QFile::remove(path);
        ASSERT_TRUE(QFile::link(target, path)) << name.toStdString();
    }
    // A tamper is recorded, so the statistics are written too.
    ASSERT_NO_FATAL_FAILURE(test::writeBytes(app.hostsFile(), "127.0.0.1 localhost\n"));
    for (const QString& name : names) {
        const QString path = app.dataFolder() + u'/' + name;
        EXPECT_TRUE(waitForProcess([&] { return !QFileInfo(path).isSymLink() && QFileInfo(path).isFile(); }, 20000))
            << name.toStdString() << " was never saved in the link's place";
    }
    EXPECT_TRUE(waitForProcess(
        [&] { return countOf(StatsLog::fromJson(readBytes(app.statsFile())), StatEvent::Tamper) == 1; }, 20000));
    EXPECT_EQ(app.terminate(), 0);
    for (const QString& name : names) {
        const QString target = app.file(QStringLiteral("mine/") + name);
        EXPECT_EQ(readBytes(target), "mine") << name.toStdString();
        EXPECT_EQ(modeOf(target), mode_t(0644)) << name.toStdString();
        const QString path = app.dataFolder() + u'/' + name;
        EXPECT_FALSE(QFileInfo(path).isSymLink()) << name.toStdString();
        EXPECT_EQ(modeOf(path), mode_t(0600)) << name.toStdString();
    }
    EXPECT_TRUE(StateFile::decode(readBytes(app.stateFile())).has_value());
}

// Killed the moment the state file has a session stopped, before the statistics file counts its end or
// as it does, or while the statistics file cannot be written, the application leaves the state file with
// the session stopped and its end to count: the next run counts it unless the statistics file holds it,
// and neither resumes the session nor counts its end twice. The ends a window can bring about are the
// window test's; these come without one: a session running out, a pomodoro's break running out, and a
// scheduled session whose window closed while the application was not running.
TEST(AppProcess, AKillAtAnyMomentAfterASessionsEndLeavesItStoppedAndCountedOnce)
{
    AppState ranOut = runningSession({site("a.example")});
    ranOut.focusSession.remainingSec = 3;
    ranOut.focusSession.elapsedSec = 1497;
    AppState breakOut = ranOut;
    breakOut.focusSession.mode = FocusMode::Pomodoro;
    breakOut.focusSession.state = FocusState::Break;
    breakOut.focusSession.phase = FocusPhase::Break;
    struct Case {
        const char* name;
        AppState state;
        bool endsAsItStarts; // before the statistics file could be made unwritable
        qint64 focusMinutes; // the week's in the state file's summary once the end is counted
    };
    const Case cases[] = {
        {"run out", ranOut, false, 25},
        {"a pomodoro's break run out", breakOut, false, 25},
        {"its window over, the occurrence file unreadable", scheduledAndOver(), true, 95},
    };
    enum class Moment { StateStopped, StatsCounted, StatsUnwritable };
    const std::pair<const char*, Moment> moments[] = {
        {"killed as the state file has it stopped", Moment::StateStopped},
        {"killed as the statistics file counts it", Moment::StatsCounted},
        {"killed while the statistics file cannot be written", Moment::StatsUnwritable},
    };
    const auto ends = [](const AppRun& app) {
        return countOf(StatsLog::fromJson(readBytes(app.statsFile())), StatEvent::SessionEnd);
    };
    const auto saved = [](const AppRun& app) { return StateFile::decode(readBytes(app.stateFile())); };
    const auto stateRuns = [&](const AppRun& app) {
        const std::optional<AppState> state = saved(app);
        return !state || state->focusSession.isActive();
    };
    const auto uncounted = [&](const AppRun& app) {
        const std::optional<AppState> state = saved(app);
        return state ? state->uncountedEnds.size() : 0;
    };
    // Killed where its write of `path` makes `holds` true; `launch`: it starts then.
    const auto killWhen = [](AppRun& app, const QString& path, const std::function<bool()>& holds, bool launch) {
        const auto begin = [&] {
            if (launch)
                app.launch();
            return app.pid();
        };
        return test::stopAtReplacement(path, begin, holds) && app.terminate(SIGKILL) == -1;
    };
    for (const Case& c : cases) {
        for (const auto& [moment, when] : moments) {
            if (when == Moment::StatsUnwritable && c.endsAsItStarts)
                continue;
            SCOPED_TRACE(std::string(c.name) + ", " + moment);
            AppRun app(c.state);
            test::writeBytes(app.occurrencesFile(), R"({"claimed": [{"sch)");
            bool killed = false;
            switch (when) {
            case Moment::StateStopped:
                killed = killWhen(
                    app, app.stateFile(), [&] { return !stateRuns(app); }, true);
                break;
            case Moment::StatsCounted:
                killed = killWhen(
                    app, app.statsFile(), [&] { return ends(app) == 1; }, true);
                break;
            case Moment::StatsUnwritable:
                // The statistics are read at the start: a folder in the file's place is no file to read then.
                app.start();
                QFile::remove(app.statsFile());
                ASSERT_TRUE(QDir().mkpath(app.statsFile()));
                ASSERT_TRUE(stateRuns(app)) << "the session ended before the statistics file became unwritable";
                killed = killWhen(
                    app, app.stateFile(), [&] { return !stateRuns(app); }, false);
                ASSERT_TRUE(QDir(app.statsFile()).removeRecursively());
                break;
            }
            ASSERT_TRUE(killed) << "the moment never came";
            EXPECT_FALSE(stateRuns(app));
            // The state file lets go of a counted end at its next save, which the kill came before.
            EXPECT_EQ(uncounted(app), 1u);
            if (when == Moment::StatsCounted) {
                EXPECT_EQ(ends(app), 1);
            }

            QFile::remove(app.socketPath());
            app.start();
            EXPECT_EQ(app.terminate(), 0);
            EXPECT_FALSE(stateRuns(app));
            EXPECT_EQ(ends(app), 1);
            EXPECT_EQ(uncounted(app), 0u);
            const std::vector<qint64> week = saved(app).value_or(AppState()).stats.focusMinutes;
            EXPECT_EQ(std::accumulate(week.begin(), week.end(), qint64(0)), c.focusMinutes);
        }
    }
}

// A session that runs out while the disk of the data folder is full (state.json no longer fits, stats.json
// still would) is stopped, yet counted only once state.json holds its end. Killed while the disk is still
// full, the next start goes on with the session and counts it when it ends; with room again before the
// kill, the write the application tries again holds the end and counts it, and the next start finds the
// session stopped. Either way it is counted once.
TEST(AppProcess, ASessionRunningOutOnAFullDiskIsCountedOnce)
{
    std::vector<WebsiteRule> sites{site("a.example")};
    // state.json of about 100 KiB: far more than the disk has left.
    for (int i = 0; i < 400; ++i)
        sites.push_back(WebsiteRule::create(QStringLiteral("site%1.example.com").arg(i), RuleType::Domain));
    AppState ranOut = runningSession(sites);
    ranOut.focusSession.remainingSec = 1;
    ranOut.focusSession.elapsedSec = 1499;
    const auto ends = [](const AppRun& app) {
        return countOf(StatsLog::fromJson(readBytes(app.statsFile())), StatEvent::SessionEnd);
    };
    const auto stateRuns = [](const AppRun& app) {
        const std::optional<AppState> state = StateFile::decode(readBytes(app.stateFile()));
        return !state || state->focusSession.isActive();
    };
    const auto stoppedAndCounted = [&](const AppRun& app) { return !stateRuns(app) && ends(app) == 1; };
    for (const bool roomBeforeTheKill : {false, true}) {
        SCOPED_TRACE(roomBeforeTheKill ? "room again before the kill" : "killed on the full disk");
        AppRun app(std::nullopt);
        QString why;
        const std::unique_ptr<test::SmallFileSystem> disk =
            test::SmallFileSystem::mountOver(app.dataFolder(), 1024 * 1024, &why);
        if (!disk)
            GTEST_SKIP() << "a disk to fill needs a mount of its own (root): " << why.toStdString();
        ASSERT_EQ(StateFile::write(app.stateFile(), ranOut), std::nullopt);
        ASSERT_TRUE(disk->fillBut(16 * 1024));
        ASSERT_NO_FATAL_FAILURE(app.start());
        // The end takes the session's lines out of the hosts file.
        ASSERT_TRUE(waitForProcess([&] { return markedLines(readBytes(app.hostsFile())).isEmpty(); }))
            << "the session never ended";
        EXPECT_FALSE(waitForProcess([&] { return ends(app) > 0; }, 1000)) << "counted while state.json runs it";
        EXPECT_TRUE(stateRuns(app));
        if (roomBeforeTheKill) {
            disk->makeRoom();
            EXPECT_TRUE(waitForProcess([&] { return stoppedAndCounted(app); }));
        }
        ASSERT_EQ(app.terminate(SIGKILL), -1);
        disk->makeRoom();

        QFile::remove(app.socketPath());
        ASSERT_NO_FATAL_FAILURE(app.start());
        EXPECT_TRUE(waitForProcess([&] { return stoppedAndCounted(app); }));
        EXPECT_EQ(app.terminate(), 0);
        EXPECT_FALSE(stateRuns(app));
        EXPECT_EQ(ends(app), 1);
        EXPECT_TRUE(StateFile::decode(readBytes(app.stateFile())).value_or(AppState()).uncountedEnds.empty());
    }
}

// Reports short in characters and long in bytes (each character an "a" and 1,300 combining marks, a message of
// about 900 KB) leave the running application's files small: every label it keeps under 4,096 UTF-16 units,
// `stats.json` under 64 KiB, and a plain report after them is saved as any.
TEST(AppProcess, ReportsLongInBytesLeaveTheFilesSmall)
{
    AppRun app(runningSession({site("video.example")}));
    ASSERT_NO_FATAL_FAILURE(app.start());
    const QString heavy = QStringLiteral("a") + QString(1300, QChar(0x0301));
    test::TestSocket socket(app.socketPath());
    ASSERT_TRUE(socket.connected());
    const auto report = [&](const QString& host, const QString& url) {
        ASSERT_TRUE(socket.send(QJsonObject{{"type", "blocked"}, {"host", host}, {"url", url}}));
        const std::optional<QJsonObject> reply = socket.readMessage();
        ASSERT_TRUE(reply);
        EXPECT_TRUE(reply->value("blocked").toBool());
    };
    for (int i = 0; i < 3; ++i) {
        ASSERT_NO_FATAL_FAILURE(report(heavy.repeated(253) + QStringLiteral(".video.example"),
                                       QStringLiteral("https://video.example/") + heavy.repeated(90)));
    }
    ASSERT_NO_FATAL_FAILURE(report(QStringLiteral("video.example"), QStringLiteral("https://video.example/")));
    const auto savedLabels = [&] {
        const std::optional<AppState> state = StateFile::decode(readBytes(app.stateFile()));
        QStringList labels;
        for (const RecentBlock& block : state.value_or(AppState()).recentBlocks)
            labels.append(block.label);
        return labels;
    };
    ASSERT_TRUE(waitForProcess([&] { return savedLabels().size() == 4; })) << savedLabels().size();
    const QStringList labels = savedLabels();
    EXPECT_EQ(labels.front(), QStringLiteral("video.example"));
    for (const QString& label : labels)
        EXPECT_LT(label.size(), 4096);
    ASSERT_TRUE(waitForProcess(
        [&] { return StatsLog::fromJson(readBytes(app.statsFile())).recent(StatEvent::SiteBlocked, 10).size() == 4; }));
    EXPECT_LT(QFileInfo(app.statsFile()).size(), 64 * 1024);
    EXPECT_EQ(app.terminate(), 0);
}

// A reported host or address that holds format controls (here one that would draw "zz" after the name turned
// around) is kept without them in the recent blocks and the statistics file.
TEST(AppProcess, ReportedTextsAreKeptWithoutTheirFormatControls)
{
    AppRun app(runningSession({site("video.example")}));
    ASSERT_NO_FATAL_FAILURE(app.start());
    test::TestSocket socket(app.socketPath());
    ASSERT_TRUE(socket.connected());
    ASSERT_TRUE(socket.send(QJsonObject{{"type", "blocked"},
                                        {"host", QStringLiteral("zz\u202emoc.elgoog\u2069.video.example")},
                                        {"url", QStringLiteral("https://video.example/\u2066a\nb")}}));
    const std::optional<QJsonObject> reply = socket.readMessage();
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->value("blocked").toBool());
    const auto savedLabels = [&] {
        QStringList labels;
        for (const RecentBlock& block : StateFile::decode(readBytes(app.stateFile())).value_or(AppState()).recentBlocks)
            labels.append(block.label);
        return labels;
    };
    ASSERT_TRUE(waitForProcess([&] { return !savedLabels().isEmpty(); }));
    EXPECT_EQ(savedLabels(), QStringList{QStringLiteral("zzmoc.elgoog.video.example")});
    const auto events = [&] {
        return StatsLog::fromJson(readBytes(app.statsFile())).recent(StatEvent::SiteBlocked, 10);
    };
    ASSERT_TRUE(waitForProcess([&] { return events().size() == 1; }));
    EXPECT_EQ(events()[0].host, QStringLiteral("zzmoc.elgoog.video.example"));
    EXPECT_EQ(events()[0].reason, QStringLiteral("https://video.example/a\nb"));
    EXPECT_EQ(app.terminate(), 0);
}
