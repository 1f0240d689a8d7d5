#include "app/app_test_support.h"
#include "atspi_client.h"
#include "extension/test_socket.h"
#include "model/state_file.h"
#include "protection/credential_store.h"
#include "protection/keychain_credential_store.h"
#include "protection/password_hash.h"
#include "session_processes.h"
#include "stats/stats_log.h"
#include "support/child_signal.h"
#include "support/process_wait.h"
#include "support/qt_printers.h"
#include "support/stop_at_replacement.h"
#include "support/test_files.h"
#include "support/wait.h"
#include "x_display.h"

#include <algorithm>
#include <csignal>
#include <functional>
#include <iostream>
#include <thread>

#include <unistd.h>

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTime>

using namespace tolvane;
using namespace tolvane::test;

namespace {

constexpr int waitLimitMs = 20000;

// Waits for what another process brings about, running the event loop so accessibility events arrive.
bool eventually(const std::function<bool()>& condition, int limitMs = waitLimitMs)
{
    return waitUntil(condition, limitMs);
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

    QString homeDir() const { return m_dir.filePath(QStringLiteral("home")); }
    QString configDir() const { return m_dir.filePath(QStringLiteral("config")); }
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
        test::signalChild(m_process, SIGTERM);
        return waitForExit();
    }
    QString standardError() { return QString::fromUtf8(m_process.readAllStandardError()); }
    // For a failure: whether it still runs, how it ended, and what it wrote to its error output.
    std::string describe()
    {
        QString state = m_process.state() == QProcess::NotRunning
                            ? QStringLiteral("ended (%1, code %2)")
                                  .arg(m_process.exitStatus() == QProcess::NormalExit ? QStringLiteral("exit")
                                                                                      : QStringLiteral("crash"))
                                  .arg(m_process.exitCode())
                            : QStringLiteral("still running");
        return (QStringLiteral("the application is ") + state + QStringLiteral("; its error output:\n") +
                standardError())
            .toStdString();
    }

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
        << "the application never joined the accessibility bus; " << app.describe();
    const auto navItem = [&](const QString& name) -> std::optional<Accessible> {
        const auto found = atspi.find(*root, [&](const Accessible& node) {
            return atspi.name(node) == name && atspi.roleName(node) == QStringLiteral("radio button");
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

// A keyboard user's session with the real window: keys from the X server only (XTEST), and what a screen
// reader follows (focus moves, objects being shown) to know where the keys went.
class KeyboardSession {
public:
    KeyboardSession(AtspiClient& atspi, XDisplay& display, int pauseMs = 0)
        : m_atspi(atspi)
        , m_display(display)
        , m_pauseMs(pauseMs)
    {
    }

    // The name of what has the focus. Focus events can lag behind the keys, so the object the last one
    // names must also say it is focused now.
    QString focusedName() const
    {
        const std::optional<Accessible> node = m_atspi.focused();
        if (!node || !m_atspi.hasState(*node, AtspiClient::stateFocused))
            return {};
        return m_atspi.name(*node);
    }

    // Presses a key and, when it is meant to move the focus, waits until a focus event came after it and
    // the last one names what is focused now (a late event of an earlier move does not count).
    bool press(unsigned keysym, bool shift = false, bool movesFocus = true)
    {
        const int before = m_atspi.focusMoves();
        if (m_pauseMs > 0)
            eventually([] { return false; }, m_pauseMs);
        if (!m_display.key(keysym, shift))
            return false;
        return !movesFocus ||
               eventually([&] { return m_atspi.focusMoves() > before && !focusedName().isEmpty(); }, 5000);
    }

    bool tabTo(const QString& name)
    {
        QStringList seen;
        for (int i = 0; i < 80; ++i) {
            const QString now = focusedName();
            if (now == name)
                return true;
            seen << now;
            if (!press(XDisplay::keyTab)) {
                ADD_FAILURE() << "Tab moved no focus after " << seen.join(u',').toStdString();
                return false;
            }
        }
        ADD_FAILURE() << "Tab never reached " << name.toStdString() << ": " << seen.join(u',').toStdString();
        return false;
    }

    bool focusBecomes(const QString& name)
    {
        const bool became = eventually([&] { return focusedName() == name; }, 5000);
        if (!became)
            ADD_FAILURE() << "the focus is on " << focusedName().toStdString() << ", not on " << name.toStdString();
        return became;
    }

    // The nearest ancestor of the focused object with the role, if any.
    std::optional<Accessible> focusedWithin(const QString& role) const
    {
        std::optional<Accessible> node = m_atspi.focused();
        for (int depth = 0; node && depth < 40; ++depth) {
            if (m_atspi.roleName(*node) == role)
                return node;
            node = m_atspi.parent(*node);
        }
        return std::nullopt;
    }

    // Whether a screen reader heard of the focused object's focus before any caret move of it: Orca takes a
    // caret move in a focused field for the focus arriving, silently, and then never announces the field.
    bool focusCameBeforeCaret() const
    {
        const std::optional<Accessible> node = m_atspi.focused();
        if (!node)
            return false;
        for (const TextEvent& event : m_atspi.textEvents()) {
            if (event.object == *node && event.kind == TextEvent::Focus)
                return true;
            if (event.object == *node && event.kind == TextEvent::CaretMoved)
                return false;
        }
        return false;
    }

    // The texts the focused object told as inserted (or removed), from the `from`-th text event on.
    QStringList toldTexts(TextEvent::Kind kind, std::size_t from) const
    {
        const std::optional<Accessible> node = m_atspi.focused();
        const std::vector<TextEvent> events = m_atspi.textEvents();
        QStringList texts;
        for (std::size_t i = from; node && i < events.size(); ++i) {
            if (events[i].object == *node && events[i].kind == kind)
                texts << events[i].text;
        }
        return texts;
    }

    // Whether an object with the role and name became shown since `from` events were recorded.
    bool wasShown(const QString& role, const QString& name, std::size_t from = 0) const
    {
        const std::vector<Accessible> shown = m_atspi.shown();
        for (std::size_t i = from; i < shown.size(); ++i) {
            if (m_atspi.roleName(shown[i]) == role && m_atspi.name(shown[i]) == name)
                return true;
        }
        return false;
    }

private:
    AtspiClient& m_atspi;
    XDisplay& m_display;
    int m_pauseMs;
};

// Today as the schedule drawer numbers (0 = Sunday) and names its days.
int todayIndex()
{
    return QDate::currentDate().dayOfWeek() % 7;
}

QString todayName()
{
    static const char* const names[] = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
    return QString::fromUtf8(names[todayIndex()]);
}

TEST_F(AppWindowTest, WithTheKeyboardAloneTypesAPasswordSchedulesStartsAddsARuleAndLeavesTheWall)
{
    // No sample schedule (one could start a session at any hour) and no sample rules.
    const AppState start;
    ASSERT_NO_FATAL_FAILURE(writeBytes(user.stateFile(), StateFile::encode(start)));
    App app(appEnvironment());
    AtspiClient atspi(bus.address());
    ASSERT_TRUE(atspi.connected()) << atspi.error().toStdString();
    ASSERT_TRUE(atspi.watchEvents()) << atspi.error().toStdString();
    ASSERT_TRUE(eventually([&] { return atspi.application(app.pid()).has_value(); })) << app.describe();
    XDisplay display(x.display());
    ASSERT_TRUE(display.connected());
    std::optional<unsigned> window;
    ASSERT_TRUE(eventually([&] {
        window = display.window(app.pid(), QStringLiteral("澄·境"));
        return window && display.isMapped(*window);
    }));
    display.focus(*window);
    KeyboardSession keys(atspi, display);
    // The first Tab lands in the window (or the window's activation already focused its first control).
    if (!eventually([&] { return atspi.focusMoves() > 0; }, 2000)) {
        ASSERT_TRUE(keys.press(XDisplay::keyTab)) << "the window never took the keyboard";
    }
    // What says it is focused: a field alone, never the frame, row or drawer around it as well.
    const auto focusedObjects = [&] {
        QStringList told;
        const std::optional<Accessible> root = atspi.application(app.pid());
        if (!root)
            return told;
        const auto focused = [&](const Accessible& node) { return atspi.hasState(node, AtspiClient::stateFocused); };
        for (const Accessible& node : atspi.find(*root, focused, 20000))
            told << atspi.roleName(node) + u' ' + atspi.name(node);
        return told;
    };

    // The settings' unlock password, first reached: the field is announced before its caret moves, and what
    // is typed is told as mask characters, one a key, never as the characters typed. Two are too few to
    // become the password.
    ASSERT_TRUE(keys.tabTo(QStringLiteral("专注")));
    ASSERT_TRUE(keys.press(XDisplay::keyUp)); // wraps to 设置
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("设置")));
    // A number field that Tab selected drops its selection as the focus leaves it, and tells nobody: a screen
    // reader, still on it until the next control's focus report, would say "Text unselected.".
    ASSERT_TRUE(keys.tabTo(QStringLiteral("拦截提醒间隔")));
    const std::optional<Accessible> numberField = atspi.focused();
    ASSERT_TRUE(numberField);
    const auto selectionsOfField = [&] {
        const std::vector<TextEvent> events = atspi.textEvents();
        return std::count_if(events.begin(), events.end(), [&](const TextEvent& event) {
            return event.kind == TextEvent::SelectionChanged && event.object == *numberField;
        });
    };
    // What the focus report holds back comes right after it; the Tab below sends its own after that.
    eventually([&] { return selectionsOfField() > 0; }, 1000);
    const auto selectedOnEntry = selectionsOfField();
    ASSERT_TRUE(keys.press(XDisplay::keyTab));
    EXPECT_EQ(selectionsOfField(), selectedOnEntry) << "leaving the field told of its dropped selection";
    ASSERT_TRUE(keys.tabTo(QStringLiteral("解锁密码")));
    ASSERT_EQ(atspi.roleName(*atspi.focused()), QStringLiteral("text")); // the field, not the check box
    EXPECT_EQ(focusedObjects(), QStringList{QStringLiteral("text 解锁密码")});
    EXPECT_TRUE(keys.focusCameBeforeCaret());
    const std::size_t typedFrom = atspi.textEvents().size();
    ASSERT_TRUE(display.type(QStringLiteral("q7")));
    ASSERT_TRUE(keys.press(XDisplay::keyBackspace, false, false));
    ASSERT_TRUE(eventually([&] { return keys.toldTexts(TextEvent::Removed, typedFrom).size() == 1; }));
    const QStringList inserted = keys.toldTexts(TextEvent::Inserted, typedFrom);
    ASSERT_EQ(inserted.size(), 2) << inserted.join(u'|').toStdString();
    for (const QString& text : inserted + keys.toldTexts(TextEvent::Removed, typedFrom)) {
        EXPECT_EQ(text.size(), 1);
        EXPECT_FALSE(text.contains(u'q') || text.contains(u'7')) << text.toStdString();
    }
    ASSERT_TRUE(keys.tabTo(QStringLiteral("设置")));
    ASSERT_TRUE(keys.press(XDisplay::keyDown)); // wraps to 专注
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("专注")));

