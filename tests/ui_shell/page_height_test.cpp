// The scroll area of the window scrolls a screen only as far as its content reaches at the window's width.
#include "keyboard_window.h"
#include "store/state_store.h"
#include "ui/settings/settings_view.h"

#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>

using namespace tolvane;

namespace {

class PageHeightTest : public test::KeyboardWindowTest {};

// 使用说明's wrapped texts fit the window: no scroll bar. On every screen and tab the page is as tall as
// its content needs at its width (or as the view, when that is taller), at the default window and the
// narrowest.
TEST_F(PageHeightTest, EveryScreenScrollsOnlyAsFarAsItsContent)
{
    openWindow(AppState());
    QScrollArea* scroll = window->root().scrollArea();
    QWidget* content = scroll->widget();
    for (const QSize size : {QSize(1180, 780), QSize(900, 620)}) {
        window->resize(size);
        for (const ViewID view : {ViewID::Focus, ViewID::Blocklist, ViewID::Stats, ViewID::Settings}) {
            store->navigate(view);
            test::settle(window.get());
            QList<std::optional<SettingsTab>> tabs{std::nullopt};
            if (view == ViewID::Settings)
                tabs = {SettingsTab::General, SettingsTab::Rules, SettingsTab::Shortcuts, SettingsTab::Help,
                        SettingsTab::About};
            for (const std::optional<SettingsTab> tab : tabs) {
                if (tab)
                    window->findChild<SettingsView*>()->setTab(*tab);
                test::settle(window.get());
                SCOPED_TRACE(std::to_string(size.width()) + " " + label(view).toStdString() + " " +
                             (tab ? label(*tab).toStdString() : std::string()));
                const int needed = content->heightForWidth(content->width());
                EXPECT_EQ(content->height(), std::max(needed, scroll->viewport()->height()));
                if (size.height() == 780 && tab == SettingsTab::Help)
                    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
            }
        }
    }
}

} // namespace
