#include "settings_view_fixture.h"
#include "stats/stats_log.h"
#include "transfer/transfer.h"
#include "ui/kit/badge_label.h"
#include "ui/kit/reading_order.h"
#include "ui/kit/text_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/toggle_switch.h"
#include "ui/settings/about_tab.h"
#include "ui/settings/helper_section.h"

#include <QAccessible>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace tolvane;

namespace {

class AboutSectionsTest : public test::SettingsViewTest {
protected:
    SettingsView& openAbout(StateStore& store)
    {
        SettingsView& screen = open(store);
        // Switching to the tab sends the helper a status request, so on return one is pending and
        // the install button is still disabled.
        screen.setTab(SettingsTab::About);
        return screen;
    }
    QWidget* in(const QString& parent, const QString& name) const
    {
        // Searches beneath a named parent, because a name such as extensionInstall is meant for
        // one browser's row. A missing widget is reported with both names.
        QWidget* widget = find(parent)->findChild<QWidget*>(name);
        EXPECT_TRUE(widget) << parent.toStdString() << "/" << name.toStdString();
        return widget;
    }
    QString badge(const QString& parent) const
    {
        // An empty text stands for a row without a badge. tone() below needs a badge to be there,
        // so the tests ask for the text first.
        auto* label = find(parent)->findChild<BadgeLabel*>();
        return label ? label->text() : QString();
    }
    BadgeTone tone(const QString& parent) const { return find(parent)->findChild<BadgeLabel*>()->tone(); }
    QStringList buttons(const QString& parent) const
    {
        QStringList titles;
        // Takes the buttons a user can see, in the order of the widget tree; a hidden one is left
        // out of the list.
        for (TextButton* button : find(parent)->findChildren<TextButton*>())
            if (button->isVisible())
                titles.append(button->title());
        return titles;
    }
};

TEST_F(AboutSectionsTest, HelperRowForEachStatus)
{
    struct Case {
        const char* name;
        std::optional<HelperStatus> status;
        QString badge;
        BadgeTone tone;
        QStringList buttons;
    };
    // In the helperStatus calls the first flag separates installed from absent, a cleared second
    // flag gives 未运行 (not running), and a set third flag gives 需修复 (needs repair). The third
    // outranks a running helper and also turns the button 安装 (install) into 修复 (repair).
    const std::vector<Case> cases{
        {"not read", std::nullopt, "未安装", BadgeTone::Neutral, {"安装"}},
        {"absent", test::helperStatus(false, false, false), "未安装", BadgeTone::Neutral, {"安装"}},
        {"sound", test::helperStatus(true, true, false), "已安装", BadgeTone::Success, {"移除", "安装"}},
        {"silent", test::helperStatus(true, false, false), "未运行", BadgeTone::Attention, {"移除", "安装"}},
        {"stale", test::helperStatus(true, true, true), "需修复", BadgeTone::Attention, {"移除", "修复"}},
    };
    for (const Case& c : cases) {
        auto store = makeStore();
        openAbout(*store);
        ASSERT_EQ(helper->statuses.size(), 1u) << c.name; // read when the tab appears
        // Until the first answer arrives the button is shown but cannot be used.
        EXPECT_FALSE(in(QStringLiteral("helperSection"), QStringLiteral("helperInstall"))->isEnabled()) << c.name;
        // The "not read" case drops the request unanswered, so the row has to stay at 未安装 (not
        // installed).
        if (c.status)
            helper->answerStatus(*c.status);
        else
            helper->statuses.clear();
        EXPECT_EQ(badge(QStringLiteral("helperRow")), c.badge) << c.name;
        EXPECT_EQ(tone(QStringLiteral("helperRow")), c.tone) << c.name;
        EXPECT_EQ(buttons(QStringLiteral("helperRow")), c.buttons) << c.name;
        if (c.status) {
            EXPECT_TRUE(in(QStringLiteral("helperSection"), QStringLiteral("helperInstall"))->isEnabled()) << c.name;
        }
        // Empties the queue, since the next case expects to find exactly one request.
        helper->statuses.clear();
    }
}

TEST_F(AboutSectionsTest, HelperButtonsWaitForTheInstaller)
{
    auto store = makeStore();
    openAbout(*store);
    helper->answerStatus(test::helperStatus(false, false, false));
    QWidget* install = in(QStringLiteral("helperSection"), QStringLiteral("helperInstall"));
    // Named by what it installs, apart from the browsers' 安装 below it.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(install)->text(QAccessible::Name), QStringLiteral("安装 特权助手"));
    test::click(install);
    ASSERT_EQ(helper->installs.size(), 1u);
    EXPECT_FALSE(install->isEnabled());
    // A second click while the first install is pending must not start another one.
    test::click(install);
    EXPECT_EQ(helper->installs.size(), 1u);

    // The answer carries the new status: the badge changes without another answerStatus, unlike
    // the removal below, after which the button waits for a fresh read.
    helper->answerInstall(test::helperStatus(true, true, false));
    EXPECT_TRUE(install->isEnabled());
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("已安装特权助手 · 之后的专注不再询问密码")));
    EXPECT_EQ(badge(QStringLiteral("helperRow")), QStringLiteral("已安装"));

    test::click(in(QStringLiteral("helperSection"), QStringLiteral("helperRemove")));
    ASSERT_EQ(helper->uninstalls.size(), 1u);
    helper->answerUninstall(test::helperStatus(false, false, false));
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("已移除特权助手 · 专注将重新询问密码")));
    EXPECT_FALSE(install->isEnabled()); // the status is read again first
    helper->answerStatus(test::helperStatus(false, false, false));
    EXPECT_EQ(buttons(QStringLiteral("helperRow")), QStringList{"安装"});
}