    // A length option's editor opens with the focus in its field, told before any caret move of the field
    // (Orca takes a caret move first for a silent focus); Escape closes it back onto its 编辑.
    ASSERT_TRUE(keys.tabTo(QStringLiteral("编辑 5 分钟")));
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("新时长（分钟）")));
    EXPECT_TRUE(keys.focusCameBeforeCaret());
    EXPECT_EQ(focusedObjects(), QStringList{QStringLiteral("text 新时长（分钟）")});
    ASSERT_TRUE(keys.press(XDisplay::keyEscape));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("编辑 5 分钟")));

    // A schedule: the mode 定时 (the segments are one stop; Left wraps to the last), its drawer, a day, saved.
    ASSERT_TRUE(keys.tabTo(QStringLiteral("番茄")));
    ASSERT_TRUE(keys.press(XDisplay::keyLeft));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("定时")));
    ASSERT_TRUE(keys.tabTo(QStringLiteral("添加规则")));
    ASSERT_TRUE(display.key(XDisplay::keySpace));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("标题"))) << keys.focusedName().toStdString();
    EXPECT_EQ(focusedObjects(), QStringList{QStringLiteral("text 标题")});
    const std::optional<Accessible> drawer = keys.focusedWithin(QStringLiteral("dialog"));
    ASSERT_TRUE(drawer) << "the drawer is no dialog";
    EXPECT_EQ(atspi.name(*drawer), QStringLiteral("添加定时"));
    // Heard by its own subtitle: a screen reader reads a showing label of three words or more inside a dialog
    // before the dialog's description, so none may stand loose in it.
    const std::vector<Accessible> loose = atspi.find(*drawer, [&](const Accessible& node) {
        const QString role = atspi.roleName(node);
        return (role == QStringLiteral("label") || role == QStringLiteral("static")) &&
               atspi.hasState(node, AtspiClient::stateShowing) &&
               atspi.name(node).split(u' ', Qt::SkipEmptyParts).size() >= 3;
    });
    EXPECT_TRUE(loose.empty()) << atspi.name(loose.front()).toStdString();
    // Saved without a day: the toast says why, and a screen reader is told.
    const std::size_t shownBefore = atspi.shown().size();
    ASSERT_TRUE(keys.tabTo(QStringLiteral("保存")));
    ASSERT_TRUE(keys.press(XDisplay::keySpace, false, false));
    EXPECT_TRUE(eventually([&] {
        return keys.wasShown(QStringLiteral("notification"), QStringLiteral("请填写标题并选择生效星期"), shownBefore);
    })) << "the toast was not announced";
    ASSERT_TRUE(keys.tabTo(QStringLiteral("标题")));
    ASSERT_TRUE(display.type(QStringLiteral("deep")));
    // A new schedule comes with the weekdays chosen; today goes, so the schedule does not start a session of
    // its own while the test runs.
    const bool weekday = todayIndex() >= 1 && todayIndex() <= 5;
    if (weekday) {
        ASSERT_TRUE(keys.tabTo(todayName()));
        ASSERT_TRUE(keys.press(XDisplay::keySpace, false, false));
    }
    ASSERT_TRUE(keys.tabTo(QStringLiteral("保存")));
    const bool moved = keys.press(XDisplay::keySpace);
    ASSERT_TRUE(moved);
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("添加规则"))) << "the focus did not return from the drawer";

    // Back to 番茄 (Right wraps from the last segment) and start.
    ASSERT_TRUE(keys.tabTo(QStringLiteral("定时")));
    ASSERT_TRUE(keys.press(XDisplay::keyRight));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("番茄")));
    ASSERT_TRUE(keys.tabTo(QStringLiteral("开始专注")));
    ASSERT_TRUE(keys.press(XDisplay::keyReturn, false, false));
    ASSERT_TRUE(eventually([&] {
        return !atspi
                    .find(*atspi.application(app.pid()),
                          [&](const Accessible& node) { return atspi.name(node) == QStringLiteral("专注中"); })
                    .empty();
    })) << "the status bar does not say the session runs";

    // The import, refused while the session runs: a screen shortcut pressed in the sidebar takes the focus
    // into the settings, and 导入… on the 关于 tab (Left wraps to it) tells why as the focus reaches it.
    ASSERT_TRUE(keys.tabTo(QStringLiteral("专注")));
    ASSERT_TRUE(display.controlKey('4'));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("通用")));
    ASSERT_TRUE(keys.press(XDisplay::keyLeft));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("关于")));
    ASSERT_TRUE(keys.tabTo(QStringLiteral("导入…")));
    EXPECT_EQ(atspi.description(*atspi.focused()), QStringLiteral("专注进行中，无法导入配置"));
    EXPECT_TRUE(atspi.hasState(*atspi.focused(), AtspiClient::stateEnabled));
    const std::size_t pressedFrom = atspi.shown().size();
    ASSERT_TRUE(keys.press(XDisplay::keySpace, false, false));
    EXPECT_TRUE(eventually([&] {
        return keys.wasShown(QStringLiteral("notification"), QStringLiteral("专注进行中，无法导入配置"), pressedFrom);
    })) << "the refusal was not announced";
    ASSERT_TRUE(display.controlKey('1'));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("终止")));

    // A rule, from the blocklist screen reached through the sidebar's arrows.
    ASSERT_TRUE(keys.tabTo(QStringLiteral("专注")));
    ASSERT_TRUE(keys.press(XDisplay::keyDown));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("黑名单")));
    ASSERT_TRUE(keys.tabTo(QStringLiteral("添加")));
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("网址 / 域名 / 关键字")));
    EXPECT_EQ(focusedObjects(), QStringList{QStringLiteral("text 网址 / 域名 / 关键字")});
    ASSERT_TRUE(display.type(QStringLiteral("weibo.com")));
    ASSERT_TRUE(keys.tabTo(QStringLiteral("添加规则")));
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("添加")));

    // The browser reports the new rule's site: the wall covers the window and takes the keyboard; Escape
    // gives it back.
    TestSocket socket(user.socketPath());
    ASSERT_TRUE(socket.connected());
    ASSERT_TRUE(socket.send(QJsonObject{{"type", "blocked"}, {"host", "weibo.com"}, {"url", "https://weibo.com/"}}));
    // Its first focus starts nothing when a reflex Return comes.
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("返回上一页")));
    const std::optional<Accessible> wall = keys.focusedWithin(QStringLiteral("dialog"));
    ASSERT_TRUE(wall) << "the wall is no dialog";
    EXPECT_EQ(atspi.name(*wall), QStringLiteral("澄·境 · 拦截"));
    ASSERT_TRUE(keys.press(XDisplay::keyTab));
    EXPECT_EQ(keys.focusedName(), QStringLiteral("请求 5 分钟临时解除"));
    ASSERT_TRUE(keys.press(XDisplay::keyEscape));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("添加")));

    EXPECT_EQ(app.terminate(), 0);
    const auto state = StateFile::decode(readBytes(user.stateFile()));
    ASSERT_TRUE(state);
    ASSERT_EQ(state->focusSchedules.size(), 1u);
    EXPECT_EQ(state->focusSchedules.front().label, QStringLiteral("deep"));
    const std::vector<qint64>& days = state->focusSchedules.front().days;
    EXPECT_EQ(days.size(), weekday ? 4u : 5u);
    EXPECT_EQ(std::count(days.begin(), days.end(), qint64(todayIndex())), 0);
    ASSERT_EQ(state->blocklist.websites.size(), 1u);
    EXPECT_EQ(state->blocklist.websites.front().pattern, QStringLiteral("weibo.com"));
    EXPECT_TRUE(state->focusSession.isActive());
    EXPECT_EQ(state->view, ViewID::Blocklist);
}

// The window of a keyboard user, ready for keys: the application started over `state`, its window shown
// and given the keyboard, and the first focus in it.
class KeyboardWindow {
public:
    KeyboardWindow(const UserFolders& user, const AppState& state, const QProcessEnvironment& environment,
                   const QString& display, const QString& busAddress)
        : m_atspi(busAddress)
        , m_display(display)
        , keys(m_atspi, m_display)
    {
        // As the application writes it: compact when the pretty form is larger than a start reads.
        writeBytes(user.stateFile(), StateFile::Encoder().fileBytes(state).value_or(QByteArray()));
        m_app = std::make_unique<App>(environment);
    }

    // Empty when all is well, else what failed.
    std::string start()
    {
        if (::testing::Test::HasFatalFailure())
            return "the state file could not be written";
        if (!m_atspi.connected() || !m_atspi.watchEvents())
            return m_atspi.error().toStdString();
        if (!eventually([&] { return m_atspi.application(m_app->pid()).has_value(); }))
            return "the application never joined the accessibility bus; " + m_app->describe();
        if (!m_display.connected())
            return "no X display";
        std::optional<unsigned> window;
        if (!eventually([&] {
                window = m_display.window(m_app->pid(), QStringLiteral("澄·境"));
                return window && m_display.isMapped(*window);
            }))
            return "the window was never shown";
        m_display.focus(*window);
        if (!eventually([&] { return m_atspi.focusMoves() > 0; }, 2000) && !keys.press(XDisplay::keyTab))
            return "the window never took the keyboard";
        return {};
    }

    // The names of the focused object and its ancestors, nearest first.
    QStringList focusPath() const
    {
        QStringList names;
        std::optional<Accessible> node = m_atspi.focused();
        for (int depth = 0; node && depth < 40; ++depth) {
            names << m_atspi.name(*node);
            node = m_atspi.parent(*node);
        }
        return names;
    }

    // Whether a notification whose name starts with `text` became shown since `from` objects were shown.
    bool noticeShown(const QString& text, std::size_t from) const
    {
        const std::vector<Accessible> shown = m_atspi.shown();
        for (std::size_t i = from; i < shown.size(); ++i) {
            if (m_atspi.roleName(shown[i]) == QStringLiteral("notification") && m_atspi.name(shown[i]).startsWith(text))
                return true;
        }
        return false;
    }

    AtspiClient& atspi() { return m_atspi; }
    XDisplay& display() { return m_display; }
    App& app() { return *m_app; }

private:
    AtspiClient m_atspi;
    XDisplay m_display;
    std::unique_ptr<App> m_app;

public:
    KeyboardSession keys;
};

WebsiteRule siteRule(const char* id, const char* pattern)
{
    return {QString::fromLatin1(id), QString::fromLatin1(pattern), RuleType::Domain, {}, true, 0, {}};
}

TEST_F(AppWindowTest, WhenTheFocusedControlGoesTheFocusMovesToItsNearestNeighbour)
{
    AppState state;
    state.focusConfig.protection = ProtectionLevel::None;
    state.blocklist.websites = {siteRule("a", "a.example"), siteRule("b", "b.example"), siteRule("c", "c.example")};
    KeyboardWindow window(user, state, appEnvironment(), x.display(), bus.address());
    const std::string failure = window.start();
    ASSERT_TRUE(failure.empty()) << failure;
    KeyboardSession& keys = window.keys;
    XDisplay& display = window.display();

    // A screen switch by its shortcut goes into the new screen, which is named on the way.
    ASSERT_TRUE(display.controlKey('2'));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("一键添加")));
    EXPECT_TRUE(window.focusPath().contains(QStringLiteral("黑名单"))) << window.focusPath().join(u'/').toStdString();

    // Deleting with Space: the next row's delete, then the one before it, then the list's 添加.
    ASSERT_TRUE(keys.tabTo(QStringLiteral("删除 b.example")));
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("删除 c.example")));
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("删除 a.example")));
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("添加")));

    // The stop confirmation: asked aloud, entered on 取消, left back to 终止 or, once the session has
    // ended, to the first control of the screen that shows instead.
    ASSERT_TRUE(display.controlKey('1'));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("开始专注")));
    EXPECT_TRUE(window.focusPath().contains(QStringLiteral("专注")));
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    ASSERT_TRUE(keys.tabTo(QStringLiteral("终止")));
    const std::size_t shownBefore = window.atspi().shown().size();
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("取消")));
    EXPECT_TRUE(eventually([&] { return window.noticeShown(QStringLiteral("确认终止本次专注？"), shownBefore); }))
        << "the question was not announced";
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("终止")));
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("取消")));
    ASSERT_TRUE(keys.press(XDisplay::keyTab, true));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("确认终止")));
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("番茄")));

    EXPECT_EQ(window.app().terminate(), 0);
    const auto saved = StateFile::decode(readBytes(user.stateFile()));
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->blocklist.websites.empty());
    EXPECT_FALSE(saved->focusSession.isActive());
}

