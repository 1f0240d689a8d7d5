#include "../protection/fake_session_event_source.h"
#include "model/state_file.h"
#include "platform/app_paths.h"
#include "platform/session_event_source.h"
#include "protection/password_manager.h"
#include "protection/session_event.h"
#include "services/app_environment.h"
#include "store/state_store.h"
#include "support/qt_printers.h"
#include "support/temp_home.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <QFile>
#include <atomic>

using namespace tolvane;

namespace {

// The environment on a temporary home, without a session or system bus.
class EnvironmentTest : public ::testing::Test {
protected:
    EnvironmentTest()
    {
        qputenv("TOLVANE_HOSTS_FILE", home.file(QStringLiteral("hosts")).toLocal8Bit());
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        QFile hosts(home.file(QStringLiteral("hosts")));
        EXPECT_TRUE(hosts.open(QIODevice::WriteOnly));
    }

    void writeState(const QString& clearPassword)
    {
        AppState state;
        state.settings.unlockPassword = clearPassword;
        AppPaths::ensureSupportDirectory();
        // The writer never stores a password, so the legacy member is put in by hand.
        QByteArray bytes = StateFile::encode(state);
        bytes.replace("\"unlockPassword\": \"\"", "\"unlockPassword\": \"" + clearPassword.toUtf8() + "\"");
        QFile file(AppPaths::stateFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray savedState() const
    {
        QFile file(AppPaths::stateFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    test::TempHome home;
};

} // namespace

TEST_F(EnvironmentTest, ClearPasswordIsHashedAndRemovedFromTheFileAtOnce)
{
    writeState(QStringLiteral("  abcd  "));
    AppEnvironment environment;
    ASSERT_TRUE(environment.store().passwordManager());
    EXPECT_TRUE(environment.store().hasPassword());
    EXPECT_FALSE(environment.store().passwordManager()->checkPassword(QStringLiteral("abcd")).has_value());
    EXPECT_TRUE(QFile::exists(AppPaths::credentialsFile()));
    // Saved right after the migration, before any debounced save could run.
    EXPECT_TRUE(savedState().contains("\"unlockPassword\": \"\""));
    EXPECT_FALSE(savedState().contains("abcd"));
}

TEST_F(EnvironmentTest, TooShortClearPasswordIsOnlyRemoved)
{
    writeState(QStringLiteral("abc"));
    AppEnvironment environment;
    EXPECT_FALSE(environment.store().hasPassword());
    EXPECT_FALSE(savedState().contains("abc\""));
    EXPECT_TRUE(environment.store().state().settings.unlockPassword.isEmpty());
}

namespace {

class SilentPoster final : public NotificationPoster {
public:
    void post(const QString& title, const QString& body) override { posted.push_back(title + u'|' + body); }
    std::vector<QString> posted;
};

} // namespace

TEST_F(EnvironmentTest, SleepAndUserSwitchDuringASession)
{
    auto source = std::make_unique<test::FakeSessionEventSource>();
    const auto observers = source->observers();
    AppEnvironment::Platform platform;
    platform.sessionWatch = std::make_unique<SessionWatch>(std::move(source), defaultSessionSignals());
    auto poster = std::make_unique<SilentPoster>();
    SilentPoster* posted = poster.get();
    platform.notifications = std::move(poster);
    AppEnvironment environment(std::move(platform));
    environment.start();
    StateStore& store = environment.store();

    // Without a session, sleeping is no tampering.
    test::FakeSessionEventSource::post(*observers, QString::fromLatin1(SessionSignalNames::willSleep));
    QCoreApplication::processEvents();
    EXPECT_FALSE(store.toast().has_value());

    store.startFocus(1500, FocusMode::Oneoff, QStringLiteral("学习"), ProtectionLevel::None);
    test::FakeSessionEventSource::post(*observers, QString::fromLatin1(SessionSignalNames::willSleep));
    ASSERT_TRUE(test::waitUntil([&] { return store.toast() == std::optional<QString>(QStringLiteral("系统休眠")); }));
    EXPECT_FALSE(store.state().focusSession.tampered);

    test::FakeSessionEventSource::post(*observers, QString::fromLatin1(SessionSignalNames::sessionDidResignActive));
    ASSERT_TRUE(test::waitUntil([&] { return store.state().focusSession.tampered; }));
    EXPECT_EQ(store.toast(), std::optional<QString>(QStringLiteral("切换了系统用户 · 本次会话已标记为异常")));
    EXPECT_FALSE(posted->posted.empty()); // the start notice at least
    environment.shutdown();
}

TEST_F(EnvironmentTest, AScheduledSessionStoppedEarlyIsNotRestartedInTheSameWindow)
{
    AppState state;
    state.focusSchedules = {{QStringLiteral("all"),
                             {0, 1, 2, 3, 4, 5, 6},
                             0,
                             0,
                             QStringLiteral("全天"),
                             ProtectionLevel::None,
                             true,
                             std::nullopt}};
    StateFile::write(AppPaths::stateFile(), state);
    AppEnvironment::Platform platform;
    platform.notifications = std::make_unique<SilentPoster>();
    platform.sessionWatch =
        std::make_unique<SessionWatch>(std::make_unique<test::FakeSessionEventSource>(), defaultSessionSignals());
    AppEnvironment environment(std::move(platform));
    environment.start();
    StateStore& store = environment.store();

    ASSERT_TRUE(test::waitUntil([&] { return store.state().focusSession.isActive(); }));
    EXPECT_EQ(store.state().focusSession.source, FocusSource::Schedule);
    EXPECT_EQ(store.state().focusSession.totalSec, 1440 * 60);
    EXPECT_EQ(store.toast(), std::optional<QString>(QStringLiteral("定时专注「全天」已自动开始")));
    ASSERT_TRUE(store.terminateFocus());

    // Two more polls pass without a restart.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 6500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(store.state().focusSession.isActive());
    environment.shutdown();
}

TEST_F(EnvironmentTest, AClockChangeMarksOnlyARunningSession)
{
    std::atomic<qint64> offset{0};
    AppEnvironment::Platform platform;
    platform.notifications = std::make_unique<SilentPoster>();
    platform.sessionWatch =
        std::make_unique<SessionWatch>(std::make_unique<test::FakeSessionEventSource>(), defaultSessionSignals());
    platform.wallClock = [&offset] { return QDateTime::currentDateTimeUtc().addSecs(offset); };
    platform.engineIntervals.tamper = 0.05;
    AppEnvironment environment(std::move(platform));
    environment.start();
    StateStore& store = environment.store();

    offset += 600; // no session: the change is reported, nothing is said to be marked
    ASSERT_TRUE(test::waitUntil([&] { return store.toast().has_value(); }));
    EXPECT_EQ(store.toast(), std::optional<QString>(QStringLiteral("系统时间被修改")));

    store.clearToast();
    store.startFocus(1500, FocusMode::Oneoff, QStringLiteral("学习"), ProtectionLevel::None);
    store.clearToast();
    offset += 600;
    ASSERT_TRUE(test::waitUntil([&] { return store.state().focusSession.tampered; }));
    EXPECT_EQ(store.toast(), std::optional<QString>(QStringLiteral("系统时间被修改 · 本次会话已标记为异常")));
    environment.shutdown();
}
