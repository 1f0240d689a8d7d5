/*
 * Runs the real notification poster against a fake service on a private bus and checks what
 * arrives there. The first test calls the poster directly and covers the texts, the escaping of
 * markup and a service that goes away and returns. The second places the poster in a whole
 * application environment and reports blocked pages over the socket, to see how many notices come
 * out. Bus connections are known by name throughout the process, so each test uses its own names
 * and disconnects them at the end.
 */
#include "../protection/fake_session_event_source.h"
#include "extension/test_socket.h"
#include "model/app_info.h"
#include "model/state_file.h"
#include "platform/app_paths.h"
#include "platform/notification_poster.h"
#include "protection/session_event.h"
#include "services/app_environment.h"
#include "store/state_store.h"
#include "support/private_bus.h"
#include "support/qt_printers.h"
#include "support/temp_home.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

using namespace tolvane;
using test::PrivateBus;

namespace {

// A stand-in notification service that records what it is told.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Received {
        QString app, title, body;
        int timeout;
    };
    std::vector<Received> received;

public Q_SLOTS:
    // The parameter types and their order make up the D-Bus signature callers use, so the unused
    // ones have to stay, without names.
    uint Notify(const QString& app, uint, const QString&, const QString& title, const QString& body, const QStringList&,
                const QVariantMap&, int timeout)
    {
        received.push_back({app, title, body, timeout});
        // The count after the push serves as the notification id, so the first is 1 and zero is
        // never handed out.
        return uint(received.size());
    }
};

} // namespace

TEST(NotificationPoster, PostsThroughTheNotificationService)
{
    PrivateBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed";

    QDBusConnection service = QDBusConnection::connectToBus(bus.address(), QStringLiteral("service"));
    ASSERT_TRUE(service.isConnected());
    FakeNotifications fake;
    // The object is registered before the service name, so whoever sees the name on the bus also
    // finds something to call.
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &fake,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.Notifications")));

    FreedesktopNotificationPoster poster(AppInfo::name(),
                                         QDBusConnection::connectToBus(bus.address(), QStringLiteral("client")));
    poster.post(QStringLiteral("已拦截"), QStringLiteral("a.com 已被拦截。"));
    // The fake lives in this thread, so Notify can run only while events are processed; checking
    // straight after the post would find nothing.
    ASSERT_TRUE(test::waitUntil([&] { return fake.received.size() == 1; }));
    EXPECT_EQ(fake.received[0].app, QStringLiteral("澄·境"));
    EXPECT_EQ(fake.received[0].title, QStringLiteral("已拦截"));
    EXPECT_EQ(fake.received[0].body, QStringLiteral("a.com 已被拦截。"));
    // In the notification protocol, -1 leaves the display time to the service.
    EXPECT_EQ(fake.received[0].timeout, -1);

    // The body is notification markup: what it carries (hosts, command lines, themes) shows as it is.
    poster.post(QStringLiteral("<i>标题</i>"), QStringLiteral("<b>a&b</b> > /bin/x --y=<z>"));
    ASSERT_TRUE(test::waitUntil([&] { return fake.received.size() == 2; }));
    // The title is plain text and passes unchanged, while in the body a&b has to arrive as
    // a&amp;b.
    EXPECT_EQ(fake.received[1].title, QStringLiteral("<i>标题</i>"));
    EXPECT_EQ(fake.received[1].body, QStringLiteral("&lt;b&gt;a&amp;b&lt;/b&gt; &gt; /bin/x --y=&lt;z&gt;"));

    // Without a notification service the post is dropped quietly.
    service.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    poster.post(QStringLiteral("x"), QStringLiteral("y"));
    // The post goes out from the connection's own thread. A call on the same connection is sent after it,
    // so once that is answered the bus has refused the post, and the service coming back cannot get it.
    QDBusConnection(QStringLiteral("client"))
        .interface()
        ->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications"));
    // No connection has this name, so the poster gets an unconnected one: posting without any bus
    // must simply return.
    FreedesktopNotificationPoster(AppInfo::name(), QDBusConnection(QStringLiteral("not connected")))
        .post(QStringLiteral("x"), QString());
    // The poster keeps working: once the service is back the next notice arrives, and nothing else did.
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.Notifications")));
    poster.post(QStringLiteral("again"), QStringLiteral("z"));
    // Waits for at least three, so that a stray earlier post ends the wait too and is then caught
    // by the exact count below.
    ASSERT_TRUE(test::waitUntil([&] { return fake.received.size() >= 3; }));
    EXPECT_EQ(fake.received.size(), 3u);
    EXPECT_EQ(fake.received[2].title, QStringLiteral("again"));
    QDBusConnection::disconnectFromBus(QStringLiteral("service"));
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
}

