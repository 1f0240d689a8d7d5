// The scroll area of the window scrolls a screen only as far as its content reaches at the window's width.
#include "keyboard_window.h"
#include "store/state_store.h"
#include "ui/kit/metrics.h"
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
                if (size.height() == 780 && tab == SettingsTab::Help) {
                    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
                }
            }
        }
    }
}

// A screen that outgrows the view brings the scroll bar, over the right gutter: the column keeps its place
// and width, at the widest window and the narrowest.
TEST_F(PageHeightTest, TheColumnStaysPutWhenTheScrollBarComes)
{
    openWindow(AppState());
    QScrollArea* scroll = window->root().scrollArea();
    const QWidget* column = scroll->widget()->findChild<QWidget*>(QStringLiteral("mainFrame"));
    ASSERT_NE(column, nullptr);
    for (const int width : {1400, 900}) {
        SCOPED_TRACE(width);
        int left[2];
        int right[2];
        for (const bool outgrown : {false, true}) {
            window->resize(width, outgrown ? 620 : 900);
            test::settle(window.get());
            ASSERT_EQ(scroll->verticalScrollBar()->isVisible(), outgrown);
            left[outgrown] = column->mapTo(window.get(), QPoint(0, 0)).x();
            right[outgrown] = left[outgrown] + column->width();
        }
        EXPECT_EQ(left[true], left[false]);
        EXPECT_EQ(right[true], right[false]);
        EXPECT_GE(window->width() - right[true], Metrics::mainGutter);
    }
}

} // namespace