TEST_F(AboutSectionsTest, WithoutAHelperInstaller)
{
    auto store = makeStore();
    SettingsSeams custom = seams();
    // A null installer stands for a build without the helper. There is no status to wait for, so
    // the button can be used at once and answers with a toast saying that this build does not
    // include the helper.
    custom.helper = nullptr;
    open(*store, custom).setTab(SettingsTab::About);
    EXPECT_EQ(badge(QStringLiteral("helperRow")), QStringLiteral("未安装"));
    test::click(in(QStringLiteral("helperSection"), QStringLiteral("helperInstall")));
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("当前构建未包含特权助手。")));
}

TEST_F(AboutSectionsTest, ExtensionRowsForEachManifestState)
{
    auto store = makeStore();
    openAbout(*store);
    EXPECT_EQ(badge(QStringLiteral("extension-chrome")), QStringLiteral("未安装"));
    EXPECT_EQ(tone(QStringLiteral("extension-chrome")), BadgeTone::Neutral);
    EXPECT_EQ(buttons(QStringLiteral("extension-firefox")), QStringList{"安装"});

    test::click(in(QStringLiteral("extension-firefox"), QStringLiteral("extensionInstall")));
    // Unlike the helper, the extension is installed within the click: toast, badge and buttons are
    // already up to date when it returns.
    EXPECT_EQ(store->toast(),
              std::optional<QString>(QStringLiteral("已安装 · 扩展 ID ") + ExtensionInstaller::Companion::firefoxId()));
    EXPECT_EQ(badge(QStringLiteral("extension-firefox")), QStringLiteral("已安装"));
    EXPECT_EQ(tone(QStringLiteral("extension-firefox")), BadgeTone::Success);
    EXPECT_EQ(buttons(QStringLiteral("extension-firefox")), (QStringList{"移除", "安装"}));

    // The native host went away: shown at the next appearance of the tab.
    QFile::remove(hostPath);
    view->setTab(SettingsTab::General);
    view->setTab(SettingsTab::About);
    EXPECT_EQ(badge(QStringLiteral("extension-firefox")), QStringLiteral("需修复"));
    EXPECT_EQ(tone(QStringLiteral("extension-firefox")), BadgeTone::Attention);
    EXPECT_EQ(buttons(QStringLiteral("extension-firefox")), (QStringList{"移除", "修复"}));

    // The host is still gone, yet the row now says 未安装 (not installed) and no longer 需修复 (needs
    // repair): without a manifest there is nothing to repair.
    test::click(in(QStringLiteral("extension-firefox"), QStringLiteral("extensionRemove")));
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("已移除 Firefox 的本机消息清单")));
    EXPECT_EQ(badge(QStringLiteral("extension-firefox")), QStringLiteral("未安装"));
}

