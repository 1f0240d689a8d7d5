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
        return test::grabSettled(window.get()).copy(0, 0, window->width(),
                                                   std::min(window->height(), scroll->widget()->height() + 60));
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

TEST_F(SettingsLookTest, DebugSizes)
{
    auto store = makeStore();
    open(*store);
    auto* scroll = find<QScrollArea>(QStringLiteral("settingsScroll"));
    QWidget* page = scroll->widget();
    qDebug() << "page" << page->size() << page->sizeHint() << page->minimumSizeHint() << page->hasHeightForWidth()
             << page->heightForWidth(page->width()) << "viewport" << scroll->viewport()->size();
    for (auto* w : page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        qDebug() << w << w->size() << w->sizeHint() << w->minimumSizeHint() << w->hasHeightForWidth();
    auto* card = find(QStringLiteral("settingsCard"));
    qDebug() << "card" << card->size() << card->sizeHint() << card->minimumSizeHint() << card->heightForWidth(card->width());
    auto* box = find(QStringLiteral("passwordBox"));
    qDebug() << "box" << box->size() << box->sizeHint() << box->minimumSizeHint() << box->heightForWidth(box->width());
    for (auto* w : box->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        qDebug() << "  " << w->objectName() << w->geometry() << w->sizeHint() << w->isVisible();
    auto* zone = find(QStringLiteral("dangerZone"));
    qDebug() << "zone" << zone->geometry() << zone->sizeHint() << zone->heightForWidth(zone->width()) << zone->minimumSizeHint();
    for (auto* w : zone->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        qDebug() << "  " << w->objectName() << w->geometry() << w->sizeHint() << w->isVisible() << w->hasHeightForWidth() << (w->hasHeightForWidth() ? w->heightForWidth(w->width()) : -1);
}
