#include "atspi_client.h"
#include "extension/test_socket.h"
#include "model/state_file.h"
#include "session_processes.h"
#include "support/process_wait.h"
#include "support/qt_printers.h"
#include "support/test_files.h"
#include "x_display.h"

#include <csignal>
#include <thread>

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

using namespace tolvane;
using namespace tolvane::test;

namespace {

constexpr int waitLimitMs = 20000;

bool eventually(const std::function<bool()>& condition)
{
    return waitForProcess(condition, waitLimitMs);
}

// The folders of one user: home, XDG folders, TMPDIR and a hosts file, all inside a temporary folder.
class UserFolders {
public:
    UserFolders()
    {
        for (const char* folder : {"home", "data/Tolvane", "config", "tmp"})
            QDir().mkpath(m_dir.filePath(QString::fromLatin1(folder)));
        QFile::setPermissions(m_dir.filePath(QStringLiteral("tmp")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile hosts(m_dir.filePath(QStringLiteral("hosts")));
        EXPECT_TRUE(hosts.open(QIODevice::WriteOnly));
        hosts.write("127.0.0.1 localhost\n");
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("tmp")));
        env.insert(QStringLiteral("TMPDIR"), m_dir.filePath(QStringLiteral("tmp")));
        env.insert(QStringLiteral("TOLVANE_HOSTS_FILE"), m_dir.filePath(QStringLiteral("hosts")));
        env.insert(QStringLiteral("TOLVANE_HELPER_SOCKET"), m_dir.filePath(QStringLiteral("no-helper.sock")));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        return env;
    }

    QString stateFile() const { return m_dir.filePath(QStringLiteral("data/Tolvane/state.json")); }
    QString statsFile() const { return m_dir.filePath(QStringLiteral("data/Tolvane/stats.json")); }
    QString socketPath() const { return m_dir.filePath(QStringLiteral("tmp/tolvane-blocker.sock")); }

private:
    QTemporaryDir m_dir;
};

class App {
public:
    explicit App(const QProcessEnvironment& environment)
    {
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(QStringLiteral(TOLVANE_APP), {});
    }

    ~App()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    qint64 pid() const { return m_process.processId(); }
    // The exit code of a normal exit, -1 for a crash or when it did not end in time.
    int waitForExit(int limitMs = waitLimitMs)
    {
        if (!m_process.waitForFinished(limitMs))
            return -1;
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    int terminate()
    {
        ::kill(pid_t(pid()), SIGTERM);
        return waitForExit();
    }
    QString standardError() { return QString::fromUtf8(m_process.readAllStandardError()); }

private:
    QProcess m_process;
};

ViewID savedView(const UserFolders& user)
{
    const auto state = StateFile::decode(readBytes(user.stateFile()));
    return state ? state->view : ViewID::Focus;
}

} // namespace

// The application as a screen reader sees it: a real X server, a private session bus and the
// accessibility bus it activates.
class AppWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!x.start())
            GTEST_SKIP() << x.error().toStdString();
        QProcessEnvironment busEnvironment = user.environment();
        busEnvironment.insert(QStringLiteral("DISPLAY"), x.display());
        if (!bus.start(busEnvironment))
            GTEST_SKIP() << bus.error().toStdString();
    }

    QProcessEnvironment appEnvironment() const
    {
        QProcessEnvironment env = user.environment();
        env.insert(QStringLiteral("DISPLAY"), x.display());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("1"));
        return env;
    }

    UserFolders user;
    XServer x;
    SessionBus bus;
};

