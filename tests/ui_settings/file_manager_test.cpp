/*
 * Checks both ways FreedesktopFileManager can show an item: a ShowItems call over D-Bus and, when
 * no file manager is on the bus, opening the enclosing folder through the function passed to its
 * constructor. The first test plays both sides on a private bus, with one connection offering the
 * service and another used by the manager. The second gives the manager a connection that was
 * never opened.
 */
#include "platform/file_manager.h"
#include "support/private_bus.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

using namespace tolvane;

namespace {

// A stand-in file manager that records what it is asked to show.
class FakeFileManager1 : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    std::vector<QStringList> shown;

public Q_SLOTS:
    // Exported as a D-Bus method, so its name and parameter types (a string list, then a string)
    // are what the caller has to match.
    void ShowItems(const QStringList& uris, const QString&) { shown.push_back(uris); }
};

TEST(FreedesktopFileManager, ShowsTheItemThroughTheFileManager)
{
    test::PrivateBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed";
    QDBusConnection service = QDBusConnection::connectToBus(bus.address(), QStringLiteral("fm-service"));
    FakeFileManager1 fake;
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fake,
                                       QDBusConnection::ExportAllSlots));
    // The name is claimed after the object is registered, so whoever sees the name also finds the
    // object behind it.
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));

    std::vector<QUrl> opened;
    FreedesktopFileManager manager([&](const QUrl& folder) { opened.push_back(folder); },
                                   QDBusConnection::connectToBus(bus.address(), QStringLiteral("fm-client")));
    manager.showItem(QStringLiteral("/opt/tolvane/share/BrowserExtension/chrome"));
    // The fake lives in this thread and its slot runs when events are processed, so the call
    // cannot be checked right after showItem.
    ASSERT_TRUE(test::waitUntil([&] { return fake.shown.size() == 1; }));
    EXPECT_EQ(fake.shown[0], QStringList{QStringLiteral("file:///opt/tolvane/share/BrowserExtension/chrome")});

    // Without a file manager on the bus the enclosing folder is opened instead.
    service.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
    manager.showItem(QStringLiteral("/opt/tolvane/share/BrowserExtension/firefox"));
    ASSERT_TRUE(test::waitUntil([&] { return opened.size() == 1; }));
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("file:///opt/tolvane/share/BrowserExtension")));
    // Still one call, so the second item reached the folder function and not the fake.
    EXPECT_EQ(fake.shown.size(), 1u);
    // Named connections are kept by Qt for the whole process until they are disconnected.
    QDBusConnection::disconnectFromBus(QStringLiteral("fm-service"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fm-client"));
}

TEST(FreedesktopFileManager, WithoutABusTheFolderIsOpenedAtOnce)
{
    std::vector<QUrl> opened;
    FreedesktopFileManager manager([&](const QUrl& folder) { opened.push_back(folder); },
                                   QDBusConnection(QStringLiteral("not connected")));
    // Checked without any waiting, since no bus reply is involved. The space in the path must
    // survive the conversion to a URL.
    manager.showItem(QStringLiteral("/srv/a b/chrome"));
    EXPECT_EQ(opened, std::vector<QUrl>{QUrl::fromLocalFile(QStringLiteral("/srv/a b"))});
}

} // namespace

#include "file_manager_test.moc"