TEST_F(AboutSectionsTest, RevealTheShippedFolder)
{
    auto store = makeStore();
    openAbout(*store);
    QWidget* reveal = in(QStringLiteral("extensionSection"), QStringLiteral("revealExtensionFolder"));
    test::click(reveal);
    // With no folder packaged, the toast explains where the extensions belong. The folder is
    // looked for at the click, so creating it below is enough and the tab need not be opened
    // again.
    EXPECT_EQ(store->toast(),
              std::optional<QString>(QStringLiteral("当前构建未打包浏览器扩展：扩展不随本程序提供，安装后可放入 "
                                                    "share/tolvane/BrowserExtension 下对应浏览器的文件夹。")));
    QDir().mkpath(home.file("resources/BrowserExtension/firefox"));
    test::click(reveal);
    // The single entry also shows that the first click opened no folder.
    EXPECT_EQ(fileManager->shown, std::vector<QString>{home.file("resources/BrowserExtension/firefox")});
}

TEST_F(AboutSectionsTest, ExportSwitchesAndButtons)
{
    auto store = makeStore();
    openAbout(*store);
    QWidget* exportButton = in(QStringLiteral("dataSection"), QStringLiteral("exportButton"));
    // The five switches start on, so one click each turns them off; with nothing chosen the button
    // is disabled and no file is asked for.
    for (const char* name :
         {"export-settings", "export-focusConfig", "export-blocklist", "export-schedules", "export-stats"})
        test::click(find(QString::fromLatin1(name)));
    EXPECT_FALSE(exportButton->isEnabled());
    test::click(exportButton);
    EXPECT_TRUE(files->asked.empty());

    // Switched on in another order, the file still lists them in canonical order.
    test::click(find(QStringLiteral("export-stats")));
    test::click(find(QStringLiteral("export-settings")));
    const QString path = home.file("export.tolvane");
    files->answers = {path};
    test::click(exportButton);
    ASSERT_EQ(files->asked.size(), 1u);
    // The name carries a date and time, so this fixed expectation holds only while the clock is
    // pinned.
    EXPECT_EQ(files->asked[0].suggestedName, QStringLiteral("澄境-20260504-0708.tolvane"));
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("已导出 2 个部分")));
    const QJsonObject json = QJsonDocument::fromJson(test::readBytes(path)).object();
    EXPECT_EQ(json.value("sections").toArray(), (QJsonArray{"settings", "stats"}));

    // Import applies everything the file carries, whatever the switches show.
    files->answers = {path};
    test::click(in(QStringLiteral("dataSection"), QStringLiteral("importButton")));
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("已导入：偏好设置")));
}