TEST_F(AppWindowTest, AScreenReaderSwitchesScreensAndASecondStartShowsTheWindow)
{
    App app(appEnvironment());
    AtspiClient atspi(bus.address());
    ASSERT_TRUE(atspi.connected()) << atspi.error().toStdString();

    std::optional<Accessible> root;
    ASSERT_TRUE(eventually([&] { return (root = atspi.application(app.pid())).has_value(); }))
        << "the application never joined the accessibility bus";
    const auto navItem = [&](const QString& name) -> std::optional<Accessible> {
        const auto found = atspi.find(*root, [&](const Accessible& node) {
            return atspi.name(node) == name && atspi.roleName(node) == QStringLiteral("push button");
        });
        return found.empty() ? std::nullopt : std::optional<Accessible>(found.front());
    };
    std::optional<Accessible> blocklist;
    ASSERT_TRUE(eventually([&] { return (blocklist = navItem(QStringLiteral("黑名单"))).has_value(); }));
    const std::optional<Accessible> stats = navItem(QStringLiteral("统计"));
    ASSERT_TRUE(stats);
    for (const char* name : {"专注", "设置"})
        EXPECT_TRUE(navItem(QString::fromUtf8(name))) << name;

    ASSERT_TRUE(atspi.doAction(*blocklist, QStringLiteral("Press")))
        << atspi.actions(*blocklist).join(u',').toStdString();
    EXPECT_TRUE(eventually([&] { return atspi.hasState(*blocklist, AtspiClient::stateChecked); }));
    ASSERT_TRUE(atspi.doAction(*stats, QStringLiteral("Press")));
    EXPECT_TRUE(eventually([&] { return atspi.hasState(*stats, AtspiClient::stateChecked); }));
    EXPECT_FALSE(atspi.hasState(*blocklist, AtspiClient::stateChecked));

    // Closing the window only hides it; a second start shows it again and leaves at once.
    XDisplay display(x.display());
    ASSERT_TRUE(display.connected());
    std::optional<unsigned> window;
    ASSERT_TRUE(eventually([&] { return (window = display.window(app.pid(), QStringLiteral("澄·境"))).has_value(); }));
    ASSERT_TRUE(eventually([&] { return display.isMapped(*window); }));
    display.requestClose(*window);
    ASSERT_TRUE(eventually([&] { return !display.isMapped(*window); })) << "closing did not hide the window";

    App second(appEnvironment());
    EXPECT_EQ(second.waitForExit(), 0) << second.standardError().toStdString();
    // Closing may have released the native window, so it is looked up again.
    EXPECT_TRUE(eventually([&] {
        window = display.window(app.pid(), QStringLiteral("澄·境"));
        return window && display.isMapped(*window);
    })) << "the running window was not shown";

    EXPECT_EQ(app.terminate(), 0);
    EXPECT_EQ(savedView(user), ViewID::Stats);
    EXPECT_TRUE(QJsonDocument::fromJson(readBytes(user.statsFile())).isObject());
    EXPECT_FALSE(QFile::exists(user.socketPath()));
}

TEST(AppSingleInstance, WithoutASessionBusASecondInstanceFindsTheSocketAndLeaves)
{
    UserFolders user;
    QProcessEnvironment env = user.environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    App first(env);
    ASSERT_TRUE(eventually([&] { return QFile::exists(user.socketPath()); }));

    App second(env);
    EXPECT_EQ(second.waitForExit(), 1);
    EXPECT_TRUE(second.standardError().contains(QStringLiteral("already running")));

    // The first instance keeps its socket and answers on it.
    TestSocket socket(user.socketPath());
    ASSERT_TRUE(socket.connected());
    ASSERT_TRUE(socket.send(QJsonObject{{"type", "hello"}}));
    const auto welcome = socket.readMessage();
    ASSERT_TRUE(welcome);
    EXPECT_EQ(welcome->value("type").toString(), QStringLiteral("welcome"));
    EXPECT_EQ(first.terminate(), 0);
}

TEST_F(AppWindowTest, LosingTheDisplayStillWritesTheFiles)
{
    App app(appEnvironment());
    XDisplay display(x.display());
    ASSERT_TRUE(display.connected());
    ASSERT_TRUE(eventually([&] {
        const auto window = display.window(app.pid(), QStringLiteral("澄·境"));
        return window && display.isMapped(*window);
    }));
    ASSERT_FALSE(QFile::exists(user.statsFile())); // written only on the way out

    x.stop();
    EXPECT_NE(app.waitForExit(), -1) << "the application did not end with its display";
    EXPECT_TRUE(QJsonDocument::fromJson(readBytes(user.statsFile())).isObject());
    EXPECT_TRUE(StateFile::decode(readBytes(user.stateFile())).has_value());
}
