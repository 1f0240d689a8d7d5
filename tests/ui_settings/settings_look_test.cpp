/*
 * Renders the settings screen and checks the pictures: no text is cut off, the expected texts are
 * there, and the colours at chosen points match the palette in use. A test sets up a state, opens
 * the window, brings the wanted tab or dialog forward and then grabs it. The first test goes
 * through the tabs in both themes; the second follows one window through a locked session, its
 * release, helper states and the privacy dialog, so there each step builds on the one before.
 */
#include "settings_view_fixture.h"
#include "ui/kit/badge_label.h"
#include "ui/kit/text_button.h"
#include "ui/settings/about_tab.h"
#include "ui_support/look_checks.h"

using namespace tolvane;

namespace {

class SettingsLookTest : public test::SettingsViewTest {
protected:
    // The whole scrolled page, so every row is in the picture.
    QImage grabPage()
    {
        // Pending layout has to finish first, because the card's lower edge is read next and
        // decides how much is kept.
        test::settle(window.get());
        const int content = find(QStringLiteral("settingsCard"))->geometry().bottom();
        // The height is capped at the window's, since copying past the edge of an image would add
        // blank pixels. Up to 60 pixels below the card are kept.
        return test::grabSettled(window.get()).copy(0, 0, window->width(), std::min(window->height(), content + 60));
    }

    // Grabs the page (kept with TOLVANE_TEST_GRABS) and checks what it must show: nothing cut, the texts,
    // the page's background and the card's surface.
    QImage look(const QString& name, const QStringList& texts)
    {
        const QImage image = grabPage();
        test::keepGrab(image, name);
        // Failures are added without stopping, so one run lists every widget that is cut off.
        for (const QString& clipped : test::clippedWidgets(window.get()))
            ADD_FAILURE() << name.toStdString() << ": " << clipped.toStdString();
        for (const QString& text : texts)
            EXPECT_TRUE(test::showsText(window.get(), text)) << name.toStdString() << ": " << text.toStdString();
        // The palette is asked of the window, so the same checks hold in whichever theme it has.
        const Palette& palette = PaletteContext::of(window.get());
        // A point in the window's corner, outside the card, shows the page's background. A
        // difference of up to 2 is allowed.
        EXPECT_LE(test::colorDistance(test::pixel(image, QPoint(2, 2)), palette.bg), 2) << name.toStdString();
        const QColor card = test::colorIn(image, window.get(), find(QStringLiteral("settingsCard")), QPoint(4, 4));
        EXPECT_LE(test::colorDistance(card, palette.surface), 2)
            << name.toStdString() << ": " << test::hexName(card).toStdString();
        return image;
    }
};

// Every tab in both themes.
TEST_F(SettingsLookTest, EveryTabInBothThemes)
{
    // The texts are looked up with at(), which throws for a missing key, so a tab added without an
    // entry here makes the test fail.
    const std::map<SettingsTab, QStringList> texts{
        {SettingsTab::General, {QStringLiteral("开机自启动"), QStringLiteral("严格模式"), QStringLiteral("反制保护")}},
        {SettingsTab::Rules, {QStringLiteral("匹配规则说明"), QStringLiteral("域名")}},
        {SettingsTab::Shortcuts, {QStringLiteral("切换到黑名单"), QStringLiteral("Ctrl+2")}},
        {SettingsTab::Help,
         {QStringLiteral("三种模式：番茄（工作 + 休息循环）、单次（自定义时长）、定时（到点自动开始）。")}},
        {SettingsTab::About, {QStringLiteral("特权助手"), QStringLiteral("已安装"), QStringLiteral("浏览器扩展")}},
    };
    for (const AppTheme theme : {AppTheme::Dark, AppTheme::Light}) {
        AppState state;
        state.theme = theme;
        state.settings.tamperPolicy.blockInstallers = true;
        state.settings.unlockPolicy.mechanisms = {UnlockMechanism::Password, UnlockMechanism::Delay};
        auto store = makeStore(state);
        SettingsView& screen = open(*store);
        for (const SettingsTab tab : allCases<SettingsTab>()) {
            screen.setTab(tab);
            if (tab == SettingsTab::About) {
                // The helper's status is given once the tab is open, and before the picture is
                // taken that must show it.
                helper->answerStatus(test::helperStatus(true, true, false));
            }
            look(QStringLiteral("settings-") + storedValue(theme) + u'-' + storedValue(tab), texts.at(tab));
            EXPECT_LE(find(QStringLiteral("settingsCard"))->width(), 680);
        }
        // The same helper serves the next theme's window, so what it gathered for this one is
        // dropped.
        helper->statuses.clear();
    }
}

} // namespace

