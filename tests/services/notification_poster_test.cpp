#include "platform/notification_poster.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

using namespace tolvane;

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
    uint Notify(const QString& app, uint, const QString&, const QString& title, const QString& body, const QStringList&,
                const QVariantMap&, int timeout)
    {
        received.push_back({app, title, body, timeout});
        return uint(received.size());
    }
};

// A private session bus started by the test itself.
class PrivateBus {
public:
    PrivateBus()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            return;
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (m_daemon.waitForReadyRead(5000))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        m_daemon.kill();
        m_daemon.waitForFinished();
    }
    const QString& address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

bool waitUntil(const std::function<bool()>& condition)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition() && elapsed.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

} // namespace

TEST(NotificationPoster, PostsThroughTheNotificationService)
{
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    PrivateBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed";

    QDBusConnection service = QDBusConnection::connectToBus(bus.address(), QStringLiteral("service"));
    ASSERT_TRUE(service.isConnected());
    FakeNotifications fake;
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &fake,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.Notifications")));

    FreedesktopNotificationPoster poster(QDBusConnection::connectToBus(bus.address(), QStringLiteral("client")));
    poster.post(QStringLiteral("已拦截"), QStringLiteral("a.com 已被拦截。"));
    ASSERT_TRUE(waitUntil([&] { return fake.received.size() == 1; }));
    EXPECT_EQ(fake.received[0].app, QStringLiteral("澄·境"));
    EXPECT_EQ(fake.received[0].title, QStringLiteral("已拦截"));
    EXPECT_EQ(fake.received[0].body, QStringLiteral("a.com 已被拦截。"));
    EXPECT_EQ(fake.received[0].timeout, -1);

    // Without a notification service the post is dropped quietly.
    service.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    poster.post(QStringLiteral("x"), QStringLiteral("y"));
    FreedesktopNotificationPoster(QDBusConnection(QStringLiteral("not connected")))
        .post(QStringLiteral("x"), QString());
    QDBusConnection::disconnectFromBus(QStringLiteral("service"));
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
}

#include "notification_poster_test.moc"