// Each export switch is named by its section and described by the explanation beside it, as a settings row's
// switch is; the explanation is not read again as a loose line.
TEST_F(AboutSectionsTest, ExportSwitchesAreDescribedByTheirExplanations)
{
    auto store = makeStore();
    openAbout(*store);
    const struct {
        const char* name;
        const char* label;
        const char* detail;
    } rows[] = {{"settings", "偏好设置", "外观、通知、严格模式与拦截页文案"},
                {"focusConfig", "专注配置", "番茄 / 单次时长与主题标签"},
                {"blocklist", "黑名单", "网页与应用规则、分组、例外"},
                {"schedules", "定时规则", "定时专注规则"},
                {"stats", "统计数据", "拦截与专注记录，导入时合并而非覆盖"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QAccessibleInterface* toggle =
            QAccessible::queryAccessibleInterface(find(QStringLiteral("export-") + QLatin1String(row.name)));
        ASSERT_NE(toggle, nullptr);
        EXPECT_EQ(toggle->text(QAccessible::Name), QString::fromUtf8(row.label));
        EXPECT_EQ(toggle->text(QAccessible::Description), QString::fromUtf8(row.detail));
        // A line is loose when a label shows the explanation without being marked as told with its
        // control; a screen reader would then read the same text twice.
        bool loose = false;
        for (TextLabel* line : find(QStringLiteral("section-") + QLatin1String(row.name))->findChildren<TextLabel*>())
            loose = loose || (line->text() == QString::fromUtf8(row.detail) && !line->isToldWithControl());
        EXPECT_FALSE(loose);
    }
}

TEST_F(AboutSectionsTest, ImportThroughTheButtonKeepsTheLockedBlocklistUntilItIsUnlocked)
{
    setPassword(QStringLiteral("secret"));
    AppState locked = AppState::seeded();
    locked.settings.lockBlacklist = true;
    auto store = makeStore(locked);
    openAbout(*store);
    ASSERT_TRUE(store->blacklistLocked());
    // A file that empties the blocklist and switches its lock off.
    AppState open = locked;
    open.blocklist = Blocklist();
    open.settings.lockBlacklist = false;
    const QString path = home.file("open.tolvane");
    ASSERT_NO_FATAL_FAILURE(
        test::writeBytes(path, Transfer::encode(Transfer::make(open, nullptr, TransferSections::all())).value()));
    QWidget* importButton = in(QStringLiteral("dataSection"), QStringLiteral("importButton"));

    files->answers = {path};
    // The refusal covers the whole file: neither the blocklist nor the lock setting may change, or
    // an import would undo the lock without the password.
    test::click(importButton);
    EXPECT_EQ(store->toast(),
              std::optional<QString>(QStringLiteral("导入失败：黑名单已锁定，请先在黑名单页输入解锁密码。")));
    EXPECT_EQ(store->state().blocklist, locked.blocklist);
    EXPECT_TRUE(store->state().settings.lockBlacklist);

    std::optional<BlacklistUnlockResult> answer;
    // The result comes through a callback, so it is waited for. Its value is not looked at; the
    // import that follows shows that the unlock worked.
    store->unlockBlacklist(QStringLiteral("secret"), [&](BlacklistUnlockResult r) { answer = r; });
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
    files->answers = {path};
    test::click(importButton);
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("已导入：偏好设置、专注配置、黑名单、定时规则")));
    EXPECT_TRUE(store->state().blocklist.websites.empty());
    EXPECT_FALSE(store->state().settings.lockBlacklist);
}

TEST_F(AboutSectionsTest, ImportToastCountsTheRulesLeftOut)
{
    auto store = makeStore();
    openAbout(*store);
    AppState source;
    // Two of the four rules cannot be read and are counted in the toast; the other two are
    // imported. The first is reduced on the way: its scheme and path go, and the bare host is
    // left.
    for (const char* pattern : {"http://x.com/path", "exa mple.com", "a..b", "游戏"}) {
        WebsiteRule rule;
        // The pattern doubles as the id, which keeps the ids distinct.
        rule.id = QString::fromUtf8(pattern);
        rule.pattern = QString::fromUtf8(pattern);
        source.blocklist.websites.push_back(rule);
    }
    const QString path = home.file("rules.tolvane");
    ASSERT_NO_FATAL_FAILURE(test::writeBytes(
        path, Transfer::encode(Transfer::make(source, nullptr, {TransferSection::Blocklist})).value()));
    files->answers = {path};
    test::click(in(QStringLiteral("dataSection"), QStringLiteral("importButton")));
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("已导入：黑名单 · 2 条规则无法识别，未导入")));
    ASSERT_EQ(store->state().blocklist.websites.size(), 2u);
    EXPECT_EQ(store->state().blocklist.websites[0].pattern, QStringLiteral("x.com"));
}