// 终止 and 确认终止, and the application killed the moment the state file has the session stopped, before
// the statistics file counts the end, or the moment that does: the state file has the end to count, so
// the next run neither resumes the session nor counts its end twice, and counts it if it was not yet.
TEST_F(AppWindowTest, AStopKilledAsItIsWrittenOrCountedStaysStoppedAndCountedOnce)
{
    const AppState state = runningSession({});
    const auto ends = [&] {
        return StatsLog::fromJson(readBytes(user.statsFile())).counts().at(StatEvent::SessionEnd);
    };
    const auto saved = [&] { return StateFile::decode(readBytes(user.stateFile())); };
    const auto stateRuns = [&] {
        const auto state = saved();
        return !state || state->focusSession.isActive();
    };
    const auto uncounted = [&] {
        const auto state = saved();
        return state ? state->uncountedEnds.size() : 0;
    };
    const std::pair<const char*, bool> moments[] = {
        {"killed as the state file has it stopped", true},
        {"killed as the statistics file counts it", false},
    };
    for (const auto& [moment, stateFile] : moments) {
        SCOPED_TRACE(moment);
        QFile::remove(user.statsFile());
        {
            KeyboardWindow window(user, state, appEnvironment(), x.display(), bus.address());
            const std::string failure = window.start();
            ASSERT_TRUE(failure.empty()) << failure;
            KeyboardSession& keys = window.keys;
            ASSERT_TRUE(keys.tabTo(QStringLiteral("终止")));
            ASSERT_TRUE(keys.press(XDisplay::keySpace));
            ASSERT_TRUE(keys.focusBecomes(QStringLiteral("取消")));
            ASSERT_TRUE(keys.press(XDisplay::keyTab, true));
            ASSERT_TRUE(keys.focusBecomes(QStringLiteral("确认终止")));
            ASSERT_EQ(ends(), 0);
            const auto confirm = [&] {
                EXPECT_TRUE(keys.press(XDisplay::keySpace, false, false));
                return pid_t(window.app().pid());
            };
            const bool caught = stateFile
                                    ? test::stopAtReplacement(user.stateFile(), confirm, [&] { return !stateRuns(); })
                                    : test::stopAtReplacement(user.statsFile(), confirm, [&] { return ends() == 1; });
            test::signalChild(window.app().pid(), SIGKILL);
            EXPECT_EQ(window.app().waitForExit(), -1);
            ASSERT_TRUE(caught) << "the stop was never written";
            EXPECT_FALSE(stateRuns());
            EXPECT_EQ(uncounted(), 1u);
        }
        QFile::remove(user.socketPath());
        App next(appEnvironment());
        ASSERT_TRUE(eventually([&] { return QFile::exists(user.socketPath()); })) << next.describe();
        EXPECT_EQ(next.terminate(), 0);
        EXPECT_FALSE(stateRuns());
        EXPECT_EQ(ends(), 1);
        EXPECT_EQ(uncounted(), 0u);
    }
}

// Ending a strict session by keys alone: 输入密码终止, whose panel takes
// the focus; a wrong password is told and leaves the focus in the field, where Return submits the right one
// typed over it; the ended session hands the focus to the idle panel's first control. Then the payment: its
// panel takes the focus, Return pays, and 完成 leaves the focus on the 终止 the release allows.
TEST_F(AppWindowTest, AStrictSessionEndsByThePasswordAndIsReleasedByThePaymentFromTheKeyboard)
{
    AppState state;
    state.focusConfig.protection = ProtectionLevel::Strict;
    state.settings.forcedFocus = true;
    // The password in the file's plain form: setting it in the window would ask a keyring daemon of the
    // private bus to create its collection, whose prompt takes the keyboard.
    const QString salt = PasswordHash::generateSalt();
    ASSERT_FALSE(
        CredentialStore(QFileInfo(user.stateFile()).dir().filePath(QStringLiteral("credentials.json")), nullptr)
            .save({salt, *PasswordHash::hash(QStringLiteral("right1234"), salt)}));
    KeyboardWindow window(user, state, appEnvironment(), x.display(), bus.address());
    const std::string failure = window.start();
    ASSERT_TRUE(failure.empty()) << failure;
    KeyboardSession& keys = window.keys;
    XDisplay& display = window.display();

    ASSERT_TRUE(keys.tabTo(QStringLiteral("开始专注")));
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("输入密码终止"))) << window.focusPath().join(u'/').toStdString();
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("解锁密码")));
    EXPECT_TRUE(window.focusPath().contains(QStringLiteral("输入密码终止")))
        << window.focusPath().join(u'/').toStdString();
    // The dialog holds the keys: Tab cycles inside it and a screen shortcut waits.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(keys.press(XDisplay::keyTab));
        EXPECT_TRUE(window.focusPath().contains(QStringLiteral("输入密码终止")))
            << "Tab " << i << ": " << window.focusPath().join(u'/').toStdString();
    }
    ASSERT_TRUE(keys.tabTo(QStringLiteral("解锁密码")));
    ASSERT_TRUE(display.controlKey('2'));
    eventually([] { return false; }, 600);
    EXPECT_EQ(keys.focusedName(), QStringLiteral("解锁密码"));
    EXPECT_TRUE(window.focusPath().contains(QStringLiteral("输入密码终止")));
    ASSERT_TRUE(display.type(QStringLiteral("wrong")));
    std::size_t shownBefore = window.atspi().shown().size();
    ASSERT_TRUE(keys.press(XDisplay::keyReturn, false, false));
    EXPECT_TRUE(eventually([&] { return window.noticeShown(QStringLiteral("解锁密码错误"), shownBefore); }))
        << "the refusal was not announced";
    EXPECT_EQ(keys.focusedName(), QStringLiteral("解锁密码"));
    const std::optional<Accessible> refused = window.atspi().focused();
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(window.atspi().selection(*refused), std::optional(std::pair(0, 5))) << "the wrong one is not selected";
    ASSERT_TRUE(display.type(QStringLiteral("right1234"))); // over the selected wrong one
    ASSERT_TRUE(keys.press(XDisplay::keyReturn));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("番茄")));

    ASSERT_TRUE(keys.tabTo(QStringLiteral("开始专注")));
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    ASSERT_TRUE(keys.tabTo(QStringLiteral("支付罚金 ¥10")));
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("解锁密码")));
    EXPECT_TRUE(window.focusPath().contains(QStringLiteral("支付罚金 · 解除严格模式")));
    ASSERT_TRUE(display.type(QStringLiteral("right1234")));
    shownBefore = window.atspi().shown().size();
    ASSERT_TRUE(keys.press(XDisplay::keyReturn));
    // The simulated payment fails now and then, which is told: 重试 then pays again.
    for (int attempt = 0; attempt < 10; ++attempt) {
        ASSERT_TRUE(eventually([&] {
            const QString name = keys.focusedName();
            return name == QStringLiteral("完成") || name == QStringLiteral("重试");
        })) << keys.focusedName().toStdString();
        if (keys.focusedName() == QStringLiteral("完成"))
            break;
        EXPECT_TRUE(eventually([&] {
            return window.noticeShown(QStringLiteral("支付失败。支付未完成，请重试或更换支付方式。"), shownBefore);
        })) << "the failure was not announced";
        shownBefore = window.atspi().shown().size();
        ASSERT_TRUE(keys.press(XDisplay::keySpace));
        ASSERT_TRUE(keys.tabTo(QStringLiteral("确认支付 ¥10")));
        ASSERT_TRUE(keys.press(XDisplay::keySpace));
    }
    ASSERT_EQ(keys.focusedName(), QStringLiteral("完成"));
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("终止")));
    EXPECT_EQ(window.app().terminate(), 0);
}

TEST_F(AppWindowTest, UnderADrawerOrTheWallTheScreenShortcutsDoNothingAndCtrlQStillQuits)
{
    AppState state;
    state.focusConfig.protection = ProtectionLevel::None;
    state.blocklist.websites = {siteRule("w", "weibo.com")};
    // Qt's accessibility bridge copies each key event while it asks the screen reader whether to pass it
    // on, and frees the copy only when the answer comes: the keys of a Ctrl+Q typed under AT-SPI are still
    // in flight when the application has gone. That is Qt's, so a sanitized run checks this quit for
    // everything but leaks; every other window test ends the application by a signal.
    QProcessEnvironment environment = appEnvironment();
    if (environment.contains(QStringLiteral("ASAN_OPTIONS")))
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    KeyboardWindow window(user, state, environment, x.display(), bus.address());
    const std::string failure = window.start();
    ASSERT_TRUE(failure.empty()) << failure;
    KeyboardSession& keys = window.keys;
    XDisplay& display = window.display();
    const auto pause = [](int ms) { eventually([] { return false; }, ms); };
    const auto layerName = [&] {
        const std::optional<Accessible> layer = keys.focusedWithin(QStringLiteral("dialog"));
        return layer ? window.atspi().name(*layer) : QString();
    };

    ASSERT_TRUE(keys.tabTo(QStringLiteral("开始专注")));
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    ASSERT_TRUE(display.controlKey('2'));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("一键添加")));
    ASSERT_TRUE(keys.tabTo(QStringLiteral("添加")));
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("网址 / 域名 / 关键字")));
    ASSERT_TRUE(display.type(QStringLiteral("lost.example")));
    for (const char key : {'3', ',', '1'}) {
        ASSERT_TRUE(display.controlKey(key));
        pause(600);
        EXPECT_EQ(keys.focusedName(), QStringLiteral("网址 / 域名 / 关键字")) << "Ctrl+" << key;
        EXPECT_EQ(layerName(), QStringLiteral("添加黑名单规则")) << "Ctrl+" << key;
    }
    ASSERT_TRUE(keys.press(XDisplay::keyEscape));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("添加")));

    TestSocket socket(user.socketPath());
    ASSERT_TRUE(socket.connected());
    ASSERT_TRUE(socket.send(QJsonObject{{"type", "blocked"}, {"host", "weibo.com"}, {"url", "https://weibo.com/"}}));
    ASSERT_TRUE(eventually([&] { return layerName() == QStringLiteral("澄·境 · 拦截"); })) << "no wall";
    const QString onTheWall = keys.focusedName();
    for (const char key : {'3', ','}) {
        ASSERT_TRUE(display.controlKey(key));
        pause(600);
        EXPECT_EQ(layerName(), QStringLiteral("澄·境 · 拦截")) << "Ctrl+" << key;
        EXPECT_EQ(keys.focusedName(), onTheWall) << "Ctrl+" << key;
    }

    ASSERT_TRUE(display.controlKey('q'));
    EXPECT_EQ(window.app().waitForExit(), 0) << window.app().describe();
    EXPECT_EQ(savedView(user), ViewID::Blocklist);
}

