#include "platform/logind_session_event_source.h"

#include "bus_session.h"
#include "protection/session_watch.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>

namespace tolvane {
namespace {

const QString managerPath = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/c7");

// Stands in for systemd-logind: answers GetSession and sends the manager's and the session's signals.
class StandInLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    // Session ids in the order they were asked for, so that a repeated or wrong request shows up.
    QStringList requested;

public Q_SLOTS:
    // QtDBus exports the slot under its C++ name and the interface named in Q_CLASSINFO, so both
    // must match what the source calls.
    QDBusObjectPath GetSession(const QString& id)
    {
        requested.append(id);
        return QDBusObjectPath(sessionPath);
    }
};

// Sees every signal the adapter may see, so a test knows when one has been delivered.
class Probe : public QObject {
    Q_OBJECT

public:
    int seen = 0;

public Q_SLOTS:
    void onSignal(const QDBusMessage&) { ++seen; }
};

// PrepareForSleep carries one boolean: true just before the machine sleeps, false once it has
// woken.
QDBusMessage sleepSignal(bool start)
{
    QDBusMessage message = QDBusMessage::createSignal(managerPath, managerInterface, QStringLiteral("PrepareForSleep"));
    message << start;
    return message;
}

QDBusMessage sessionChange(const QString& interface, const QVariantMap& changed)
{
    QDBusMessage message = QDBusMessage::createSignal(sessionPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("PropertiesChanged"));
    // The three arguments of PropertiesChanged in their fixed order: the interface, the changed
    // values, and the names of invalidated properties, here none.
    message << interface << changed << QStringList();
    return message;
}

class LogindSessionEventSourceTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!test::underPrivateBus())
            GTEST_SKIP() << "dbus-run-session is not installed: no private session bus";
        // The object is exported before the name is claimed, so a caller that sees the name also
        // finds the manager behind it.
        ASSERT_TRUE(logind.registerObject(managerPath, &standIn, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));
        // The empty service name accepts signals from any sender. The probe therefore also counts
        // those of the impostor, which the source has to ignore.
        for (const auto& [path, interface, name] :
             {std::tuple{managerPath, managerInterface, QStringLiteral("PrepareForSleep")},
              std::tuple{sessionPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                         QStringLiteral("PropertiesChanged")}})
            ASSERT_TRUE(QDBusConnection::sessionBus().connect(QString(), path, interface, name, &probe,
                                                              SLOT(onSignal(QDBusMessage))));

        auto owned = std::make_unique<LogindSessionEventSource>(QDBusConnection::sessionBus(), QStringLiteral("c7"));
        // The watch takes ownership below; the raw pointer stays only to ask the source about its
        // state.
        source = owned.get();
        watch = std::make_unique<SessionWatch>(std::move(owned), defaultSessionSignals());
        watch->start([this](SessionEvent event) { received.push_back(event); });
        // The session's path has to come back from GetSession first. A signal sent before the
        // source is watching that path could be missed.
        ASSERT_TRUE(test::waitUntil([this] { return source->isWatchingSession(); }));
    }

    // Sends the signal from the given connection and waits until this process has had it.
    void deliver(QDBusConnection& from, const QDBusMessage& message)
    {
        // Taken before sending, so that a signal from an earlier call cannot satisfy the wait.
        const int before = probe.seen;
        ASSERT_TRUE(from.send(message));
        ASSERT_TRUE(test::waitUntil([&] { return probe.seen > before; }));
    }

    QDBusConnection logind = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("logind"));
    StandInLogind standIn;
    Probe probe;
    // Owned by watch, and valid only as long as watch keeps it.
    LogindSessionEventSource* source = nullptr;
    std::unique_ptr<SessionWatch> watch;
    std::vector<SessionEvent> received;
};

TEST_F(LogindSessionEventSourceTest, AsksLogindForTheGivenSession)
{
    EXPECT_EQ(standIn.requested, QStringList{QStringLiteral("c7")});
}

TEST_F(LogindSessionEventSourceTest, TurnsLogindSignalsIntoSessionEvents)
{
    ASSERT_NO_FATAL_FAILURE(deliver(logind, sleepSignal(true)));
    ASSERT_NO_FATAL_FAILURE(deliver(logind, sleepSignal(false)));
    ASSERT_NO_FATAL_FAILURE(deliver(
        logind, sessionChange(QStringLiteral("org.freedesktop.login1.Session"), {{QStringLiteral("Active"), false}})));
    ASSERT_NO_FATAL_FAILURE(deliver(
        logind, sessionChange(QStringLiteral("org.freedesktop.login1.Session"), {{QStringLiteral("Active"), true}})));
    // The whole list is compared, so a doubled, missing or reordered event fails the test as well.
    EXPECT_EQ(received, (std::vector<SessionEvent>{SessionEvent::WillSleep, SessionEvent::DidWake,
                                                   SessionEvent::DidResignActive, SessionEvent::DidBecomeActive}));
}

TEST_F(LogindSessionEventSourceTest, IgnoresOtherPropertiesAndInterfaces)
{
    ASSERT_NO_FATAL_FAILURE(deliver(
        logind, sessionChange(QStringLiteral("org.freedesktop.login1.Session"), {{QStringLiteral("IdleHint"), true}})));
    // The property name alone is not enough: Active of another interface on the same path must not
    // count.
    ASSERT_NO_FATAL_FAILURE(
        deliver(logind, sessionChange(QStringLiteral("org.example.Other"), {{QStringLiteral("Active"), false}})));
    EXPECT_TRUE(received.empty());
}

TEST_F(LogindSessionEventSourceTest, IgnoresTheSameSignalFromAnotherPeer)
{
    // On the same bus, but not the owner of org.freedesktop.login1. Path, interface and content
    // match the real signals, so only the sender tells them apart.
    QDBusConnection impostor = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("impostor"));
    ASSERT_NO_FATAL_FAILURE(deliver(impostor, sleepSignal(true)));
    ASSERT_NO_FATAL_FAILURE(deliver(impostor, sessionChange(QStringLiteral("org.freedesktop.login1.Session"),
                                                            {{QStringLiteral("Active"), false}})));
    EXPECT_TRUE(received.empty());
    // Qt keeps a named connection open until it is disconnected by name.
    QDBusConnection::disconnectFromBus(QStringLiteral("impostor"));
}

TEST_F(LogindSessionEventSourceTest, StoppedWatchHearsNothing)
{
    watch->stop();
    ASSERT_NO_FATAL_FAILURE(deliver(logind, sleepSignal(true)));
    EXPECT_TRUE(received.empty());
    watch->start([this](SessionEvent event) { received.push_back(event); });
    // A restarted watch has to find the session again, so the test waits as SetUp does.
    ASSERT_TRUE(test::waitUntil([this] { return source->isWatchingSession(); }));
    ASSERT_NO_FATAL_FAILURE(deliver(logind, sleepSignal(true)));
    // Exactly one event: the signal sent while the watch was stopped is not delivered later.
    EXPECT_EQ(received, std::vector<SessionEvent>{SessionEvent::WillSleep});
}

} // namespace
} // namespace tolvane

#include "logind_session_event_source_test.moc"