namespace {

// The states that change how the screen looks: a locked panel with a refusal, every helper and extension
// status, and the privacy dialog.
TEST_F(SettingsLookTest, StatesOfTheSections)
{
    AppState state;
    state.theme = AppTheme::Light;
    state.settings.forcedFocus = true;
    state.settings.unlockPolicy.mechanisms = {UnlockMechanism::Password, UnlockMechanism::Text, UnlockMechanism::Delay};
    state.settings.notifications = false;
    state.focusSession.state = FocusState::Running;
    state.focusSession.forced = true;
    state.focusSession.remainingSec = 600;
    setPassword(QStringLiteral("secret"));
    auto store = makeStore(state);
    SettingsView& screen = open(*store);
    look(QStringLiteral("settings-light-general-locked"),
         {QStringLiteral("专注进行中 · 严格模式已锁定，无法修改任何选项。")});
    EXPECT_FALSE(find(QStringLiteral("strictSwitch"))->isEnabled());

    // The session has to be released first: while it holds the panel, the chip clicked below is
    // disabled and the click would do nothing.
    store->unlockSession();
    store->setSettings([](Settings& s) { s.forcedFocus = false; });
    // Takes the password out and leaves the phrase and the waiting time, so a selected and an
    // unselected chip can be compared in one picture.
    test::click(find(QStringLiteral("mechanism-password")));
    const QImage unlocked =
        look(QStringLiteral("settings-light-general-notifications-off"), {QStringLiteral("桌面通知")});
    // The password is no longer among the methods; the phrase still is, in the accent.
    const Palette& light = Palette::light();
    EXPECT_LE(
        test::colorDistance(
            test::colorIn(unlocked, window.get(), find(QStringLiteral("mechanism-text")), QPoint(3, 14)), light.accent),
        2);
    // The same point in the unselected chip must be clearly away from the accent, by more than 60,
    // where the selected one had to be within 2.
    EXPECT_GT(test::colorDistance(
                  test::colorIn(unlocked, window.get(), find(QStringLiteral("mechanism-password")), QPoint(3, 14)),
                  light.accent),
              60);

    installer.install(BrowserKind::Chrome);
    installer.install(BrowserKind::Firefox);
    // The host file is removed after both installs, and only Chrome is installed again afterwards,
    // so the two browsers do not share the same last step.
    QFile::remove(hostPath);
    installer.install(BrowserKind::Chrome);
    screen.setTab(SettingsTab::About);
    // Each entry gives the badge expected for a status and the word on the install button, which
    // changes from repair to install.
    const std::vector<std::tuple<const char*, HelperStatus, QString, QString>> statuses{
        {"stale", test::helperStatus(true, true, true), QStringLiteral("需修复"), QStringLiteral("修复")},
        {"silent", test::helperStatus(true, false, false), QStringLiteral("未运行"), QStringLiteral("安装")},
    };
    for (const auto& [name, status, badge, install] : statuses) {
        helper->answerStatus(status);
        // The action word is expected together with the helper's name here, while the button's
        // title below is the word alone.
        look(QStringLiteral("settings-light-about-") + QLatin1StringView(name),
             {badge, install + QStringLiteral(" 特权助手"), QStringLiteral("移除 特权助手")});
        EXPECT_EQ(find<TextButton>(QStringLiteral("helperInstall"))->title(), install) << name;
        // Leaving the tab and coming back opens it afresh before the next status is given.
        screen.setTab(SettingsTab::Rules);
        screen.setTab(SettingsTab::About);
    }
    helper->statuses.clear();
    screen.setPrivacyOpen(true);
    // The dialog stays open while the theme changes, so the dark pass proves that an open dialog
    // takes on the new colours.
    for (const AppTheme theme : {AppTheme::Light, AppTheme::Dark}) {
        store->setTheme(theme);
        // look() is not used, as its checks are about the page and its card; here the dialog is
        // what counts.
        const QImage image = grabPage();
        const QString name = QStringLiteral("settings-") + storedValue(theme) + QStringLiteral("-privacy");
        test::keepGrab(image, name);
        EXPECT_TRUE(screen.isPrivacyOpen());
        QWidget* dialog = window->host()->currentContent();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(test::showsText(dialog, QStringLiteral("隐私协议"))) << name.toStdString();
        for (const QString& clipped : test::clippedWidgets(dialog))
            ADD_FAILURE() << name.toStdString() << ": " << clipped.toStdString();
        // Sampled 6 pixels in from the dialog's right edge at half its height, where its plain
        // surface has to show.
        const QColor surface =
            test::colorIn(image, window.get(), dialog, QPoint(dialog->width() - 6, dialog->height() / 2));
        EXPECT_LE(test::colorDistance(surface, Palette::of(theme).surface), 3)
            << name.toStdString() << ": " << test::hexName(surface).toStdString();
    }
}

} // namespace