// A list of 100,000 rules from the keyboard: End reaches the last rule and Home the first, PageDown and PageUp
// move a page of rules, and a screen reader hears each control the focus lands on, by its rule; a drawer
// gives the focus back to the rule it came from.
TEST_F(AppWindowTest, HomeEndAndThePageKeysWalkALongListAndAreHeardByTheRule)
{
    constexpr int rules = 100000;
    const auto site = [](int rule) { return QStringLiteral("site%1.example").arg(rule, 6, 10, QChar(u'0')); };
    AppState state;
    state.focusConfig.protection = ProtectionLevel::None;
    for (int i = 0; i < rules; ++i)
        state.blocklist.websites.push_back({QStringLiteral("w%1").arg(i), site(i), RuleType::Domain, {}, true, 0, {}});
    KeyboardWindow window(user, state, appEnvironment(), x.display(), bus.address());
    const std::string failure = window.start();
    ASSERT_TRUE(failure.empty()) << failure;
    KeyboardSession& keys = window.keys;

    ASSERT_TRUE(window.display().controlKey('2'));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("一键添加")));
    ASSERT_TRUE(keys.tabTo(QStringLiteral("删除 ") + site(1)));
    ASSERT_TRUE(keys.press(XDisplay::keyEnd));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("删除 ") + site(rules - 1)));
    ASSERT_TRUE(keys.press(XDisplay::keyHome));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("删除 ") + site(0)));

    ASSERT_TRUE(keys.press(XDisplay::keyPageDown));
    const QRegularExpression deleteOf(QStringLiteral("^删除 site(\\d{6})\\.example$"));
    const QRegularExpressionMatch landed = deleteOf.match(keys.focusedName());
    ASSERT_TRUE(landed.hasMatch()) << keys.focusedName().toStdString();
    const int page = landed.captured(1).toInt();
    EXPECT_GT(page, 5);
    ASSERT_TRUE(keys.press(XDisplay::keyTab));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("例外 ") + site(page + 1)));
    ASSERT_TRUE(keys.press(XDisplay::keyPageUp));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("例外 ") + site(1)));

    ASSERT_TRUE(keys.press(XDisplay::keyEnd));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("例外 ") + site(rules - 1)));
    // A screen reader presses 添加 while the focus stays on the last rule: the drawer takes the focus, and
    // Escape gives it back to that rule's control, heard by its name.
    AtspiClient& atspi = window.atspi();
    const std::optional<Accessible> root = atspi.application(window.app().pid());
    ASSERT_TRUE(root);
    // Looked for again while a call of the walk times out (a sanitized build under load).
    std::vector<Accessible> add;
    ASSERT_TRUE(eventually([&] {
        add = atspi.find(*root, [&](const Accessible& node) {
            return atspi.name(node) == QStringLiteral("添加") && atspi.roleName(node) == QStringLiteral("push button");
        });
        return !add.empty();
    })) << "no 添加 in the accessibility tree";
    ASSERT_TRUE(atspi.doAction(add.front(), QStringLiteral("Press")));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("网址 / 域名 / 关键字")));
    ASSERT_TRUE(keys.press(XDisplay::keyEscape));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("例外 ") + site(rules - 1)));
    EXPECT_EQ(window.app().terminate(), 0);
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

// A screen, or a drawer, shown for the first time is built then. A screen reader hears of it as it shows and
// the focus comes in, not of each name, state and text set while it was built: Orca, flooded by a hundred of
// those, prunes its queue and drops what it was saying. And a field's text, selected as Tab comes in, is one
// run of alike text, which Orca reads whole ("60", not "6").
TEST_F(AppWindowTest, ScreensAndDrawersShownForTheFirstTimeDoNotFloodAScreenReader)
{
    AppState state;
    for (int i = 0; i < 40; ++i) {
        const QByteArray id = "r" + QByteArray::number(i);
        const QByteArray host = "site" + QByteArray::number(i) + ".example";
        state.blocklist.websites.push_back(siteRule(id.constData(), host.constData()));
    }
    KeyboardWindow window(user, state, appEnvironment(), x.display(), bus.address());
    const std::string failure = window.start();
    ASSERT_TRUE(failure.empty()) << failure;
    AtspiClient& atspi = window.atspi();
    ASSERT_TRUE(atspi.watchObjectEvents()) << atspi.error().toStdString();
    KeyboardSession& keys = window.keys;
    XDisplay& display = window.display();
    // The events a step brings, counted once the window has been quiet for a while before and after it.
    const auto quiet = [&] {
        for (int previous = -1; previous != atspi.objectEvents();) {
            previous = atspi.objectEvents();
            eventually([] { return false; }, 700);
        }
    };
    const auto eventsOf = [&](const std::function<bool()>& step) {
        quiet();
        const int before = atspi.objectEvents();
        EXPECT_TRUE(step());
        quiet();
        return atspi.objectEvents() - before;
    };
    // Built without being told, each brings a handful as it shows (the sidebar's choice, the focus, the
    // layer); told, the settings screen brought about 280, the blocklist of 40 rules 300, the drawer 40.
    constexpr int few = 15;

    EXPECT_LT(eventsOf([&] { return display.controlKey('4') && keys.focusBecomes(QStringLiteral("通用")); }), few);
    ASSERT_TRUE(keys.tabTo(QStringLiteral("拦截提醒间隔")));
    const Accessible interval = *atspi.focused();
    EXPECT_EQ(atspi.text(interval), QStringLiteral("60"));
    for (int offset : {0, 1})
        EXPECT_EQ(atspi.attributeRun(interval, offset), std::optional(std::pair(0, 2))) << offset;

    EXPECT_LT(eventsOf([&] { return display.controlKey('2') && keys.focusBecomes(QStringLiteral("一键添加")); }), few);
    ASSERT_TRUE(keys.tabTo(QStringLiteral("添加")));
    EXPECT_LT(eventsOf([&] {
                  return keys.press(XDisplay::keySpace) && keys.focusBecomes(QStringLiteral("网址 / 域名 / 关键字"));
              }),
              few);
    EXPECT_EQ(window.app().terminate(), 0);
}

// The first process named orca of this user, on the whole machine: Orca will not start beside one, and its
// --replace kills every one of them, the user's own screen reader with it.
std::optional<qint64> otherOrca()
{
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (number && QFileInfo(proc.filePath(entry)).ownerId() == ::geteuid() &&
            readBytes(proc.filePath(entry + QStringLiteral("/comm"))) == "orca\n")
            return pid;
    }
    return std::nullopt;
}

// What a blind user hears: Orca (Debian's screen reader) on the test's private buses, over the real window
// driven by keys. It replaces no other Orca and keeps its settings in the test's folder.
class Orca {
public:
    explicit Orca(const QProcessEnvironment& environment, const QString& folder)
        : m_log(folder + QStringLiteral("/orca-speech.out"))
    {
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral("orca"),
                        {QStringLiteral("--user-prefs"), folder + QStringLiteral("/orca-settings"),
                         QStringLiteral("--debug-file"), m_log});
    }

    ~Orca()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    bool started() { return m_process.waitForStarted(); }
    // Orca ends at once when another of the same user runs; what it printed says why.
    bool ended() const { return m_process.state() == QProcess::NotRunning; }
    QString printed() { return QString::fromLocal8Bit(m_process.readAll()); }
    QString logFile() const { return m_log; }

    struct Line {
        QTime at;
        QString text;
    };

    // Every line Orca spoke, in order, with the time it logged. Orca writes its log when it exits.
    std::vector<Line> spoken() const
    {
        std::vector<Line> lines;
        const QString log = QString::fromUtf8(readBytes(m_log));
        static const QRegularExpression speech(
            QStringLiteral("^(\\d\\d:\\d\\d:\\d\\d\\.\\d{3})\\d* - SPEECH OUTPUT: '(.*)' ?\\{"));
        for (const QString& line : log.split(u'\n')) {
            const QRegularExpressionMatch match = speech.match(line);
            if (match.hasMatch())
                lines.push_back(
                    {QTime::fromString(match.captured(1), QStringLiteral("HH:mm:ss.zzz")), match.captured(2)});
        }
        return lines;
    }

    // The lines spoken from `from` on (and before `until`, when given).
    QStringList spokenBetween(QTime from, QTime until = {}) const
    {
        QStringList texts;
        for (const Line& line : spoken()) {
            if (line.at >= from && (!until.isValid() || line.at < until))
                texts << line.text;
        }
        return texts;
    }

    void stop()
    {
        test::signalChild(m_process, SIGTERM);
        m_process.waitForFinished(15000);
    }

private:
    QString m_log;
    QProcess m_process;
};

// Copies a folder tree (files and folders only).
bool copyTree(const QString& from, const QString& to)
{
    const QDir source(from);
    if (!source.exists() || !QDir().mkpath(to))
        return false;
    for (const QFileInfo& entry : source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = to + u'/' + entry.fileName();
        const bool copied = entry.isDir() ? copyTree(entry.filePath(), target) : QFile::copy(entry.filePath(), target);
        if (!copied)
            return false;
    }
    return true;
}

// Orca speaks through speech-dispatcher, which on a machine without a sound server waits for one for ever,
// and Orca with it. The user's own configuration of it, in the test's home, plays into libao's null driver
// instead: the system configuration with only the audio output changed. Empty when done, else why not.
std::string silenceSpeech(const UserFolders& user)
{
    const QString folder = user.configDir() + QStringLiteral("/speech-dispatcher");
    if (!copyTree(QStringLiteral("/etc/speech-dispatcher"), folder))
        return "speech-dispatcher's configuration /etc/speech-dispatcher could not be copied";
    const QString conf = folder + QStringLiteral("/speechd.conf");
    QStringList lines = QString::fromUtf8(readBytes(conf)).split(u'\n');
    lines.removeIf([](const QString& line) { return line.trimmed().startsWith(QStringLiteral("AudioOutputMethod")); });
    lines << QStringLiteral("AudioOutputMethod \"libao\"") << QString();
    QFile::remove(conf);
    writeBytes(conf, lines.join(u'\n').toUtf8());
    writeBytes(user.homeDir() + QStringLiteral("/.libao"), "default_driver=null\n");
    if (::testing::Test::HasFatalFailure())
        return "the configuration of speech-dispatcher could not be written";
    return {};
}

// What must (or must not) be heard between two moments, checked once Orca has written its log.
struct Expected {
    QTime from;
    QTime until;
    QString text;
    bool heard;
};

// Prints every line Orca spoke and checks each expectation against the lines of its moments.
void expectSpoken(const Orca& orca, const std::vector<Expected>& expected)
{
    std::cout << "Orca spoke:\n";
    for (const Orca::Line& line : orca.spoken())
        std::cout << "  " << line.at.toString(QStringLiteral("HH:mm:ss.zzz")).toStdString() << "  "
                  << line.text.toStdString() << '\n';
    for (const Expected& e : expected) {
        const QStringList lines = orca.spokenBetween(e.from, e.until);
        const bool said = std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
            return e.heard ? line.contains(e.text) : line.trimmed() == e.text;
        });
        EXPECT_EQ(said, e.heard) << (e.heard ? "not heard" : "heard") << " between "
                                 << e.from.toString(QStringLiteral("HH:mm:ss.zzz")).toStdString() << " and "
                                 << e.until.toString(QStringLiteral("HH:mm:ss.zzz")).toStdString() << ": "
                                 << e.text.toStdString();
    }
}

// Disabled in the suite: scripts/listen-with-orca runs it (it needs Orca and takes about two and a half minutes).
// Orca on the test's buses and the real window focused, in the order a blind user's session has them.
struct Listening {
    explicit Listening(const QString& busAddress)
        : atspi(busAddress)
    {
    }
    AtspiClient atspi;
    QTemporaryDir logs;
    std::optional<Orca> orca;
    std::optional<App> app;
    std::optional<XDisplay> display;
    std::optional<KeyboardSession> keys;
};

// Orca listening from the test's buses, then the application's window focused and Orca through the burst
// of events a first screen sends. Keys at a person's pace: Orca drops what comes faster than it can speak,
// and it says nothing a test could wait for while it runs (its log is written when it exits); a person
// listens until such a burst is through, and so does a test. Orca still behind when a key comes finds its
// place in the window by a slow search and echoes the key as if no field had the focus.
void startListening(Listening& l, const UserFolders& user, const QProcessEnvironment& environment,
                    const QString& display)
{
    if (const std::optional<qint64> other = otherOrca())
        FAIL() << "another Orca of this user runs (pid " << *other
               << "), which this walk leaves alone: stop it, or run the walk as another user";
    const std::string silenced = silenceSpeech(user);
    ASSERT_TRUE(silenced.empty()) << silenced;
    ASSERT_TRUE(l.atspi.connected()) << l.atspi.error().toStdString();
    l.logs.setAutoRemove(false);
    std::cout << "Orca's log: " << l.logs.filePath(QStringLiteral("orca-speech.out")).toStdString() << std::endl;
    ASSERT_TRUE(QDir().mkpath(l.logs.filePath(QStringLiteral("orca-settings"))));
    l.orca.emplace(environment, l.logs.path());
    ASSERT_TRUE(l.orca->started());
    ASSERT_TRUE(eventually([&] { return l.atspi.registeredEvents() > 0 || l.orca->ended(); }, 60000))
        << "Orca never listened";
    ASSERT_FALSE(l.orca->ended()) << "Orca ended before it listened: " << l.orca->printed().toStdString();
    ASSERT_TRUE(l.atspi.watchEvents());

    l.app.emplace(environment);
    l.display.emplace(display);
    std::optional<unsigned> window;
    ASSERT_TRUE(eventually([&] {
        window = l.display->window(l.app->pid(), QStringLiteral("澄·境"));
        return window && l.display->isMapped(*window);
    }));
    l.display->focus(*window);
    eventually([] { return false; }, 3000);
    l.keys.emplace(l.atspi, *l.display, 700);
    if (!eventually([&] { return l.atspi.focusMoves() > 0; }, 5000)) {
        ASSERT_TRUE(l.keys->press(XDisplay::keyTab));
    }
}

