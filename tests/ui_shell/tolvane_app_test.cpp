/*
 * Drives the whole application through its tray items and its window, then looks at the window's
 * visibility, the store and the files on disk. The fixture sets the environment variables before
 * it builds the environment and the application on top of it. It also replaces the terminate hook
 * with a counter, so quitting can be observed without ending the test process.
 */
#include "ui/shell/tolvane_app.h"

#include "model/state_file.h"
#include "platform/app_paths.h"
#include "services/app_environment.h"
#include "store/state_store.h"
#include "support/qt_printers.h"
#include "support/temp_home.h"
#include "ui/shell/main_window.h"
#include "ui/shell/tray_menu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>

using namespace tolvane;

namespace {

// A file that cannot be opened reads as empty, which parses to no JSON object, so a missing
// statistics file fails the test's check.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The application around a real environment in a temporary home, without a session bus.
class TolvaneAppTest : public ::testing::Test {
protected:
    TolvaneAppTest()
    {
        qputenv("TOLVANE_HOSTS_FILE", home.file(QStringLiteral("hosts")).toLocal8Bit());
        qputenv("TOLVANE_HELPER_SOCKET", home.file(QStringLiteral("no-helper.sock")).toLocal8Bit());
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        // Opening for writing creates an empty file, so the hosts path names something that
        // exists. The helper socket is left as a bare path that the fixture never creates.
        QFile hosts(home.file(QStringLiteral("hosts")));
        EXPECT_TRUE(hosts.open(QIODevice::WriteOnly));
        environment = std::make_unique<AppEnvironment>();
        app = std::make_unique<TolvaneApp>(*environment);
        app->terminate = [this] { ++terminated; };
    }

    ~TolvaneAppTest() override
    {
        // The application holds a reference to the environment, so it must be gone before the
        // shutdown.
        app.reset();
        environment->shutdown();
    }

    QAction* trayItem(const char* name) const
    {
        return app->tray().menu().findChild<QAction*>(QString::fromLatin1(name));
    }

    // Declared first and so destroyed last: the temporary directory outlives the environment and
    // the application.
    test::TempHome home;
    std::unique_ptr<AppEnvironment> environment;
    std::unique_ptr<TolvaneApp> app;
    int terminated = 0;
};

} // namespace

TEST_F(TolvaneAppTest, ClosingHidesTheWindowAndTheTrayShowsItAgain)
{
    // Qt's default is to quit when the last window closes, which would end the application instead
    // of leaving it in the tray.
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
    app->showWindow();
    ASSERT_TRUE(app->window().isVisible());
    app->window().close();
    EXPECT_FALSE(app->window().isVisible());
    EXPECT_EQ(terminated, 0);

    trayItem("trayShowWindow")->trigger();
    EXPECT_TRUE(app->window().isVisible());
    app->window().close();
    // The window was closed again just above, so this item has to show it as well as change the
    // view.
    trayItem("traySettings")->trigger();
    EXPECT_TRUE(app->window().isVisible());
    EXPECT_EQ(environment->store().state().view, ViewID::Settings);
}

TEST_F(TolvaneAppTest, QuittingFromTheTrayWritesTheStateAndTheStatistics)
{
    app->showWindow();
    StateStore& store = environment->store();
    store.navigate(ViewID::Stats);
    ASSERT_TRUE(store.startFocus(1500, FocusMode::Oneoff, QStringLiteral("写作"), ProtectionLevel::None));
    // With no file here, the one decoded below can only come from quitting.
    ASSERT_FALSE(QFile::exists(AppPaths::stateFile())); // the debounced save has not run yet

    trayItem("trayQuit")->trigger();
    EXPECT_EQ(terminated, 1);
    const auto saved = StateFile::decode(readFile(AppPaths::stateFile()));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->view, ViewID::Stats);
    EXPECT_TRUE(saved->focusSession.isActive()); // a running session is saved as running
    EXPECT_EQ(saved->focusSession.theme, QStringLiteral("写作"));
    EXPECT_TRUE(QJsonDocument::fromJson(readFile(AppPaths::statsFile())).isObject());
    // The window's Ctrl+Q is the same item.
    EXPECT_TRUE(app->window().actions().contains(app->tray().quitAction()));
}
