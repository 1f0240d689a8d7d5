#include "settings_view_fixture.h"
#include "ui/settings/about_tab.h"

#include <QScrollArea>

using namespace tolvane;

namespace {

class SettingsLookTest : public test::SettingsViewTest {
protected:
    // The whole scrolled page, so every row is in the picture.
    QImage grabPage()
    {
        test::settle(window.get());
        auto* scroll = find<QScrollArea>(QStringLiteral("settingsScroll"));
        return test::grabSettled(window.get())
            .copy(0, 0, window->width(), std::min(window->height(), scroll->widget()->height() + 60));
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
                HelperStatus status;
                status.installed = true;
                status.running = true;
                helper->answerStatus(status);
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