// Counts, once Orca has written its log, the lines between two moments that hold a text: a thing shown once is
// heard once.
struct HeardTimes {
    QTime from;
    QTime until;
    QString text;
    int times;
};

void expectHeardTimes(const Orca& orca, const std::vector<HeardTimes>& expected)
{
    for (const HeardTimes& e : expected) {
        const QStringList lines = orca.spokenBetween(e.from, e.until);
        const auto times =
            std::count_if(lines.begin(), lines.end(), [&](const QString& line) { return line.contains(e.text); });
        EXPECT_EQ(times, e.times) << "heard so often between "
                                  << e.from.toString(QStringLiteral("HH:mm:ss.zzz")).toStdString() << " and "
                                  << e.until.toString(QStringLiteral("HH:mm:ss.zzz")).toStdString() << ": "
                                  << e.text.toStdString();
    }
}

// A step of the first walk, from the focus screen with the session released by a payment: a new forced session
// and the wall a block brings, whose unlock refuses a wrong password as the focus screen does: told, the typed
// text selected (typing replaces it), and the cooldown told after the third.
void listenToTheWallsRefusals(Listening& listening, const UserFolders& user, std::vector<Expected>& expected)
{
    KeyboardSession& keys = *listening.keys;
    XDisplay& display = *listening.display;
    const auto pause = [](int ms) { eventually([] { return false; }, ms); };
    const auto now = [] { return QTime::currentTime(); };
    ASSERT_TRUE(keys.tabTo(QStringLiteral("终止")));
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    ASSERT_TRUE(keys.tabTo(QStringLiteral("确认终止")));
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    pause(3000);
    ASSERT_TRUE(keys.tabTo(QStringLiteral("开始专注")));
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    pause(4000);
    TestSocket socket(user.socketPath());
    ASSERT_TRUE(socket.connected());
    ASSERT_TRUE(socket.send(QJsonObject{{"type", "blocked"}, {"host", "weibo.com"}, {"url", "https://weibo.com/"}}));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("返回上一页")));
    pause(4000);
    ASSERT_TRUE(keys.tabTo(QStringLiteral("支付罚金解除")));
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("解锁密码")));
    pause(4000);
    ASSERT_TRUE(display.type(QStringLiteral("wrong")));
    pause(1500);
    QTime from = now();
    ASSERT_TRUE(keys.press(XDisplay::keyReturn, false, false));
    pause(3000);
    expected.push_back({from, now(), QStringLiteral("解锁密码错误"), true});
    // The refused text is selected, and typed over: two characters, not seven.
    const std::optional<Accessible> field = listening.atspi.focused();
    ASSERT_TRUE(field.has_value());
    EXPECT_EQ(listening.atspi.selection(*field), std::optional(std::pair(0, 5)));
    ASSERT_TRUE(display.type(QStringLiteral("xy")));
    pause(1500);
    EXPECT_EQ(listening.atspi.characterCount(*field), 2);
    for (int i = 0; i < 2; ++i) {
        from = now();
        ASSERT_TRUE(keys.press(XDisplay::keyReturn, false, false));
        pause(3000);
        ASSERT_TRUE(display.type(QStringLiteral("xy")));
        pause(1500);
    }
    expected.push_back({from, now(), QStringLiteral("尝试过于频繁 · 请"), true});
}

