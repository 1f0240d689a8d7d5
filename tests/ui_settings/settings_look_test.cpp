#include "settings_view_fixture.h"
#include "ui/settings/about_tab.h"

using namespace tolvane;

namespace {

class SettingsLookTest : public test::SettingsViewTest {
protected:
    // The whole scrolled page, so every row is in the picture.
    QImage grabPage()
    {
        test::settle(window.get());
        const int content = find(QStringLiteral("settingsCard"))->geometry().bottom();
        return test::grabSettled(window.get()).copy(0, 0, window->width(), std::min(window->height(), content + 60));
    }
};

// Renders every tab in both themes; the pictures are kept when TOLVANE_TEST_GRABS names a folder.
TEST_F(SettingsLookTest, EveryTabInBothThemes)
{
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
                helper->answerStatus(test::helperStatus(true, true, false));
            }
            const QImage image = grabPage();
            test::keepGrab(image, QStringLiteral("settings-") + storedValue(theme) + u'-' + storedValue(tab));
            const auto* card = find(QStringLiteral("settingsCard"));
            EXPECT_LE(card->width(), 680);
        }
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
    test::keepGrab(grabPage(), QStringLiteral("settings-light-general-locked"));

    store->unlockSession();
    store->setSettings([](Settings& s) { s.forcedFocus = false; });
    test::click(find(QStringLiteral("mechanism-password")));
    test::keepGrab(grabPage(), QStringLiteral("settings-light-general-notifications-off"));

    installer.install(BrowserKind::Chrome);
    installer.install(BrowserKind::Firefox);
    QFile::remove(hostPath);
    installer.install(BrowserKind::Chrome);
    screen.setTab(SettingsTab::About);
    const std::vector<std::pair<const char*, HelperStatus>> statuses{
        {"stale", test::helperStatus(true, true, true)},
        {"silent", test::helperStatus(true, false, false)},
    };
    for (const auto& [name, status] : statuses) {
        helper->answerStatus(status);
        test::keepGrab(grabPage(), QStringLiteral("settings-light-about-") + QLatin1StringView(name));
        screen.setTab(SettingsTab::Rules);
        screen.setTab(SettingsTab::About);
    }
    helper->statuses.clear();
    screen.setPrivacyOpen(true);
    test::keepGrab(grabPage(), QStringLiteral("settings-light-privacy"));
    store->setTheme(AppTheme::Dark);
    test::keepGrab(grabPage(), QStringLiteral("settings-dark-privacy"));
    EXPECT_TRUE(screen.isPrivacyOpen());
}

} // namespace