TEST(NotificationPoster, BlockedNoticesAreThrottledOnTheirWayToTheService)
{
    PrivateBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed";
    test::TempHome home;
    // Has to be set before the environment is made, so that the run works on a hosts file in the
    // temporary home.
    qputenv("TOLVANE_HOSTS_FILE", home.file(QStringLiteral("hosts")).toLocal8Bit());
    // Opening for writing creates the empty file, and the temporary object closes it at once.
    QFile(home.file(QStringLiteral("hosts"))).open(QIODevice::WriteOnly);
    AppState state;
    // Fixes the language, since the expected titles and bodies below are compared word for word.
    state.settings.locale = Locale::ZhHans;
    state.blocklist.websites = {WebsiteRule::create(QStringLiteral("alpha.beta"), RuleType::Domain)};
    // The environment picks up the rule and the language from this file when it starts, so it is
    // written first.
    StateFile::write(AppPaths::stateFile(), state);

    QDBusConnection service = QDBusConnection::connectToBus(bus.address(), QStringLiteral("service2"));
    FakeNotifications fake;
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &fake,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.Notifications")));
    AppEnvironment::Platform platform;
    platform.notifications = std::make_unique<FreedesktopNotificationPoster>(
        AppInfo::name(), QDBusConnection::connectToBus(bus.address(), QStringLiteral("client2")));
    // With a fake event source, no session events from the machine running the test can interfere.
    platform.sessionWatch =
        std::make_unique<SessionWatch>(std::make_unique<test::FakeSessionEventSource>(), defaultSessionSignals());
    {
        // The inner block ends the environment before the bus connections are dropped and the fake
        // goes out of scope.
        AppEnvironment environment(std::move(platform));
        environment.start();
        environment.store().startFocus(1500, FocusMode::Oneoff, QStringLiteral("学习"), ProtectionLevel::None);
        // Waiting here settles the order: the start notice is entry 0, so the blocked notice can
        // be expected at entry 1.
        ASSERT_TRUE(test::waitUntil([&] { return fake.received.size() == 1; })); // the start notice
        EXPECT_EQ(fake.received[0].title, QStringLiteral("专注开始"));

        test::TestSocket socket(AppPaths::socketPath());
        ASSERT_TRUE(socket.connected());
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(
                socket.send(QJsonObject{{"type", "blocked"}, {"host", "alpha.beta"}, {"url", "https://alpha.beta/"}}));
            // Reading the reply to each message before sending the next shows that the first was
            // handled by then.
            ASSERT_TRUE(socket.readMessage());
        }
        // Both blocks are recorded in the state; the throttling holds back only the notice.
        ASSERT_TRUE(test::waitUntil([&] { return environment.store().state().recentBlocks.size() == 2; }));
        // A notice that must not come cannot be waited for, so a fixed pause gives a wrong second
        // one time to arrive before the events are processed and counted.
        QThread::msleep(200);
        QCoreApplication::processEvents();
        ASSERT_EQ(fake.received.size(), 2u); // the second block falls inside the interval
        EXPECT_EQ(fake.received[1].title, QStringLiteral("已拦截"));
        EXPECT_EQ(fake.received[1].body, QStringLiteral("alpha.beta 已被拦截。"));
        environment.shutdown();
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("service2"));
    QDBusConnection::disconnectFromBus(QStringLiteral("client2"));
}

#include "notification_poster_test.moc"
