// The statistics tiles in the real window: a long value keeps to one line, so the four labels line up.
#include "keyboard_window.h"
#include "store/state_store.h"
#include "ui/kit/text_label.h"
#include "ui/stats/stats_pieces.h"
#include "ui/stats/stats_view.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

class StatsTilesTest : public test::KeyboardWindowTest {};

// A week of 15 hours 15 minutes beside small figures, at the narrowest window and the usual one, in both
// themes: every value is one line of the same height, every label on one line with its neighbours', every
// text inside its tile, and the value still says what it did.
TEST_F(StatsTilesTest, ALongValueKeepsToOneLineAndTheLabelsLineUp)
{
    for (const QSize size : {QSize(900, 620), QSize(1180, 780)}) {
        for (const AppTheme theme : {AppTheme::Light, AppTheme::Dark}) {
            const std::string where = std::to_string(size.width()) + (theme == AppTheme::Dark ? " dark" : " light");
            SCOPED_TRACE(where);
            AppState state;
            state.view = ViewID::Stats;
            state.theme = theme;
            state.stats.todayBlocks = 12;
            state.stats.todaySavedMin = 30;
            state.stats.blockRate = 87;
            state.stats.focusMinutes = {120, 95, 180, 0, 240, 160, 120};
            ASSERT_NO_FATAL_FAILURE(openWindow(state));
            window->resize(size);
            test::settle(window.get());
            auto* view = window->findChild<StatsView*>();
            ASSERT_NE(view, nullptr);
            ASSERT_EQ(view->tile(2)->valueLabel()->text(), QStringLiteral("15 小时 15 分"));
            const TextLabel* first = view->tile(0)->valueLabel();
            const int oneLine = first->heightForWidth(first->width());
            for (int i = 0; i < 4; ++i) {
                const StatTile* tile = view->tile(i);
                const TextLabel* value = tile->valueLabel();
                const TextLabel* label = tile->captionLabel();
                SCOPED_TRACE(label->text().toStdString());
                EXPECT_EQ(value->height(), oneLine);
                EXPECT_EQ(value->heightForWidth(value->width()), oneLine);
                EXPECT_LE(value->sizeHint().width(), value->width());
                EXPECT_EQ(label->mapTo(window.get(), QPoint(0, 0)).y(),
                          view->tile(0)->captionLabel()->mapTo(window.get(), QPoint(0, 0)).y());
                EXPECT_TRUE(tile->rect().contains(QRect(value->geometry().topLeft(), value->sizeHint())));
            }
            test::keepGrab(test::grabSettled(window.get()),
                           QStringLiteral("stats-tiles-%1-%2")
                               .arg(size.width())
                               .arg(theme == AppTheme::Dark ? QStringLiteral("dark") : QStringLiteral("light")));
        }
    }
}

} // namespace