TEST_F(AppWindowTest, DISABLED_ListenedToWithOrca)
{
    if (QStandardPaths::findExecutable(QStringLiteral("orca")).isEmpty())
        GTEST_SKIP() << "Orca is not installed (apt-get install orca)";
    // A schedule on a weekend day other than today at the hours a new schedule starts with (so a weekday chosen
    // there overlaps it, and it starts no session today). Strict mode on, with a password in the file's plain
    // form (see the forced-session window test): a session can be stopped within its first minute (its regret
    // window) and later only through the unlock dialogs.
    AppState start;
    start.focusConfig.protection = ProtectionLevel::Regret;
    start.settings.forcedFocus = true;
    const QString salt = PasswordHash::generateSalt();
    ASSERT_FALSE(
        CredentialStore(QFileInfo(user.stateFile()).dir().filePath(QStringLiteral("credentials.json")), nullptr)
            .save({salt, *PasswordHash::hash(QStringLiteral("right1234"), salt)}));
    const int weekend = todayIndex() == 6 ? 0 : 6;
    start.focusSchedules.push_back({QStringLiteral("s1"),
                                    {weekend},
                                    900,
                                    1020,
                                    QStringLiteral("周末"),
                                    ProtectionLevel::None,
                                    true,
                                    std::nullopt});
    ASSERT_NO_FATAL_FAILURE(writeBytes(user.stateFile(), StateFile::encode(start)));
    Listening listening(bus.address());
    ASSERT_NO_FATAL_FAILURE(startListening(listening, user, appEnvironment(), x.display()));
    XDisplay& display = *listening.display;
    KeyboardSession& keys = *listening.keys;
    App& app = *listening.app;
    Orca& orca = *listening.orca;
    const auto pause = [](int ms) { eventually([] { return false; }, ms); };
    const auto now = [] { return QTime::currentTime(); };

    std::vector<Expected> expected;
    QTime from;
    const auto expectHeard = [&](const QStringList& texts) {
        const QTime until = now();
        for (const QString& text : texts)
            expected.push_back({from, until, text, true});
    };
    // A chosen chip or day is heard chosen: its name, then a chosen state (not "not …").
    struct Chosen {
        QTime from;
        QTime until;
        QString name;
    };
    std::vector<Chosen> chosen;
    const auto expectChosen = [&](const QString& name) { chosen.push_back({from, now(), name}); };

    // The settings' unlock password, before a session locks it: its label when first reached, and typing
    // into it says nothing of the characters typed.
    ASSERT_TRUE(keys.tabTo(QStringLiteral("专注")));
    ASSERT_TRUE(keys.press(XDisplay::keyUp)); // wraps to 设置
    pause(6000);
    // A field's value, selected as Tab comes in, is heard whole.
    from = now();
    ASSERT_TRUE(keys.tabTo(QStringLiteral("拦截提醒间隔")));
    pause(2500);
    expectHeard({QStringLiteral("60 selected")});
    // Leaving it, nothing is said of the selection it drops.
    from = now();
    ASSERT_TRUE(keys.tabTo(QStringLiteral("解锁密码")));
    pause(3000);
    expectHeard({QStringLiteral("解锁密码")});
    expected.push_back({from, now(), QStringLiteral("Text unselected."), false});
    from = now();
    ASSERT_TRUE(display.type(QStringLiteral("q")));
    pause(1000);
    ASSERT_TRUE(display.type(QStringLiteral("7")));
    pause(1000);
    const QTime typedFrom = from;
    const QTime typedUntil = now();
    for (const char* typed : {"q", "7"})
        expected.push_back({typedFrom, typedUntil, QString::fromLatin1(typed), false});
    // A tamper switch is heard with what it does, and the warning that comes as it is turned on; it is
    // turned off again before the session.
    from = now();
    ASSERT_TRUE(keys.tabTo(QStringLiteral("拦截任务管理器")));
    pause(2500);
    ASSERT_TRUE(keys.press(XDisplay::keySpace, false, false));
    pause(3500);
    expectHeard({QStringLiteral("活动监视器、终端等可结束本应用或目标应用的工具"), QStringLiteral("已开启 1 项")});
    ASSERT_TRUE(keys.press(XDisplay::keySpace, false, false));
    pause(1500);
    ASSERT_TRUE(keys.tabTo(QStringLiteral("设置")));
    ASSERT_TRUE(keys.press(XDisplay::keyDown)); // wraps to 专注
    pause(4000);

    // The chosen length is heard as chosen.
    ASSERT_TRUE(keys.tabTo(QStringLiteral("番茄")));
    from = now();
    ASSERT_TRUE(keys.tabTo(QStringLiteral("25 分钟")));
    pause(2000);
    expectChosen(QStringLiteral("25 分钟"));

    // A length option's editor: its field heard by its label and value as it opens; a length typed over it
    // and kept by Return, heard on the edit button, which is named by the new length.
    ASSERT_TRUE(keys.tabTo(QStringLiteral("编辑 5 分钟")));
    pause(1500);
    from = now();
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("新时长（分钟）")));
    pause(2500);
    expectHeard({QStringLiteral("新时长（分钟）"), QStringLiteral("5")});
    ASSERT_TRUE(display.controlKey('a'));
    ASSERT_TRUE(display.type(QStringLiteral("7")));
    pause(1500);
    from = now();
    ASSERT_TRUE(keys.press(XDisplay::keyReturn));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("编辑 7 分钟")));
    pause(2500);
    expectHeard({QStringLiteral("编辑 7 分钟")});
    // From one option's 删除 to the next option's 编辑: the buttons are no part of the option's radio
    // button, whose state would be read out first.
    ASSERT_TRUE(keys.tabTo(QStringLiteral("删除 7 分钟")));
    pause(1500);
    from = now();
    ASSERT_TRUE(keys.press(XDisplay::keyTab));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("编辑 10 分钟")));
    pause(2000);
    expectHeard({QStringLiteral("编辑 10 分钟")});
    const QTime nextEditFrom = from;
    const QTime nextEditUntil = now();

    // The theme toggle, pressed twice: each press heard by the theme the next one brings.
    ASSERT_TRUE(keys.tabTo(QStringLiteral("切换到亮色主题")));
    pause(1500);
    for (const char* next : {"切换到暗色主题", "切换到亮色主题"}) {
        from = now();
        ASSERT_TRUE(keys.press(XDisplay::keySpace, false, false));
        pause(2500);
        expectHeard({QString::fromUtf8(next)});
    }

    // The schedule drawer: its title and its field's label; a refusal's toast; the overlap error a day
    // brings, and the day's new state.
    ASSERT_TRUE(keys.tabTo(QStringLiteral("番茄")));
    ASSERT_TRUE(keys.press(XDisplay::keyLeft));
    ASSERT_TRUE(keys.tabTo(QStringLiteral("添加规则")));
    from = now();
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    pause(2000);
    expectHeard({QStringLiteral("添加定时"), QStringLiteral("到点自动开始专注"), QStringLiteral("标题")});
    expected.push_back({from, now(), QStringLiteral("开启后开始 60 秒内无法终止"), false});
    ASSERT_TRUE(keys.tabTo(QStringLiteral("保存")));
    from = now();
    ASSERT_TRUE(keys.press(XDisplay::keySpace, false, false));
    pause(2000);
    expectHeard({QStringLiteral("请填写标题并选择生效星期")});
    static const char* const dayNames[] = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
    ASSERT_TRUE(keys.tabTo(QString::fromUtf8(dayNames[weekend])));
    from = now();
    ASSERT_TRUE(keys.press(XDisplay::keySpace, false, false));
    pause(3000);
    expectHeard({QStringLiteral("与已有定时规则在相同星期的时间重叠，无法保存。")});
    expectChosen(QString::fromUtf8(dayNames[weekend]));
    ASSERT_TRUE(keys.press(XDisplay::keyEscape));

    // The blocklist's drawers and dialog, the fields' labels, the toast of an added rule.
    ASSERT_TRUE(keys.tabTo(QStringLiteral("专注")));
    ASSERT_TRUE(keys.press(XDisplay::keyDown));
    pause(6000);
    ASSERT_TRUE(keys.tabTo(QStringLiteral("添加")));
    from = now();
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    pause(2000);
    expectHeard({QStringLiteral("添加黑名单规则"), QStringLiteral("网址 / 域名 / 关键字")});
    ASSERT_TRUE(display.type(QStringLiteral("weibo.com")));
    pause(2000);
    from = now();
    ASSERT_TRUE(keys.press(XDisplay::keyTab));
    pause(2000);
    expectHeard({QStringLiteral("例外（放行子域名，可选）")});
    ASSERT_TRUE(keys.tabTo(QStringLiteral("添加规则")));
    from = now();
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    pause(2000);
    expectHeard({QStringLiteral("已添加黑名单规则")});
    ASSERT_TRUE(keys.tabTo(QStringLiteral("一键添加")));
    from = now();
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    pause(2000);
    expectHeard({QStringLiteral("一键添加热门网站")});
    ASSERT_TRUE(keys.press(XDisplay::keyEscape));
    ASSERT_TRUE(keys.tabTo(QStringLiteral("例外 weibo.com")));
    from = now();
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    pause(2000);
    expectHeard({QStringLiteral("例外管理 · weibo.com"), QStringLiteral("例外")});
    ASSERT_TRUE(keys.press(XDisplay::keyEscape));

    // A second rule, deleted with Space: the focus is heard on the next row's delete button.
    ASSERT_TRUE(keys.tabTo(QStringLiteral("添加")));
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    pause(2000);
    ASSERT_TRUE(display.type(QStringLiteral("lost.example")));
    ASSERT_TRUE(keys.tabTo(QStringLiteral("添加规则")));
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    pause(3000);
    ASSERT_TRUE(keys.tabTo(QStringLiteral("删除 lost.example")));
    pause(1500);
    from = now();
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    pause(3000);
    expectHeard({QStringLiteral("删除 weibo.com")});

    // A screen switch by its shortcut: the new screen's title and its first control.
    from = now();
    ASSERT_TRUE(display.controlKey('1'));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("定时"))); // the mode left chosen: no start button
    pause(4000);
    expectHeard({QStringLiteral("专注"), QStringLiteral("定时")});

    // A session, its stop question (heard, with the focus on 取消) and back to 终止; then the wall the
    // browser's report brings.
    ASSERT_TRUE(keys.tabTo(QStringLiteral("定时")));
    ASSERT_TRUE(keys.press(XDisplay::keyRight)); // wraps to 番茄
    ASSERT_TRUE(keys.tabTo(QStringLiteral("开始专注")));
    from = now();
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    pause(4000); // the session's panels come and go: Orca catches up
    expectHeard({QStringLiteral("专注中 00:25:00")});

    // During the session a screen shortcut pressed in the sidebar brings the settings' title and first
    // control, and the refused import's reason is heard as the focus reaches 导入….
    ASSERT_TRUE(keys.tabTo(QStringLiteral("专注")));
    from = now();
    ASSERT_TRUE(display.controlKey('4'));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("通用")));
    pause(3000);
    expectHeard({QStringLiteral("设置"), QStringLiteral("通用")});
    ASSERT_TRUE(keys.press(XDisplay::keyLeft)); // wraps to 关于
    pause(4000);
    from = now();
    ASSERT_TRUE(keys.tabTo(QStringLiteral("导入…")));
    pause(2500);
    expectHeard({QStringLiteral("导入…"), QStringLiteral("专注进行中，无法导入配置")});
    ASSERT_TRUE(display.controlKey('1'));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("终止")));
    pause(3000);
    ASSERT_TRUE(keys.tabTo(QStringLiteral("终止")));
    pause(1500);
    from = now();
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    pause(3000);
    expectHeard({QStringLiteral("确认终止本次专注？"), QStringLiteral("取消")});
    from = now();
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    pause(2000);
    expectHeard({QStringLiteral("终止")});
    TestSocket socket(user.socketPath());
    ASSERT_TRUE(socket.connected());
    from = now();
    ASSERT_TRUE(socket.send(QJsonObject{{"type", "blocked"}, {"host", "weibo.com"}, {"url", "https://weibo.com/"}}));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("返回上一页")));
    pause(4000);
    expectHeard({QStringLiteral("澄·境 · 拦截"), QStringLiteral("返回上一页")});
    // The wall's unlock: its title, what it explains, the amount and its field.
    ASSERT_TRUE(keys.tabTo(QStringLiteral("支付罚金解除")));
    pause(1500);
    from = now();
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("解锁密码")));
    pause(4000);
    expectHeard({QStringLiteral("支付罚金 · 解除严格模式"),
                 QStringLiteral("输入解锁密码并选择支付方式，支付成功后解除严格模式锁定。"), QStringLiteral("罚金 ¥10"),
                 QStringLiteral("解锁密码")});
    ASSERT_TRUE(keys.press(XDisplay::keyEscape));

    // The stop by the password: the panel heard by its title as the focus comes into its field, a wrong
    // password told, the right one typed over it ended by Return, and the idle panel's first control heard.
    ASSERT_TRUE(keys.tabTo(QStringLiteral("终止")));
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    ASSERT_TRUE(keys.tabTo(QStringLiteral("确认终止")));
    from = now();
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    pause(3000);
    expectHeard({QStringLiteral("专注结束")});
    ASSERT_TRUE(keys.tabTo(QStringLiteral("开始专注")));
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    pause(4000);
    ASSERT_TRUE(keys.tabTo(QStringLiteral("输入密码终止")));
    pause(1500);
    from = now();
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    pause(3000);
    expectHeard({QStringLiteral("输入密码终止"), QStringLiteral("完成解锁要求后，立即终止本次严格模式会话。"),
                 QStringLiteral("解锁密码")});
    ASSERT_TRUE(display.type(QStringLiteral("wrong")));
    pause(1500);
    from = now();
    ASSERT_TRUE(keys.press(XDisplay::keyReturn, false, false));
    pause(3000);
    expectHeard({QStringLiteral("解锁密码错误")});
    ASSERT_TRUE(display.type(QStringLiteral("right1234")));
    pause(1500);
    from = now();
    ASSERT_TRUE(keys.press(XDisplay::keyReturn));
    pause(3000);
    expectHeard({QStringLiteral("番茄")});

    // The payment: its panel heard as the focus comes in, Return pays, the outcome heard, and 完成 back on 终止.
    ASSERT_TRUE(keys.tabTo(QStringLiteral("开始专注")));
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    pause(4000);
    ASSERT_TRUE(keys.tabTo(QStringLiteral("支付罚金 ¥10")));
    pause(1500);
    from = now();
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    pause(3000);
    expectHeard({QStringLiteral("支付罚金 · 解除严格模式"), QStringLiteral("罚金 ¥10"), QStringLiteral("解锁密码")});
    ASSERT_TRUE(display.type(QStringLiteral("right1234")));
    pause(1500);
    ASSERT_TRUE(keys.press(XDisplay::keyReturn));
    for (int attempt = 0; attempt < 10; ++attempt) {
        from = now();
        ASSERT_TRUE(eventually([&] {
            const QString name = keys.focusedName();
            return name == QStringLiteral("完成") || name == QStringLiteral("重试");
        })) << keys.focusedName().toStdString();
        pause(3000);
        if (keys.focusedName() == QStringLiteral("完成")) {
            expectHeard({QStringLiteral("完成"), QStringLiteral("支付成功 · 严格模式已解除")});
            break;
        }
        expectHeard(
            {QStringLiteral("重试"), QStringLiteral("支付失败"), QStringLiteral("支付未完成，请重试或更换支付方式。")});
        ASSERT_TRUE(keys.press(XDisplay::keySpace));
        ASSERT_TRUE(keys.tabTo(QStringLiteral("确认支付 ¥10")));
        ASSERT_TRUE(keys.press(XDisplay::keySpace));
    }
    from = now();
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    pause(3000);
    expectHeard({QStringLiteral("终止")});

    ASSERT_NO_FATAL_FAILURE(listenToTheWallsRefusals(listening, user, expected));

    EXPECT_EQ(app.terminate(), 0);
    orca.stop();
    expectSpoken(orca, expected);
    for (const QString& line : orca.spokenBetween(nextEditFrom, nextEditUntil))
        EXPECT_FALSE(line.contains(QStringLiteral("not selected"))) << line.toStdString();
    static const QRegularExpression chosenState(QStringLiteral("(?<!not )\\b(selected|checked|pressed)\\b"),
                                                QRegularExpression::CaseInsensitiveOption);
    for (const Chosen& c : chosen) {
        // Orca speaks the name and then the state, on the same line or the next: "25 分钟." then "selected
        // radio button"; "周六 check box not checked." then, after Space, "checked".
        const QStringList lines = orca.spokenBetween(c.from, c.until);
        const auto named =
            std::find_if(lines.begin(), lines.end(), [&](const QString& line) { return line.contains(c.name); });
        const bool said =
            std::any_of(named, lines.end(), [&](const QString& line) { return chosenState.match(line).hasMatch(); });
        EXPECT_TRUE(said) << "not heard chosen between "
                          << c.from.toString(QStringLiteral("HH:mm:ss.zzz")).toStdString() << " and "
                          << c.until.toString(QStringLiteral("HH:mm:ss.zzz")).toStdString() << ": "
                          << c.name.toStdString();
    }
    std::cout << "Typing \"q7\" into the unlock password spoke: "
              << orca.spokenBetween(typedFrom, typedUntil).join(QStringLiteral(" | ")).toStdString() << '\n';
}

// Disabled in the suite: scripts/listen-with-orca runs it. An unlock that asks for a phrase and a short wait,
// on the focus screen and on the wall: each is heard by its title, what it explains (the amount on the
// wall), the phrase to copy and the wait, and the wait's end is heard once it comes.
TEST_F(AppWindowTest, DISABLED_ListenedToWithOrcaThroughAPhraseAndAWait)
{
    if (QStandardPaths::findExecutable(QStringLiteral("orca")).isEmpty())
        GTEST_SKIP() << "Orca is not installed (apt-get install orca)";
    AppState start;
    start.focusConfig.protection = ProtectionLevel::Strict;
    start.settings.forcedFocus = true;
    start.settings.unlockPolicy = UnlockPolicy{{UnlockMechanism::Text, UnlockMechanism::Delay}, 8, 3}.normalized();
    start.blocklist.websites = {siteRule("w", "weibo.com")};
    ASSERT_NO_FATAL_FAILURE(writeBytes(user.stateFile(), StateFile::encode(start)));
    Listening listening(bus.address());
    ASSERT_NO_FATAL_FAILURE(startListening(listening, user, appEnvironment(), x.display()));
    KeyboardSession& keys = *listening.keys;
    Orca& orca = *listening.orca;
    const auto pause = [](int ms) { eventually([] { return false; }, ms); };
    const auto now = [] { return QTime::currentTime(); };
    std::vector<Expected> expected;
    QTime from;
    const auto expectHeard = [&](const QStringList& texts) {
        for (const QString& text : texts)
            expected.push_back({from, now(), text, true});
    };
    // The phrase, as the copy field is described by it.
    const auto phrase = [&] {
        const std::optional<Accessible> field = listening.atspi.focused();
        return field ? listening.atspi.description(*field) : QString();
    };

    ASSERT_TRUE(keys.tabTo(QStringLiteral("开始专注")));
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    pause(4000);
    ASSERT_TRUE(keys.tabTo(QStringLiteral("输入密码终止")));
    pause(1500);
    from = now();
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("按原样抄写上面的短语")));
    const QString onScreen = phrase();
    EXPECT_FALSE(onScreen.isEmpty());
    pause(3000);
    expectHeard({QStringLiteral("输入密码终止"), QStringLiteral("完成解锁要求后，立即终止本次严格模式会话。"), onScreen,
                 QStringLiteral("还需：抄写解锁短语 · 等待"), QStringLiteral("按原样抄写上面的短语")});
    from = now();
    pause(8000);
    expectHeard({QStringLiteral("等待已结束")});
    ASSERT_TRUE(keys.press(XDisplay::keyEscape));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("输入密码终止")));
    pause(2000);

    TestSocket socket(user.socketPath());
    ASSERT_TRUE(socket.connected());
    ASSERT_TRUE(socket.send(QJsonObject{{"type", "blocked"}, {"host", "weibo.com"}, {"url", "https://weibo.com/"}}));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("返回上一页")));
    pause(3000);
    ASSERT_TRUE(keys.tabTo(QStringLiteral("支付罚金解除")));
    pause(1500);
    from = now();
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("按原样抄写上面的短语")));
    const QString onTheWall = phrase();
    pause(3000);
    expectHeard({QStringLiteral("支付罚金 · 解除严格模式"), QStringLiteral("罚金 ¥10"), onTheWall,
                 QStringLiteral("还需：抄写解锁短语 · 等待"), QStringLiteral("按原样抄写上面的短语")});
    from = now();
    ASSERT_TRUE(keys.press(XDisplay::keyReturn, false, false)); // during the wait: it is told
    pause(2500);
    expectHeard({QStringLiteral("还需等待")});
    from = now();
    pause(8000);
    expectHeard({QStringLiteral("等待已结束")});

    EXPECT_EQ(listening.app->terminate(), 0);
    orca.stop();
    expectSpoken(orca, expected);
}

