/*
 * Runs a whole AppEnvironment, with its store, engine, statistics, log, credentials and extension
 * socket, on a temporary home and checks which files, toasts, notices and events come out. Some
 * tests use real time and wait with waitUntil; the others build a ManualEnvironment and move its
 * clock by hand. Reports enter through the engine's callbacks, session signals, a shifted clock or
 * the socket, and reach the store through the event loop, so a test has to process events before
 * it looks. State files must be written before the environment that should load them is made.
 */
#include "enforcement/privileged_shell.h"
#include "enforcement/process_entry.h"
#include "environment_fixture.h"
#include "extension/test_socket.h"
#include "log/log.h"
#include "model/state_file.h"
#include "platform/app_paths.h"
#include "platform/session_event_source.h"
#include "protection/credential_store.h"
#include "protection/keychain_credential_store.h"
#include "protection/password_manager.h"
#include "protection/session_event.h"
#include "protection/tamper_log.h"
#include "protection/tamper_type.h"
#include "services/app_environment.h"
#include "stats/stats_log.h"
#include "store/state_store.h"
#include "support/hosts_lines.h"
#include "support/qt_printers.h"
#include "support/temp_home.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>

using namespace tolvane;

namespace {

// The environment on a temporary home, without a session or system bus.
class EnvironmentTest : public ::testing::Test {
protected:
    // The settings go into the process environment, so they have to be in place before a test
    // makes its AppEnvironment, and they remain set after the test. The hosts file starts out
    // empty.
    EnvironmentTest()
    {
        qputenv("TOLVANE_HOSTS_FILE", home.file(QStringLiteral("hosts")).toLocal8Bit());
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        QFile hosts(home.file(QStringLiteral("hosts")));
        // EXPECT, because the ASSERT macros return from the function they stand in, which a
        // constructor does not allow.
        EXPECT_TRUE(hosts.open(QIODevice::WriteOnly));
    }