// During a session the import is refused. The button had been disabled and so left the Tab order, and the
// reason below it was a loose line that no screen reader spoke: it stays a Tab stop that tells why.
TEST_F(AboutSectionsTest, DuringASessionTheImportButtonTellsWhyItRefuses)
{
    auto store = makeStore();
    SettingsView& screen = openAbout(*store);
    QWidget* importButton = in(QStringLiteral("dataSection"), QStringLiteral("importButton"));
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(importButton);
    QAccessibleInterface* notice = QAccessible::queryAccessibleInterface(find(QStringLiteral("importNotice")));
    EXPECT_EQ(button->text(QAccessible::Description), QString());
    EXPECT_FALSE(find(QStringLiteral("importNotice"))->isVisible());

    store->startFocus(600, FocusMode::Oneoff, QStringLiteral("学习"), ProtectionLevel::Regret);
    EXPECT_TRUE(importButton->isEnabled());
    EXPECT_TRUE(ReadingOrder::tabStops(&screen).contains(importButton));
    EXPECT_EQ(button->text(QAccessible::Description), QStringLiteral("专注进行中，无法导入配置"));
    EXPECT_FALSE(button->state().disabled);
    // Shown to the eye, and told only with the button.
    EXPECT_TRUE(find(QStringLiteral("importNotice"))->isVisible());
    EXPECT_EQ(find<TextLabel>(QStringLiteral("importNotice"))->sourceText(),
              QStringLiteral("专注进行中，无法导入配置"));
    EXPECT_TRUE(notice->state().invisible);
    // Goes the way of a keyboard user: focus by Tab, then Space. The refusal has to come as a
    // toast before any file is asked for.
    importButton->setFocus(Qt::TabFocusReason);
    QTest::keyClick(importButton, Qt::Key_Space);
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("专注进行中，无法导入配置")));
    EXPECT_TRUE(files->asked.empty()) << "a file was asked for";

    // Ending the session must clear the reason in both places, the spoken description and the
    // visible notice.
    store->terminateFocus();
    EXPECT_EQ(button->text(QAccessible::Description), QString());
    EXPECT_FALSE(find(QStringLiteral("importNotice"))->isVisible());
}

TEST_F(AboutSectionsTest, ViewStateLastsWhileTheScreenIsShown)
{
    setPassword(QStringLiteral("secret"));
    auto store = makeStore();
    SettingsView& screen = openAbout(*store);
    helper->answerStatus(test::helperStatus(true, true, false));
    test::click(find(QStringLiteral("export-blocklist")));
    // Leaving the tab and returning keeps the switch that was turned off and the last helper
    // status: the badge still reads 已安装 (installed) while the new request is unanswered.
    screen.setTab(SettingsTab::Rules);
    screen.setTab(SettingsTab::About);
    EXPECT_FALSE(find<ToggleSwitch>(QStringLiteral("export-blocklist"))->isOn());
    EXPECT_EQ(badge(QStringLiteral("helperRow")), QStringLiteral("已安装"));
    EXPECT_EQ(helper->statuses.size(), 1u); // read again on appearing
    // Emptied so that the check after the fresh start can tell whether a new request was sent.
    helper->statuses.clear();

    // After the window switched away and back, the screen starts afresh.
    screen.startAfresh();
    screen.hide();
    screen.show();
    test::settle(window.get());
    // The screen comes back on General, so no status is requested until About is chosen again. By
    // then the old answer is forgotten, and the row says 未安装 (not installed) until a new one
    // arrives.
    EXPECT_EQ(screen.tab(), SettingsTab::General);
    EXPECT_TRUE(find<ToggleSwitch>(QStringLiteral("export-blocklist"))->isOn());
    EXPECT_TRUE(helper->statuses.empty());
    screen.setTab(SettingsTab::About);
    EXPECT_EQ(badge(QStringLiteral("helperRow")), QStringLiteral("未安装"));
}

} // namespace