// Disabled in the suite: scripts/listen-with-orca runs it. A wait alone, on the focus screen and on the wall: on
// opening the title, what the unlock explains (the amount on the wall) and the wait are heard, each once;
// Return on the wait line tells the wait and its end is heard once, the focus still on the line. Then payments
// on the wall until one fails: the failure and what to do are heard once, the focus on 重试. At the window's
// smallest size (the first walk has the usual one).
TEST_F(AppWindowTest, DISABLED_ListenedToWithOrcaThroughAWaitAlone)
{
    if (QStandardPaths::findExecutable(QStringLiteral("orca")).isEmpty())
        GTEST_SKIP() << "Orca is not installed (apt-get install orca)";
    AppState start;
    start.focusConfig.protection = ProtectionLevel::Strict;
    start.settings.forcedFocus = true;
    start.settings.unlockPolicy = UnlockPolicy{{UnlockMechanism::Delay}, 10, 3}.normalized();
    start.blocklist.websites = {siteRule("w", "weibo.com")};
    ASSERT_NO_FATAL_FAILURE(writeBytes(user.stateFile(), StateFile::encode(start)));
    Listening listening(bus.address());
    ASSERT_NO_FATAL_FAILURE(startListening(listening, user, appEnvironment(), x.display()));
    KeyboardSession& keys = *listening.keys;
    Orca& orca = *listening.orca;
    const auto pause = [](int ms) { eventually([] { return false; }, ms); };
    const auto now = [] { return QTime::currentTime(); };
    const std::optional<unsigned> window = listening.display->window(listening.app->pid(), QStringLiteral("澄·境"));
    ASSERT_TRUE(window.has_value());
    listening.display->resize(*window, QSize(900, 620));
    pause(3000);
    std::vector<HeardTimes> expected;
    QTime from;
    const auto heard = [&](const QStringList& texts, int times = 1) {
        for (const QString& text : texts)
            expected.push_back({from, now(), text, times});
    };
    const auto onTheWaitLine = [&] {
        return eventually([&] { return keys.focusedName().startsWith(QStringLiteral("还需等待")); }, 5000);
    };
    const auto openTheWallsUnlock = [&] {
        TestSocket socket(user.socketPath());
        ASSERT_TRUE(socket.connected());
        ASSERT_TRUE(
            socket.send(QJsonObject{{"type", "blocked"}, {"host", "weibo.com"}, {"url", "https://weibo.com/"}}));
        ASSERT_TRUE(keys.focusBecomes(QStringLiteral("返回上一页")));
        pause(3000);
        ASSERT_TRUE(keys.tabTo(QStringLiteral("支付罚金解除")));
        pause(1500);
        from = now();
        ASSERT_TRUE(keys.press(XDisplay::keySpace));
        ASSERT_TRUE(onTheWaitLine()) << keys.focusedName().toStdString();
    };

    ASSERT_TRUE(keys.tabTo(QStringLiteral("开始专注")));
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    pause(4000);
    ASSERT_TRUE(keys.tabTo(QStringLiteral("输入密码终止")));
    pause(1500);
    from = now();
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    ASSERT_TRUE(onTheWaitLine()) << keys.focusedName().toStdString();
    pause(3000);
    heard({QStringLiteral("输入密码终止"), QStringLiteral("完成解锁要求后，立即终止本次严格模式会话。"),
           QStringLiteral("还需等待")});
    heard({QStringLiteral("还需：")}, 0); // the status line says the wait again
    from = now();
    ASSERT_TRUE(keys.press(XDisplay::keyReturn, false, false));
    pause(2500);
    heard({QStringLiteral("还需等待")});
    from = now();
    pause(6000);
    heard({QStringLiteral("等待已结束")});
    EXPECT_TRUE(keys.focusedName().startsWith(QStringLiteral("等待已结束")) ||
                keys.focusedName().startsWith(QStringLiteral("还需等待")))
        << "the focus left the wait line: " << keys.focusedName().toStdString();
    ASSERT_TRUE(keys.press(XDisplay::keyEscape));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("输入密码终止")));
    pause(2000);

    ASSERT_NO_FATAL_FAILURE(openTheWallsUnlock());
    pause(3500);
    heard({QStringLiteral("支付罚金 · 解除严格模式"),
           QStringLiteral("输入解锁密码并选择支付方式，支付成功后解除严格模式锁定。"), QStringLiteral("罚金 ¥10"),
           QStringLiteral("还需等待")});
    heard({QStringLiteral("还需：")}, 0);
    from = now();
    pause(8000);
    heard({QStringLiteral("等待已结束")});

    // Payments until one fails (three in ten do); each success ends with a new session and its wall.
    bool failed = false;
    std::vector<Expected> onRetry;
    for (int attempt = 0; attempt < 12 && !failed; ++attempt) {
        ASSERT_TRUE(keys.tabTo(QStringLiteral("确认支付 ¥10")));
        pause(1500);
        from = now();
        ASSERT_TRUE(keys.press(XDisplay::keySpace));
        // The outcome: 重试, or the screen again once the wall closed after a success.
        ASSERT_TRUE(eventually([&] {
            const QString name = keys.focusedName();
            return !name.isEmpty() && name != QStringLiteral("确认支付 ¥10") && name != QStringLiteral("支付处理中…") &&
                   name != QStringLiteral("支付成功");
        })) << keys.focusedName().toStdString();
        pause(3000);
        failed = keys.focusedName() == QStringLiteral("重试");
        if (failed) {
            heard({QStringLiteral("支付失败"), QStringLiteral("支付未完成，请重试或更换支付方式。")});
            onRetry.push_back({from, now(), QStringLiteral("重试 push button"), true});
            break;
        }
        ASSERT_TRUE(keys.tabTo(QStringLiteral("终止"))); // released: the stop question
        ASSERT_TRUE(keys.press(XDisplay::keySpace));
        ASSERT_TRUE(keys.tabTo(QStringLiteral("确认终止")));
        ASSERT_TRUE(keys.press(XDisplay::keySpace));
        pause(3000);
        ASSERT_TRUE(keys.tabTo(QStringLiteral("开始专注")));
        ASSERT_TRUE(keys.press(XDisplay::keySpace));
        pause(4000);
        ASSERT_NO_FATAL_FAILURE(openTheWallsUnlock());
        pause(11000);
    }
    if (!failed)
        std::cout << "No payment of twelve failed: the failure was not listened to." << std::endl;

    EXPECT_EQ(listening.app->terminate(), 0);
    orca.stop();
    expectSpoken(orca, onRetry);
    expectHeardTimes(orca, expected);
}

// Disabled in the suite: scripts/listen-with-orca runs it. A list of 100,000 rules walked as a blind user walks
// it: End, PageUp, Home and PageDown are heard by the rule the focus lands on, and so is the control a dialog
// gives the focus back to.
TEST_F(AppWindowTest, DISABLED_ListenedToWithOrcaInALongList)
{
    if (QStandardPaths::findExecutable(QStringLiteral("orca")).isEmpty())
        GTEST_SKIP() << "Orca is not installed (apt-get install orca)";
    constexpr int rules = 100000;
    const auto site = [](int rule) { return QStringLiteral("site%1.example").arg(rule, 6, 10, QChar(u'0')); };
    AppState start;
    start.focusConfig.protection = ProtectionLevel::None;
    for (int i = 0; i < rules; ++i)
        start.blocklist.websites.push_back({QStringLiteral("w%1").arg(i), site(i), RuleType::Domain, {}, true, 0, {}});
    ASSERT_NO_FATAL_FAILURE(writeBytes(user.stateFile(), StateFile::Encoder().fileBytes(start).value_or(QByteArray())));
    Listening listening(bus.address());
    ASSERT_NO_FATAL_FAILURE(startListening(listening, user, appEnvironment(), x.display()));
    XDisplay& display = *listening.display;
    KeyboardSession& keys = *listening.keys;
    App& app = *listening.app;
    Orca& orca = *listening.orca;
    const auto pause = [](int ms) { eventually([] { return false; }, ms); };
    const auto now = [] { return QTime::currentTime(); };
    std::vector<Expected> expected;
    QTime from;
    // The focus on `name` after the key, and the name heard.
    const auto heardAfter = [&](unsigned keysym, const QString& name, bool shift = false) {
        from = now();
        ASSERT_TRUE(keys.press(keysym, shift));
        ASSERT_TRUE(keys.focusBecomes(name));
        pause(2500);
        expected.push_back({from, now(), name, true});
    };

    ASSERT_TRUE(display.controlKey('2'));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("一键添加")));
    pause(4000);
    ASSERT_TRUE(keys.tabTo(QStringLiteral("删除 ") + site(1)));
    pause(1500);
    ASSERT_NO_FATAL_FAILURE(heardAfter(XDisplay::keyEnd, QStringLiteral("删除 ") + site(rules - 1)));
    from = now();
    ASSERT_TRUE(keys.press(XDisplay::keyPageUp));
    const QRegularExpression deleteOf(QStringLiteral("^删除 site(\\d{6})\\.example$"));
    const QRegularExpressionMatch up = deleteOf.match(keys.focusedName());
    ASSERT_TRUE(up.hasMatch()) << keys.focusedName().toStdString();
    const int page = rules - 1 - up.captured(1).toInt();
    EXPECT_GT(page, 5);
    pause(2500);
    expected.push_back({from, now(), QStringLiteral("删除 ") + site(rules - 1 - page), true});
    ASSERT_NO_FATAL_FAILURE(heardAfter(XDisplay::keyHome, QStringLiteral("删除 ") + site(0)));
    ASSERT_NO_FATAL_FAILURE(heardAfter(XDisplay::keyPageDown, QStringLiteral("删除 ") + site(page)));

    // The exceptions dialog of that rule, heard by its title, and Escape heard back on the rule's 例外.
    ASSERT_TRUE(keys.press(XDisplay::keyTab, true));
    ASSERT_NO_FATAL_FAILURE(heardAfter(XDisplay::keyTab, QStringLiteral("例外 ") + site(page), true));
    from = now();
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    pause(2500);
    expected.push_back({from, now(), QStringLiteral("例外管理 · ") + site(page), true});
    ASSERT_NO_FATAL_FAILURE(heardAfter(XDisplay::keyEscape, QStringLiteral("例外 ") + site(page)));

    EXPECT_EQ(app.terminate(), 0);
    orca.stop();
    expectSpoken(orca, expected);
}