    // Call it before making the environment, which loads the file while it is constructed. A
    // failed ASSERT leaves this function alone and not the calling test, which is why the callers
    // wrap it in ASSERT_NO_FATAL_FAILURE.
    void writeState(const QString& clearPassword)
    {
        AppState state;
        state.settings.unlockPassword = clearPassword;
        AppPaths::ensureSupportDirectory();
        // The writer never stores a password, so the legacy member is put in by hand.
        QByteArray bytes = StateFile::encode(state);
        // The searched text must match the encoder's spacing exactly, because replace changes
        // nothing when it finds no match. With abcd, the member "unlockPassword": "" becomes
        // "unlockPassword": "abcd". The password goes in without JSON escaping, so it must not
        // hold quotes or backslashes.
        bytes.replace("\"unlockPassword\": \"\"", "\"unlockPassword\": \"" + clearPassword.toUtf8() + "\"");
        QFile file(AppPaths::stateFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Reads the bytes on disk and not the store's state, since the tests ask what was really
    // written. An unopenable file gives empty bytes.
    QByteArray savedState() const
    {
        QFile file(AppPaths::stateFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    test::TempHome home;
};

// A report of a service reaches the main thread in two steps.
void handleReports()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// An environment of the world with a session running and its notices in Chinese; the notices so far
// forgotten.
std::unique_ptr<AppEnvironment> runningInChinese(test::ManualEnvironment& world)
{
    // The world has to outlive the returned environment, which runs on its timers. The environment
    // is not started here: the tests that use this helper call the engine's callbacks themselves
    // or move the clock.
    std::unique_ptr<AppEnvironment> environment = world.make();
    StateStore& store = environment->store();
    store.setSettings([](Settings& s) { s.locale = Locale::ZhHans; });
    store.startFocus(1500, FocusMode::Oneoff, QStringLiteral("学习"), ProtectionLevel::None);
    QCoreApplication::processEvents();
    // Starting a session posts a notice of its own. The event loop delivers it first, so that it
    // can be dropped here and the tests see nothing but the notices they cause.
    world.poster->posted.clear();
    return environment;
}

} // namespace

TEST_F(EnvironmentTest, ClearPasswordIsHashedAndRemovedFromTheFileAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(writeState(QStringLiteral("  abcd  ")));
    AppEnvironment environment;
    ASSERT_TRUE(environment.store().passwordManager());
    EXPECT_TRUE(environment.store().hasPassword());
    // checkPassword returns nullopt for a match. The spaces around the stored text do not count: "
    // abcd  " in the file is matched by abcd.
    EXPECT_FALSE(environment.store().passwordManager()->checkPassword(QStringLiteral("abcd")).has_value());
    EXPECT_TRUE(QFile::exists(AppPaths::credentialsFile()));
    // Saved right after the migration, before any debounced save could run.
    EXPECT_TRUE(savedState().contains("\"unlockPassword\": \"\""));
    EXPECT_FALSE(savedState().contains("abcd"));
}

TEST_F(EnvironmentTest, TooShortClearPasswordIsOnlyRemoved)
{
    ASSERT_NO_FATAL_FAILURE(writeState(QStringLiteral("abc")));
    AppEnvironment environment;
    EXPECT_FALSE(environment.store().hasPassword());
    // The closing quote limits the search to a value that ends in abc, so other text in the file
    // does not matter.
    EXPECT_FALSE(savedState().contains("abc\""));
    EXPECT_TRUE(environment.store().state().settings.unlockPassword.isEmpty());
}

TEST_F(EnvironmentTest, SleepAndUserSwitchDuringASession)
{
    auto source = std::make_unique<test::FakeSessionEventSource>();
    // The observers are fetched before the source is moved into the SessionWatch; through them the
    // test can still post signals afterwards.
    const auto observers = source->observers();
    AppEnvironment::Platform platform;
    platform.sessionWatch = std::make_unique<SessionWatch>(std::move(source), defaultSessionSignals());
    auto poster = std::make_unique<test::SilentPoster>();
    // The environment takes ownership of the poster, so this pointer is good for as long as the
    // environment lives.
    test::SilentPoster* posted = poster.get();
    platform.notifications = std::move(poster);
    AppEnvironment environment(std::move(platform));
    environment.start();
    StateStore& store = environment.store();
    // Every toast shown: one about the hosts file may come between them (a test run earlier in this
    // process made the shared shell for a home that is gone).
    QStringList toasts;
    QObject::connect(&store, &StateStore::toastChanged, [&] {
        if (store.toast())
            toasts.push_back(*store.toast());
    });
    const QString sleeping = QStringLiteral("系统休眠");
    const QString switched = QStringLiteral("切换了系统用户 · 本次会话已标记为异常");

    // Without a session, sleeping is no tampering.
    test::FakeSessionEventSource::post(*observers, QString::fromLatin1(SessionSignalNames::willSleep));
    QCoreApplication::processEvents();
    EXPECT_FALSE(toasts.contains(sleeping));

    store.startFocus(1500, FocusMode::Oneoff, QStringLiteral("学习"), ProtectionLevel::None);
    test::FakeSessionEventSource::post(*observers, QString::fromLatin1(SessionSignalNames::willSleep));
    ASSERT_TRUE(test::waitUntil([&] { return toasts.contains(sleeping); }));
    // Sleep is mentioned to the user but does not mark the session; the user switch that follows
    // does.
    EXPECT_FALSE(store.state().focusSession.tampered);

    test::FakeSessionEventSource::post(*observers, QString::fromLatin1(SessionSignalNames::sessionDidResignActive));
    ASSERT_TRUE(test::waitUntil([&] { return store.state().focusSession.tampered; }));
    EXPECT_TRUE(toasts.contains(switched));
    EXPECT_FALSE(posted->posted.empty()); // the start notice at least
    environment.shutdown();
}

TEST_F(EnvironmentTest, AClockChangeMarksOnlyARunningSession)
{
    // Atomic, so that the clock function may be called on another thread while the test moves the
    // offset.
    std::atomic<qint64> offset{0};
    AppEnvironment::Platform platform;
    platform.notifications = std::make_unique<test::SilentPoster>();
    platform.sessionWatch =
        std::make_unique<SessionWatch>(std::make_unique<test::FakeSessionEventSource>(), defaultSessionSignals());
    // Only the wall clock is shifted. The monotonic clock is left alone, so the added 600 s show
    // up in one and not in the other, and that difference is the clock change.
    platform.wallClock = [&offset] { return QDateTime::currentDateTimeUtc().addSecs(offset); };
    // In seconds: the engine checks about 20 times a second, which keeps the waits below short.
    platform.engineIntervals.tamper = 0.05;
    AppEnvironment environment(std::move(platform));
    environment.start();
    StateStore& store = environment.store();

    offset += 600; // no session: the change is reported, nothing is said to be marked
    ASSERT_TRUE(test::waitUntil([&] { return store.toast().has_value(); }));
    EXPECT_EQ(store.toast(), std::optional<QString>(QStringLiteral("系统时间被修改")));

    store.clearToast();
    store.startFocus(1500, FocusMode::Oneoff, QStringLiteral("学习"), ProtectionLevel::None);
    // Drops whatever toast the start may have shown, so the one compared below comes from the
    // clock change.
    store.clearToast();
    offset += 600;
    ASSERT_TRUE(test::waitUntil([&] { return store.state().focusSession.tampered; }));
    EXPECT_EQ(store.toast(), std::optional<QString>(QStringLiteral("系统时间被修改 · 本次会话已标记为异常")));
    environment.shutdown();
}

// A session answers only for what the clock does once it runs: the clock set ahead after the engine's
// last check and before a start is reported as a change without a session, and the one set during it
// marks it.
TEST_F(EnvironmentTest, AClockChangeBeforeAStartDoesNotMarkTheNewSession)
{
    test::ManualEnvironment world(QDateTime(QDate(2026, 3, 4), QTime(10, 0), QTimeZone("Europe/Berlin")));
    std::unique_ptr<AppEnvironment> environment = world.make();
    environment->start();
    StateStore& store = environment->store();
    // jump sets the wall clock without time passing, while advance lets time pass and fires the
    // timers that fall due.
    world.timers.jump(std::chrono::minutes(10));
    ASSERT_TRUE(store.startFocus(1500, FocusMode::Oneoff, QStringLiteral("学习"), ProtectionLevel::None));
    // The engine's timed checks are 1e6 s apart in this world, so the change has to be noticed
    // without them, within these two seconds.
    world.timers.advance(std::chrono::seconds(2));
    handleReports();
    EXPECT_FALSE(store.state().focusSession.tampered);
    EXPECT_EQ(store.toast(), std::optional<QString>(QStringLiteral("系统时间被修改")));
    // The change is still counted and kept among the engine's tamper events; it is just not held
    // against the session.
    EXPECT_EQ(environment->stats().counts()[StatEvent::Tamper], 1);
    EXPECT_EQ(environment->engine().tamperEvents().count(TamperType::ClockChange), 1u);

    // The same jump once the session runs: now it marks the session and raises the count from 1 to
    // 2.
    world.timers.jump(std::chrono::minutes(10));
    world.timers.advance(std::chrono::seconds(1));
    handleReports();
    EXPECT_TRUE(store.state().focusSession.tampered);
    EXPECT_EQ(environment->stats().counts()[StatEvent::Tamper], 2);
    environment->shutdown();
}

// One detector finds every clock change, whichever of the store's tick and the engine's check samples it
// first: each change is logged, counted, noticed and marks the session once, also one undone before the
// engine's next check.
TEST_F(EnvironmentTest, EveryClockChangeIsReportedOnce)
{
    // With 1e6 s between the engine's checks the store's tick is left to find the changes; with
    // 0.05 s the engine looks far more often than the tick, which comes once a second. The
    // expectations are the same for both rows.
    for (const double engineInterval : {1e6, 0.05}) {
        SCOPED_TRACE(engineInterval);
        std::atomic<qint64> offset{0};
        AppEnvironment::Platform platform;
        platform.notifications = std::make_unique<test::SilentPoster>();
        platform.sessionWatch =
            std::make_unique<SessionWatch>(std::make_unique<test::FakeSessionEventSource>(), defaultSessionSignals());
        platform.wallClock = [&offset] { return QDateTime::currentDateTimeUtc().addSecs(offset); };
        platform.engineIntervals.tamper = engineInterval;
        AppEnvironment environment(std::move(platform));
        environment.start();
        StateStore& store = environment.store();
        // The row before left its statistics and log in the same home.
        const auto countedSoFar = [&] { return environment.stats().recent(StatEvent::Tamper, 100).size(); };
        const auto loggedSoFar = [&] {
            const std::vector<LogEntry> entries = environment.log().recent();
            return std::count_if(entries.begin(), entries.end(), [](const LogEntry& e) {
                return e.message == QStringLiteral("clock change detected");
            });
        };
        // Baselines for this row: in the second one the two changes of the first are already in
        // the statistics, so the checks below use differences.
        const std::size_t countedBefore = countedSoFar();
        const auto loggedBefore = loggedSoFar();
        const auto counted = [&] { return countedSoFar() - countedBefore; };
        const auto logged = [&] { return loggedSoFar() - loggedBefore; };
        ASSERT_TRUE(store.startFocus(1500, FocusMode::Oneoff, QStringLiteral("学习"), ProtectionLevel::None));
        store.clearToast();

        offset += 600;
        // Each change must be found before the next is made. If +600 and -600 fell between two
        // samples they would cancel out, and there would be nothing to detect.
        ASSERT_TRUE(test::waitUntil([&] { return counted() == 1; }));
        EXPECT_TRUE(store.state().focusSession.tampered);
        EXPECT_EQ(store.toast(), std::optional<QString>(QStringLiteral("系统时间被修改 · 本次会话已标记为异常")));
        store.clearToast();
        // This returns the clock to where it stood when the session started. It is a change all
        // the same, so a detector has to compare with its last sample and not with the session's
        // start.
        offset -= 600;
        ASSERT_TRUE(test::waitUntil([&] { return counted() == 2; }));
        EXPECT_EQ(store.toast(), std::optional<QString>(QStringLiteral("系统时间被修改 · 本次会话已标记为异常")));
        // Two more ticks of the session, and checks of the engine meanwhile, find nothing more.
        const qint64 left = store.state().focusSession.remainingSec;
        // Waits for about two real seconds, as the countdown falls by one a second. A detector
        // that reported the same shift again on a later sample would push the count above 2.
        ASSERT_TRUE(test::waitUntil([&] { return store.state().focusSession.remainingSec <= left - 2; }));
        EXPECT_EQ(counted(), 2u);
        EXPECT_EQ(logged(), 2);
        EXPECT_EQ(environment.engine().tamperEvents().count(TamperType::ClockChange), 2u);
        environment.shutdown();
    }
}

TEST_F(EnvironmentTest, ASessionReplacedByANewOneIsReportedWithItsOwnTheme)
{
    test::ManualEnvironment world(QDateTime(QDate(2026, 3, 4), QTime(10, 0), QTimeZone("Europe/Berlin")));
    std::unique_ptr<AppEnvironment> environment = world.make();
    StateStore& store = environment->store();
    store.startFocus(1500, FocusMode::Oneoff, QStringLiteral("阅读"), ProtectionLevel::None);
    world.timers.advance(std::chrono::seconds(90));
    // Starting over a running session ends that session first. Its end event has to carry the old
    // theme, although the store holds the new one by the time the event is looked at.
    store.startFocus(1500, FocusMode::Oneoff, QStringLiteral("英语"), ProtectionLevel::None);
    QCoreApplication::processEvents();
    const std::vector<StatEventRecord> ends = environment->stats().recent(StatEvent::SessionEnd, 5);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends.front().name, std::optional<QString>(QStringLiteral("阅读")));
    // The 90 s that were run, not the 1500 s that were planned.
    EXPECT_EQ(ends.front().durationMs, std::optional<qint64>(90000));
}

// A password typed just before quitting is not lost in its pause.
TEST_F(EnvironmentTest, APasswordEditInItsPauseIsSavedAtShutdown)
{
    test::ManualEnvironment world(QDateTime(QDate(2026, 3, 4), QTime(10, 0), QTimeZone("Europe/Berlin")));
    std::unique_ptr<AppEnvironment> environment = world.make();
    environment->store().setUnlockPassword(QStringLiteral("abcd"));
    // Still within the pause that follows an edit, so the password has not been stored by the
    // timer and the shutdown has to do it.
    world.timers.advance(std::chrono::milliseconds(100));
    environment->shutdown();
    // The environment goes before the password is read again, so that the file alone can have
    // carried it over.
    environment.reset();
    PasswordManager reread(300, std::make_unique<CredentialStore>(AppPaths::credentialsFile(), nullptr));
    EXPECT_TRUE(reread.isSet());
    EXPECT_FALSE(reread.checkPassword(QStringLiteral("abcd")).has_value());
    // One letter differs: this shows that nullopt above came from a real comparison and that a
    // wrong password is refused.
    EXPECT_TRUE(reread.checkPassword(QStringLiteral("abce")).has_value());
}

// The clear text leaves the state file only once its hash is safe; until then each start tries again.
TEST_F(EnvironmentTest, ClearPasswordStaysWhileTheCredentialsCannotBeRead)
{
    ASSERT_NO_FATAL_FAILURE(writeState(QStringLiteral("abcd")));
    ASSERT_TRUE(QDir().mkpath(AppPaths::credentialsFile())); // a folder where the file should be: unreadable
    {
        // The inner scope ends the first environment before the folder is removed; the one made
        // after it stands for the next start.
        AppEnvironment environment;
        EXPECT_EQ(environment.store().state().settings.unlockPassword, QStringLiteral("abcd"));
        // An ordinary save must not drop the kept password either, or the next start would have
        // nothing left to hash.
        environment.store().save();
        EXPECT_TRUE(savedState().contains("\"unlockPassword\": \"abcd\""));
        bool logged = false;
        for (const LogEntry& entry : environment.log().recent())
            logged =
                logged || entry.message == QStringLiteral("the clear-text unlock password was kept for the next start");
        EXPECT_TRUE(logged);
    }
    // With the folder gone, the credentials can be stored again, and the second start completes
    // what the first had to put off.
    ASSERT_TRUE(QDir(AppPaths::credentialsFile()).removeRecursively());
    AppEnvironment environment;
    EXPECT_TRUE(environment.store().hasPassword());
    EXPECT_FALSE(environment.store().passwordManager()->checkPassword(QStringLiteral("abcd")).has_value());
    EXPECT_FALSE(savedState().contains("abcd"));
}

// A session restored at start keeps its sites blocked: the engine's first synchronisation already has
// the restored inputs, so lines already in place are not written at all (no administrator prompt).
TEST_F(EnvironmentTest, StartWithARestoredSessionWritesTheHostsFileAtMostOnce)
{
    // The shell is shared by the whole process and keeps the hosts path it was made with. If that
    // path lies in another test's home, this test would look at the wrong file, so it is skipped;
    // it runs in full when it comes first in its process.
    const QString hostsPath = PrivilegedShell::shared().hostsPath();
    if (!hostsPath.startsWith(home.path()))
        GTEST_SKIP() << "the shared shell was made for an earlier test of this process";
    const QByteArray lines = test::blockLines("a.example") + test::blockLines("www.a.example");
    struct Case {
        const char* name;
        QByteArray hosts;
        // How many times the log may report "hosts updated" for this row.
        int writes;
    };
    const Case cases[] = {
        {"lines in place", "127.0.0.1 localhost\n" + lines, 0},
        {"lines missing", "127.0.0.1 localhost\n", 1},
    };
    for (const Case& c : cases) {
        QFile hosts(hostsPath);
        ASSERT_TRUE(hosts.open(QIODevice::WriteOnly | QIODevice::Truncate)) << c.name;
        hosts.write(c.hosts);
        hosts.close();
        AppState state;
        state.blocklist.websites = {WebsiteRule::create(QStringLiteral("a.example"), RuleType::Domain)};
        // A session 100 s into its 1500 s, as an application that quit in the middle would have
        // left it.
        state.focusSession.state = FocusState::Running;
        state.focusSession.protection = ProtectionLevel::None;
        state.focusSession.totalSec = 1500;
        state.focusSession.remainingSec = 1400;
        StateFile::write(AppPaths::stateFile(), state);

        AppEnvironment::Platform platform;
        platform.notifications = std::make_unique<test::SilentPoster>();
        platform.sessionWatch =
            std::make_unique<SessionWatch>(std::make_unique<test::FakeSessionEventSource>(), defaultSessionSignals());
        // Keeps the timed tamper checks out of the test, so the writes counted below come from the
        // synchronisation at the start.
        platform.engineIntervals.tamper = 1e6;
        // Frequent ticks, 50 a second, serve as a marker of how far the engine has got.
        platform.engineIntervals.schedule = 0.02;
        AppEnvironment environment(std::move(platform));
        // Shared ownership, because the callback holds on to the counter beyond this loop body;
        // atomic, because the ticks need not come on the thread that reads it.
        auto ticks = std::make_shared<std::atomic<int>>(0);
        // The callbacks are copied, one is replaced and the set is put back, so the environment's
        // other handlers keep working. This happens before the start, so no tick is missed.
        BlockingEngine::Callbacks callbacks = environment.engine().callbacks();
        callbacks.onScheduleTick = [ticks](const QDateTime&) { ++*ticks; };
        environment.engine().setCallbacks(callbacks);
        environment.start();
        QCoreApplication::processEvents();
        // The engine's own ticks come after every synchronisation asked for so far.
        const int seen = *ticks;
        // Two ticks and not one: the first may already have been under way when the counter was
        // read, while the second comes wholly afterwards.
        ASSERT_TRUE(test::waitUntil([&] { return *ticks >= seen + 2; })) << c.name;
        int writes = 0;
        for (const LogEntry& entry : environment.log().recent())
            writes += entry.message == QStringLiteral("hosts updated") ? 1 : 0;
        EXPECT_EQ(writes, c.writes) << c.name;
        QFile written(hostsPath);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        // Both rows end with the same content: the line that is not ours stays in front, and the
        // block lines are there once.
        EXPECT_EQ(written.readAll(), "127.0.0.1 localhost\n" + lines) << c.name;
        environment.shutdown();
    }
}

// A block reported just before quitting still reaches the statistics file.
TEST_F(EnvironmentTest, ABlockReportedRightBeforeShutdownIsSaved)
{
    test::ManualEnvironment world(QDateTime(QDate(2026, 3, 4), QTime(10, 0), QTimeZone("Europe/Berlin")));
    std::unique_ptr<AppEnvironment> environment = world.make();
    // The callbacks are called directly and no events are processed before the shutdown, so both
    // reports may still be on their way when it begins. The shutdown has to take them in before it
    // saves the statistics.
    environment->engine().callbacks().onAppBlocked(ProcessEntry{42, QStringLiteral("/usr/bin/game"), 0},
                                                   QStringLiteral("game"));
    environment->engine().callbacks().onSiteBlocked(QStringLiteral("a.example"));
    environment->shutdown();
    QFile file(AppPaths::statsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const StatsLog saved = StatsLog::fromJson(file.readAll());
    // One application and one site; the total adds both kinds of block.
    EXPECT_EQ(saved.allTotals().blocked, 2);
    ASSERT_EQ(saved.recent(StatEvent::AppBlocked, 1).size(), 1u);
    EXPECT_EQ(saved.recent(StatEvent::AppBlocked, 1).front().name, std::optional<QString>(QStringLiteral("game")));
}

// A statistics file that cannot be written is said in the log as the state file's is, and the quit says
// that what it held back is lost.
TEST_F(EnvironmentTest, StatisticsThatCannotBeSavedAreSaidInTheLog)
{
    test::ManualEnvironment world(QDateTime(QDate(2026, 3, 4), QTime(10, 0), QTimeZone("Europe/Berlin")));
    std::unique_ptr<AppEnvironment> environment = world.make();
    environment->start();
    ASSERT_TRUE(QDir().mkpath(AppPaths::statsFile())); // a folder in its place: it cannot be replaced
    environment->engine().callbacks().onSiteBlocked(QStringLiteral("a.example"));
    QCoreApplication::processEvents();
    // Saving is put off for a moment after a change. One second lets the attempt run once, hence
    // exactly one message below.
    world.timers.advance(std::chrono::seconds(1));
    const auto logged = [&](const QString& message) {
        // Kept in a local variable so that begin and end belong to the same list.
        const std::vector<LogEntry> entries = environment->log().recent();
        return std::count_if(entries.begin(), entries.end(),
                             [&](const LogEntry& e) { return e.level == LogLevel::Error && e.message == message; });
    };
    EXPECT_EQ(logged(QStringLiteral("could not save the statistics")), 1);
    environment->shutdown();
    // The log can still be read after the shutdown, because the environment object exists until
    // the test ends.
    EXPECT_EQ(logged(QStringLiteral(
                  "quitting with statistics that could not be saved: what was counted since the last save is lost")),
              1);
    // The failed saves left the folder as it was.
    EXPECT_TRUE(QFileInfo(AppPaths::statsFile()).isDir());
}

// What each report of a service turns into, during a session and without one.
TEST_F(EnvironmentTest, ServiceReportsBecomeEventsToastsAndTheWall)
{
    struct Case {
        const char* name;
        std::function<void(const BlockingEngine::Callbacks&)> report;
        bool session;
        StatEvent event;
        std::optional<QString> label;  // the event's name or host
        std::optional<QString> reason; // the event's reason
        std::optional<QString> toast;
        std::optional<QString> wall;
        // Whether the session must end up marked as tampered with.
        bool marked;
    };
    const QString marked = QStringLiteral(" · 本次会话已标记为异常");
    // Three kinds of outcome meet here. Blocks raise the wall but no toast; a clock change or
    // removed hosts lines mark a running session and say so in the toast; a stopped tool gives a
    // toast without marking. The full detail, such as 300 秒, goes into the event's reason, while
    // the toast keeps to a general text.
    const Case cases[] = {
        {"a blocked site", [](const auto& c) { c.onSiteBlocked(QStringLiteral("a.example")); }, true,
         StatEvent::SiteBlocked, QStringLiteral("a.example"), std::nullopt, std::nullopt, QStringLiteral("a.example"),
         false},
        {"a blocked application",
         [](const auto& c) {
             c.onAppBlocked({7, QStringLiteral("/opt/g/game -x"), 0}, QStringLiteral("game"));
         },
         true, StatEvent::AppBlocked, QStringLiteral("game"), std::nullopt, std::nullopt, QStringLiteral("game"),
         false},
        {"an application matched without a name",
         [](const auto& c) {
             // With an empty name, the command text of the process entry takes its place in the
             // event, on the wall and among the recent blocks.
             c.onAppBlocked({7, QStringLiteral("/opt/g/game -x"), 0}, QString());
         },
         true, StatEvent::AppBlocked, QStringLiteral("/opt/g/game -x"), std::nullopt, std::nullopt,
         QStringLiteral("/opt/g/game -x"), false},
        {"a clock change in a session",
         [](const auto& c) { c.onTamper(TamperType::ClockChange, QStringLiteral("系统时间被修改 300 秒")); }, true,
         StatEvent::Tamper, std::nullopt, QStringLiteral("系统时间被修改 300 秒"),
         QStringLiteral("系统时间被修改") + marked, std::nullopt, true},
        {"a clock change without a session",
         [](const auto& c) { c.onTamper(TamperType::ClockChange, QStringLiteral("系统时间被修改 300 秒")); }, false,
         StatEvent::Tamper, std::nullopt, QStringLiteral("系统时间被修改 300 秒"), QStringLiteral("系统时间被修改"),
         std::nullopt, false},
        {"removed hosts lines",
         [](const auto& c) { c.onTamper(TamperType::HostsReverted, QStringLiteral("hosts 拦截条目被移除")); }, true,
         StatEvent::Tamper, std::nullopt, QStringLiteral("hosts 拦截条目被移除"),
         QStringLiteral("hosts 文件被还原") + marked, std::nullopt, true},
        {"a tamper tool",
         [](const auto& c) { c.onTamper(TamperType::TamperToolBlocked, QStringLiteral("htop 在专注期间被拦截")); },
         true, StatEvent::Tamper, std::nullopt, QStringLiteral("htop 在专注期间被拦截"),
         QStringLiteral("反制工具被拦截"), std::nullopt, false},
    };
    for (const Case& c : cases) {
        // Each case has a world and a home of its own, so events, wall and marks of the case
        // before cannot be mistaken for its own.
        test::ManualEnvironment world(QDateTime(QDate(2026, 3, 4), QTime(10, 0), QTimeZone("Europe/Berlin")));
        std::unique_ptr<AppEnvironment> environment = world.make();
        StateStore& store = environment->store();
        if (c.session)
            store.startFocus(1500, FocusMode::Oneoff, QStringLiteral("学习"), ProtectionLevel::None);
        QCoreApplication::processEvents();
        // The start of a session may have left a toast, which would otherwise stand in for one
        // that the report failed to show.
        store.clearToast();
        c.report(environment->engine().callbacks());
        QCoreApplication::processEvents();
        // Asks for the newest event of whatever type, because the start of a session may have
        // recorded one before it.
        const std::vector<StatEventRecord> events = environment->stats().recent(std::nullopt, 1);
        ASSERT_EQ(events.size(), 1u) << c.name;
        EXPECT_EQ(events[0].type, c.event) << c.name;
        // A blocked site is recorded under host and an application under name; a tamper event has
        // no name, and its text is in the reason.
        EXPECT_EQ(c.event == StatEvent::SiteBlocked ? events[0].host : events[0].name, c.label) << c.name;
        EXPECT_EQ(events[0].reason, c.reason) << c.name;
        EXPECT_EQ(store.toast(), c.toast) << c.name;
        EXPECT_EQ(store.wall() ? std::optional<QString>(store.wall()->label) : std::nullopt, c.wall) << c.name;
        EXPECT_EQ(store.state().focusSession.tampered, c.marked) << c.name;
        if (c.wall) {
            ASSERT_FALSE(store.state().recentBlocks.empty()) << c.name;
            EXPECT_EQ(store.state().recentBlocks.front().label, *c.wall) << c.name;
        }
        environment->shutdown();
    }
}

// A tool started again whenever it is stopped, and hosts lines put back every second: every event is
// counted, but each notice goes out once per the policy's interval (60 s), in the notification language.
TEST_F(EnvironmentTest, RepeatedTamperingIsCountedEachTimeAndNoticedOncePerInterval)
{
    test::ManualEnvironment world(QDateTime(QDate(2026, 3, 4), QTime(10, 0), QTimeZone("Europe/Berlin")));
    std::unique_ptr<AppEnvironment> environment = runningInChinese(world);
    StateStore& store = environment->store();
    const BlockingEngine::Callbacks reports = environment->engine().callbacks();
    // Both notices go out in the first round, at 0 s. The 29 rounds that follow fall within the 60
    // s and are counted without a notice.
    for (int second = 0; second < 30; ++second) {
        reports.onTamper(TamperType::TamperToolBlocked, QStringLiteral("top 在专注期间被拦截"));
        reports.onTamper(TamperType::HostsReverted, QStringLiteral("hosts 拦截条目被移除"));
        QCoreApplication::processEvents();
        world.timers.advance(std::chrono::seconds(1));
    }
    // At 30 s top is still held back, but htop is posted at once: the interval applies to each
    // notice by itself and not to the kind of tampering.
    reports.onTamper(TamperType::TamperToolBlocked, QStringLiteral("htop 在专注期间被拦截"));
    QCoreApplication::processEvents();
    EXPECT_EQ(world.poster->posted, (std::vector<QString>{QStringLiteral("检测到异常|top 在专注期间被拦截"),
                                                          QStringLiteral("检测到异常|hosts 拦截条目被移除"),
                                                          QStringLiteral("检测到异常|htop 在专注期间被拦截")}));
    // 30 rounds with two reports each make 60, and the one about htop makes 61.
    EXPECT_EQ(environment->stats().counts()[StatEvent::Tamper], 61);

    store.setSettings([](Settings& s) { s.locale = Locale::En; });
    QCoreApplication::processEvents();
    world.timers.advance(std::chrono::seconds(30)); // 60 s after the first notices
    // Exactly 60 s have passed since the first notice about top, and that is enough: the interval
    // includes its end.
    reports.onTamper(TamperType::TamperToolBlocked, QStringLiteral("top 在专注期间被拦截"));
    QCoreApplication::processEvents();
    ASSERT_EQ(world.poster->posted.size(), 4u);
    // The title follows the language chosen in the meantime, while the detail is passed on as it
    // was reported.
    EXPECT_EQ(world.poster->posted.back(), QStringLiteral("Something changed|top 在专注期间被拦截"));
    EXPECT_EQ(environment->stats().counts()[StatEvent::Tamper], 62);
    environment->shutdown();
}

// The interval between notices runs on the boot clock: the wall clock set an hour either way, four times
// in ten seconds, gives one clock-change notice, and a block after the clock was set back is still held
// back, while the statistics count every change.
TEST_F(EnvironmentTest, NoticesAreSpacedWhateverTheWallClockDoes)
{
    test::ManualEnvironment world(QDateTime(QDate(2026, 3, 4), QTime(10, 0), QTimeZone("Europe/Berlin")));
    std::unique_ptr<AppEnvironment> environment = runningInChinese(world);
    // The shifts add up to zero, so the wall clock ends an hour ahead, back, an hour behind and
    // back again, plus the time that passes.
    for (const int hours : {1, -1, -1, 1}) {
        world.timers.jump(std::chrono::hours(hours));
        // Long enough for a tick to find each jump before the next one. Four rounds take 10 s, so
        // the later three fall within the interval of the first notice.
        world.timers.advance(std::chrono::milliseconds(2500));
        handleReports();
    }
    EXPECT_EQ(environment->stats().counts()[StatEvent::Tamper], 4);
    EXPECT_EQ(world.poster->posted, std::vector<QString>{QStringLiteral("检测到异常|系统时间被修改 3600 秒")});

    environment->engine().callbacks().onSiteBlocked(QStringLiteral("a.example"));
    handleReports();
    // By the wall clock the second block comes 3599 s before the first, and by the boot clock one
    // second after it. Only the boot clock gives a usable distance, and one second is too short
    // for another notice. The notice for this clock change is held back too.
    world.timers.jump(-std::chrono::hours(1));
    world.timers.advance(std::chrono::seconds(1));
    environment->engine().callbacks().onSiteBlocked(QStringLiteral("a.example"));
    handleReports();
    ASSERT_EQ(world.poster->posted.size(), 2u); // the first block only
    EXPECT_EQ(world.poster->posted[1], QStringLiteral("已拦截|a.example 已被拦截。"));
    environment->shutdown();
}

TEST_F(EnvironmentTest, HostsWriteErrorsReachTheStatusAndAToast)
{
    test::ManualEnvironment world(QDateTime(QDate(2026, 3, 4), QTime(10, 0), QTimeZone("Europe/Berlin")));
    std::unique_ptr<AppEnvironment> environment = world.make();
    StateStore& store = environment->store();
    // The error is kept as a status and also shown once as a toast, where the reason follows a
    // fixed introduction.
    environment->engine().callbacks().onHostsError(QStringLiteral("用户取消了授权"));
    QCoreApplication::processEvents();
    EXPECT_EQ(store.privilegedError(), std::optional<QString>(QStringLiteral("用户取消了授权")));
    EXPECT_EQ(store.toast(), std::optional<QString>(QStringLiteral("拦截未生效：用户取消了授权")));
    store.clearToast();
    // Reporting no error takes the status back, and it does so silently: no toast appears.
    environment->engine().callbacks().onHostsError(std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_EQ(store.privilegedError(), std::nullopt);
    EXPECT_EQ(store.toast(), std::nullopt);
}

// Every second of the countdown counts, the last one too: a session of N seconds is recorded as N × 1000 ms
// and announced with its whole length.
TEST_F(EnvironmentTest, ASessionOfNSecondsIsRecordedAsNThousandMilliseconds)
{
    // A session as the state file restores it: `run` seconds of `total` counted, the rest left.
    const auto restored = [](FocusMode mode, qint64 total, qint64 run) {
        AppState state;
        state.settings.locale = Locale::ZhHans;
        state.focusSession.state = FocusState::Running;
        state.focusSession.mode = mode;
        state.focusSession.protection = ProtectionLevel::None;
        state.focusSession.totalSec = total;
        state.focusSession.elapsedSec = run;
        state.focusSession.remainingSec = total - run;
        // Gives the pomodoro row a break to enter when its focus time is over; the one-off rows do
        // not use it.
        state.focusSession.breakSec = 60;
        return state;
    };
    AppState idle;
    idle.settings.locale = Locale::ZhHans;
    const auto nothing = [](StateStore&) {};
    struct Case {
        const char* name;
        AppState state;
        std::function<void(StateStore&)> start;
        // How long the clock runs after the start, chosen to be exactly what is left of the
        // session.
        std::chrono::seconds runs;
        // What is still needed to bring the session to its end once the time is up.
        std::function<void(StateStore&)> then;
        qint64 durationMs;
        const char* notice;
    };
    // Recorded time is what was run before the restore plus what runs now: 1497 + 3 s gives
    // 1,500,000 ms, and 600 + 3 s gives 603,000 ms. The notice speaks in whole minutes, so 603 s
    // are announced as 10 minutes, and a single second as less than one. In the pomodoro row the
    // minute is complete after 58 + 2 s, but the session goes on into its break until that is
    // skipped.
    const Case cases[] = {
        {"25 minutes, restored 3 s before their end", restored(FocusMode::Oneoff, 1500, 1497), nothing,
         std::chrono::seconds(3), nothing, 1'500'000, "专注结束|本次专注 25 分钟，可以休息一下了。"},
        {"restored with 600 s run and 3 s left", restored(FocusMode::Oneoff, 603, 600), nothing,
         std::chrono::seconds(3), nothing, 603'000, "专注结束|本次专注 10 分钟，可以休息一下了。"},
        {"one second", idle,
         [](StateStore& store) {
             // A failed ASSERT leaves just this lambda, so the loop below checks for a fatal
             // failure after calling it.
             ASSERT_TRUE(store.startFocus(1, FocusMode::Oneoff, QStringLiteral("学习"), ProtectionLevel::None));
         },
         std::chrono::seconds(1), nothing, 1000, "专注结束|本次专注 不到一分钟，可以休息一下了。"},
        {"a pomodoro's minute, its break skipped", restored(FocusMode::Pomodoro, 60, 58), nothing,
         std::chrono::seconds(2), [](StateStore& store) { store.skipBreak(); }, 60'000,
         "专注结束|本次专注 1 分钟，可以休息一下了。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ManualEnvironment world(QDateTime(QDate(2026, 3, 4), QTime(10, 0), QTimeZone("Europe/Berlin")));
        // Written before the environment is made, as the session is restored from this file.
        // nullopt means that the write succeeded.
        ASSERT_EQ(StateFile::write(AppPaths::stateFile(), c.state), std::nullopt);
        std::unique_ptr<AppEnvironment> environment = world.make();
        environment->start();
        ASSERT_NO_FATAL_FAILURE(c.start(environment->store()));
        // Delivers the notices of the start before they are dropped, so they do not turn up later
        // among those of the end.
        handleReports();
        world.poster->posted.clear();
        // Runs to the very second of the end. A countdown that did not count its last tick would
        // record 1000 ms too few or leave the session running.
        world.timers.advance(c.runs);
        c.then(environment->store());
        handleReports();
        EXPECT_FALSE(environment->store().state().focusSession.isActive());
        const std::vector<StatEventRecord> ends = environment->stats().recent(StatEvent::SessionEnd, 5);
        // One end per session, also for the pomodoro, whose focus time and break end at different
        // moments.
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends.front().durationMs, std::optional<qint64>(c.durationMs));
        EXPECT_EQ(world.poster->posted, std::vector<QString>{QString::fromUtf8(c.notice)});
        environment->shutdown();
    }
}

// A page the extension reports blocked, through the application's own socket, is counted with its
// address, listed among the recent blocks and shown on the wall, whether a session runs or not: the
// extension did block it, between sessions with the state of the one just ended.
TEST_F(EnvironmentTest, APageTheExtensionBlockedIsCountedAndShownWithOrWithoutASession)
{
    // JustEnded differs from None in that a session has been started and then terminated before
    // the page is reported.
    enum class Session { Running, None, JustEnded };
    struct Case {
        const char* name;
        Session session;
        const char* host;
        bool counted;
    };
    const Case cases[] = {
        {"during a session", Session::Running, "alpha.beta", true},
        {"without a session", Session::None, "alpha.beta", true},
        {"right after a session ended", Session::JustEnded, "alpha.beta", true},
        {"a host no rule covers", Session::None, "other.test", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ManualEnvironment world(QDateTime(QDate(2026, 3, 4), QTime(10, 0), QTimeZone("Europe/Berlin")));
        AppState state;
        state.blocklist.websites = {WebsiteRule::create(QStringLiteral("alpha.beta"), RuleType::Domain)};
        ASSERT_EQ(StateFile::write(AppPaths::stateFile(), state), std::nullopt);
        std::unique_ptr<AppEnvironment> environment = world.make();
        StateStore& store = environment->store();
        environment->start();
        // JustEnded passes through here as well, since a session has to run before it can be
        // terminated below.
        if (c.session != Session::None)
            store.startFocus(1500, FocusMode::Oneoff, QStringLiteral("学习"), ProtectionLevel::None);
        if (c.session == Session::JustEnded) {
            ASSERT_TRUE(store.terminateFocus());
        }
        handleReports();
        // Taken just before the report, so the check below measures what this one message adds.
        const std::size_t eventsBefore = environment->stats().recent(StatEvent::SiteBlocked, 100).size();

        test::TestSocket socket(AppPaths::socketPath());
        ASSERT_TRUE(socket.connected());
        // The address has a path and a query on purpose: the event keeps the whole of it as its
        // reason, while host, wall and recent blocks show the bare host.
        const QString url = QStringLiteral("https://") + QString::fromLatin1(c.host) + QStringLiteral("/watch?v=1");
        ASSERT_TRUE(socket.send(QJsonObject{{"type", "blocked"}, {"host", c.host}, {"url", url}}));
        // The answer says whether the block was counted, not merely that the message arrived.
        EXPECT_EQ(socket.readMessage(), (QJsonObject{{"type", "blocked-ack"}, {"blocked", c.counted}}));
        if (c.counted) {
            // The answer on the socket may be there before the store has shown the wall, so the
            // test waits for the wall before it reads the statistics.
            ASSERT_TRUE(test::waitUntil([&] { return store.wall().has_value(); }));
        } else {
            // Nothing is expected to appear, so there is no condition to wait for; what is queued
            // gets its chance to run before the test checks that nothing changed.
            handleReports();
        }
        const std::vector<StatEventRecord> events = environment->stats().recent(StatEvent::SiteBlocked, 100);
        ASSERT_EQ(events.size(), eventsBefore + (c.counted ? 1 : 0));
        if (c.counted) {
            EXPECT_EQ(events.front().host, std::optional<QString>(QString::fromLatin1(c.host)));
            EXPECT_EQ(events.front().reason, std::optional<QString>(url));
            EXPECT_EQ(store.wall()->label, QString::fromLatin1(c.host));
            ASSERT_FALSE(store.state().recentBlocks.empty());
            EXPECT_EQ(store.state().recentBlocks.front().label, QString::fromLatin1(c.host));
            EXPECT_EQ(store.state().blocklist.websites.front().hits, 1);
        } else {
            EXPECT_FALSE(store.wall().has_value());
            EXPECT_EQ(store.state().blocklist.websites.front().hits, 0);
        }
        environment->shutdown();
    }
}