// Walked by scripts/listen-with-orca, at a window size: what is heard beside the unlocks. A deleted length's
// successor; a schedule row's range, protection and days, with its controls; strict mode's new state, and the
// note where its password is kept; the blocklist's unlock, its refusal told without the window and the dialog
// again and the focus it leaves on 网页; the add drawer's field hint as the drawer opens.
namespace {

void listenBesideTheUnlocks(const UserFolders& user, const QString& busAddress, const QProcessEnvironment& environment,
                            const QString& xDisplay, QSize size)
{
    AppState start;
    start.settings.lockBlacklist = true;
    start.blocklist.websites = {siteRule("w", "weibo.com")};
    // On a weekend day other than today: it starts no session.
    const int weekend = todayIndex() == 6 ? 0 : 6;
    start.focusSchedules.push_back({QStringLiteral("s1"),
                                    {weekend},
                                    900,
                                    1020,
                                    QStringLiteral("下午深度工作"),
                                    ProtectionLevel::Regret,
                                    true,
                                    std::nullopt});
    ASSERT_NO_FATAL_FAILURE(writeBytes(user.stateFile(), StateFile::encode(start)));
    Listening listening(busAddress);
    ASSERT_NO_FATAL_FAILURE(startListening(listening, user, environment, xDisplay));
    XDisplay& display = *listening.display;
    KeyboardSession& keys = *listening.keys;
    Orca& orca = *listening.orca;
    const auto pause = [](int ms) { eventually([] { return false; }, ms); };
    const auto now = [] { return QTime::currentTime(); };
    std::vector<Expected> expected;
    QTime from;
    const auto expectHeard = [&](const QStringList& texts) {
        for (const QString& text : texts)
            expected.push_back({from, now(), text, true});
    };
    const std::optional<unsigned> window = display.window(listening.app->pid(), QStringLiteral("澄·境"));
    ASSERT_TRUE(window);
    display.resize(*window, size);
    ASSERT_TRUE(eventually([&] { return display.size(*window) == size; }));
    pause(2000);

    // Return on a length's 删除: the focus lands on the next length's 删除, heard, so a second Return never
    // deletes unheard.
    ASSERT_TRUE(keys.tabTo(QStringLiteral("删除 5 分钟")));
    pause(1500);
    from = now();
    ASSERT_TRUE(keys.press(XDisplay::keyReturn));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("删除 10 分钟")));
    pause(3000);
    expectHeard({QStringLiteral("删除 10 分钟"), QStringLiteral("已删除 5 分钟")});

    // A schedule row's edit button and switch are told with what the row shows beside its name.
    ASSERT_TRUE(keys.tabTo(QStringLiteral("番茄")));
    ASSERT_TRUE(keys.press(XDisplay::keyLeft)); // wraps to 定时
    pause(3000);
    const QString row = QStringLiteral("15:00 – 17:00 · 2.0 小时 · 反悔 · ") +
                        (weekend == 6 ? QStringLiteral("周六") : QStringLiteral("周日"));
    from = now();
    ASSERT_TRUE(keys.tabTo(QStringLiteral("编辑 下午深度工作")));
    pause(2500);
    expectHeard({row});
    from = now();
    ASSERT_TRUE(keys.press(XDisplay::keyTab));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("下午深度工作")));
    pause(2500);
    expectHeard({row});

    // A password typed (the blocklist's lock takes hold with it), which the keyring of the test's buses does
    // not seal: the prompt it opens to make a keyring, which takes the keyboard, is cancelled as a user would.
    // Strict mode turned on then: its new state is heard, then where the password is kept.
    ASSERT_TRUE(keys.tabTo(QStringLiteral("专注")));
    ASSERT_TRUE(keys.press(XDisplay::keyUp)); // wraps to 设置
    pause(6000);
    ASSERT_TRUE(keys.tabTo(QStringLiteral("解锁密码")));
    pause(1500);
    ASSERT_TRUE(display.type(QStringLiteral("right1234")));
    const QString credentials = QFileInfo(user.stateFile()).dir().filePath(QStringLiteral("credentials.json"));
    const auto kept = [&] {
        return QJsonDocument::fromJson(readBytes(credentials)).object().value(QStringLiteral("encrypted")) ==
               QJsonValue(false);
    };
    ASSERT_TRUE(eventually([&] { return kept() || keys.focusedName() != QStringLiteral("解锁密码"); }, 30000));
    if (!kept()) {
        pause(2000);
        ASSERT_TRUE(display.key(XDisplay::keyEscape)); // to the prompt
        ASSERT_TRUE(eventually(kept, 30000)) << "the password was not kept unsealed";
    }
    // Once the prompt has gone, the window gets the keyboard back, as a window manager gives it back.
    ASSERT_TRUE(eventually(
        [&] {
            display.focus(*window);
            return eventually([&] { return keys.focusedName() == QStringLiteral("解锁密码"); }, 1000);
        },
        30000))
        << "the window never got the keyboard back";
    pause(2000);
    ASSERT_TRUE(keys.tabTo(QStringLiteral("开启严格模式")));
    pause(2500);
    from = now();
    ASSERT_TRUE(keys.press(XDisplay::keySpace, false, false));
    pause(4000);
    expectHeard({QStringLiteral("系统钥匙环未能加密解锁密码")});
    const QTime strictFrom = from;
    const QTime strictUntil = now();

    // The blocklist's unlock: a wrong password told as it is, the right one heard by where the focus lands.
    ASSERT_TRUE(display.controlKey('2'));
    pause(5000);
    ASSERT_TRUE(keys.tabTo(QStringLiteral("解锁编辑")));
    pause(1500);
    from = now();
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("解锁密码")));
    pause(3000);
    expectHeard({QStringLiteral("解锁黑名单"),
                 QStringLiteral("黑名单已锁定。输入解锁密码后才能增删或关闭规则，本次运行期间有效。")});
    ASSERT_TRUE(display.type(QStringLiteral("wrong")));
    pause(1500);
    from = now();
    ASSERT_TRUE(keys.press(XDisplay::keyReturn, false, false));
    pause(3000);
    expectHeard({QStringLiteral("解锁密码错误")});
    const QTime refusedFrom = from;
    const QTime refusedUntil = now();
    ASSERT_TRUE(display.type(QStringLiteral("right1234")));
    pause(1500);
    from = now();
    ASSERT_TRUE(keys.press(XDisplay::keyReturn));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("网页")));
    pause(3000);
    expectHeard({QStringLiteral("网页")});

    // The add drawer, opened with the focus in its pattern field: the field's hint is heard with it.
    ASSERT_TRUE(keys.tabTo(QStringLiteral("添加")));
    pause(1500);
    from = now();
    ASSERT_TRUE(keys.press(XDisplay::keySpace));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("网址 / 域名 / 关键字")));
    pause(3000);
    expectHeard({QStringLiteral("添加黑名单规则"),
                 QStringLiteral("自动识别：含 * 按通配、含域名结构按域名、其余按关键字匹配。")});
    // Orca writes its log as it exits, without what it was still saying: it is given the time to finish.
    ASSERT_TRUE(keys.press(XDisplay::keyEscape));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("添加")));
    pause(4000);

    EXPECT_EQ(listening.app->terminate(), 0);
    orca.stop();
    expectSpoken(orca, expected);
    static const QRegularExpression chosenState(QStringLiteral("(?<!not )\\b(checked|pressed)\\b"),
                                                QRegularExpression::CaseInsensitiveOption);
    const QStringList strict = orca.spokenBetween(strictFrom, strictUntil);
    EXPECT_TRUE(std::any_of(strict.begin(), strict.end(),
                            [](const QString& line) { return chosenState.match(line).hasMatch(); }))
        << "strict mode was not heard turned on: " << strict.join(QStringLiteral(" | ")).toStdString();
    for (const QString& line : orca.spokenBetween(refusedFrom, refusedUntil)) {
        EXPECT_FALSE(line.contains(QStringLiteral("澄·境")) || line.contains(QStringLiteral("解锁黑名单")))
            << "the refusal brought the window or the dialog again: " << line.toStdString();
    }
}

} // namespace

TEST_F(AppWindowTest, DISABLED_ListenedToWithOrcaBesideTheUnlocksAt900x620)
{
    if (QStandardPaths::findExecutable(QStringLiteral("orca")).isEmpty())
        GTEST_SKIP() << "Orca is not installed (apt-get install orca)";
    listenBesideTheUnlocks(user, bus.address(), appEnvironment(), x.display(), QSize(900, 620));
}

TEST_F(AppWindowTest, DISABLED_ListenedToWithOrcaBesideTheUnlocksAt1180x780)
{
    if (QStandardPaths::findExecutable(QStringLiteral("orca")).isEmpty())
        GTEST_SKIP() << "Orca is not installed (apt-get install orca)";
    listenBesideTheUnlocks(user, bus.address(), appEnvironment(), x.display(), QSize(1180, 780));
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

// What a screen reader hears of chips: the chosen length is a selected radio button, the arrows move the
// choice and the new one is heard as checked; an unlock method is a check box that Space checks.
TEST_F(AppWindowTest, AScreenReaderHearsWhichChipIsChosenAndTheChange)
{
    KeyboardWindow window(user, AppState{}, appEnvironment(), x.display(), bus.address());
    const std::string failure = window.start();
    ASSERT_TRUE(failure.empty()) << failure;
    AtspiClient& atspi = window.atspi();
    KeyboardSession& keys = window.keys;
    const auto heardChecked = [&](std::size_t from, const Accessible& node, bool checked) {
        return eventually([&] {
            const std::vector<CheckedChange> changes = atspi.checkedChanges();
            for (std::size_t i = from; i < changes.size(); ++i) {
                if (changes[i].object == node && changes[i].checked == checked)
                    return true;
            }
            return false;
        });
    };

    ASSERT_TRUE(keys.tabTo(QStringLiteral("25 分钟")));
    const Accessible chosen = *atspi.focused();
    EXPECT_EQ(atspi.roleName(chosen), QStringLiteral("radio button"));
    EXPECT_TRUE(atspi.hasState(chosen, AtspiClient::stateChecked));
    std::size_t from = atspi.checkedChanges().size();
    ASSERT_TRUE(keys.press(XDisplay::keyRight));
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("45 分钟")));
    const Accessible next = *atspi.focused();
    EXPECT_TRUE(heardChecked(from, next, true)) << "the new choice was not heard";
    EXPECT_TRUE(atspi.hasState(next, AtspiClient::stateChecked));
    EXPECT_FALSE(atspi.hasState(chosen, AtspiClient::stateChecked));

    ASSERT_TRUE(keys.tabTo(QStringLiteral("专注")));
    ASSERT_TRUE(keys.press(XDisplay::keyUp)); // wraps to 设置
    ASSERT_TRUE(keys.focusBecomes(QStringLiteral("设置")));
    EXPECT_EQ(atspi.roleName(*atspi.focused()), QStringLiteral("radio button"));
    EXPECT_TRUE(atspi.hasState(*atspi.focused(), AtspiClient::stateChecked));
    ASSERT_TRUE(keys.tabTo(QStringLiteral("抄写短语")));
    const Accessible method = *atspi.focused();
    EXPECT_EQ(atspi.roleName(method), QStringLiteral("check box"));
    EXPECT_FALSE(atspi.hasState(method, AtspiClient::stateChecked));
    from = atspi.checkedChanges().size();
    ASSERT_TRUE(keys.press(XDisplay::keySpace, false, false));
    EXPECT_TRUE(heardChecked(from, method, true)) << "Space on the check box was not heard";
    EXPECT_TRUE(eventually([&] { return atspi.hasState(method, AtspiClient::stateChecked); }));
    EXPECT_EQ(window.app().terminate(), 0);
}
