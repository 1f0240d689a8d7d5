/*
 * Checks the stats screen as a user or a screen reader meets it: texts, colours, bar sizes,
 * tooltips and accessible names. Each test builds a summary, opens the view over a store that
 * starts with it, and reads the child widgets back. Two tests go on to push a log through the
 * store and expect the open view to follow. Counts and minutes are listed oldest first, so the
 * last position stands for the current day and the others are named backwards from it.
 */
#include "ui/stats/stats_view.h"

#include "model/stats.h"
#include "stats/stats_log.h"
#include "store/state_store.h"
#include "support/manual_store.h"
#include "support/manual_timers.h"
#include "support/qt_printers.h"
#include "support/temp_home.h"
#include "ui/kit/card_box.h"
#include "ui/kit/palette_context.h"
#include "ui/kit/text_label.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QVBoxLayout>

using namespace tolvane;

namespace {

const QDate wednesday(2026, 12, 16);

// The screen over a real store in a temporary home, with a fixed "today" and palette.
class StatsViewTest : public ::testing::Test {
protected:
    // May be called several times in one test. Each call replaces the store and the host widget,
    // and the old view goes with its host, so cells, columns or rows fetched earlier must be
    // fetched again.
    void open(const Stats& stats, AppTheme theme = AppTheme::Dark, QDate today = wednesday)
    {
        AppState state;
        state.stats = stats;
        state.theme = theme;
        store = std::make_unique<StateStore>(test::manualStoreOptions(timers, state));
        host = std::make_unique<QWidget>();
        context = new PaletteContext(host.get(), Palette::of(theme));
        // The day is captured by copy because the view keeps the callback after this function has
        // returned.
        view = new StatsView(
            *store, [today] { return today; }, host.get());
        (new QVBoxLayout(host.get()))->addWidget(view);
        // The bar and cell checks read real geometry, so the host needs a fixed size and must be
        // shown for its layout to be applied.
        host->resize(680, 900);
        host->show();
    }

    std::vector<QString> tileValues() const
    {
        std::vector<QString> values;
        for (int i = 0; i < 4; ++i)
            values.push_back(view->tile(i)->valueLabel()->sourceText());
        return values;
    }

    QStringList heatDays() const
    {
        QStringList days;
        for (TextLabel* label : view->heatDayLabels())
            days << label->sourceText();
        return days;
    }

    test::TempHome home;
    test::ManualTimers timers;
    // Members are destroyed in reverse order, so the host and the view in it go before the store
    // the view refers to, and the store goes before the timers and the home directory.
    std::unique_ptr<StateStore> store;
    std::unique_ptr<QWidget> host;
    PaletteContext* context = nullptr;
    // Belongs to the host through its layout, so it must not be deleted here.
    StatsView* view = nullptr;
};

QStringList split(const char* text)
{
    return QString::fromUtf8(text).split(u' ');
}

} // namespace

TEST_F(StatsViewTest, AFreshSummaryShowsZerosAndEmptyRankings)
{
    open(Stats{});
    EXPECT_EQ(tileValues(), (std::vector<QString>{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0 分钟"),
                                                  QStringLiteral("0%")}));
    EXPECT_EQ(view->tile(0)->captionLabel()->sourceText(), QStringLiteral("今日拦截次数"));
    EXPECT_EQ(view->tile(1)->captionLabel()->sourceText(), QStringLiteral("今日节省（分钟）"));
    EXPECT_EQ(view->tile(2)->captionLabel()->sourceText(), QStringLiteral("本周累计专注"));
    EXPECT_EQ(view->tile(3)->captionLabel()->sourceText(), QStringLiteral("拦截率"));
    EXPECT_EQ(view->trendCard()->hintLabel()->sourceText(), QStringLiteral("0 分钟"));
    EXPECT_EQ(view->heatCard()->titleLabel()->sourceText(), QStringLiteral("近 7 日拦截热力"));
    EXPECT_EQ(view->heatCard()->hintLabel()->sourceText(), QStringLiteral("次数"));

    // A week without blocks still shows its seven cells, in the plain surface colour instead of a
    // faint shade.
    ASSERT_EQ(view->heatRow()->cells().size(), 7u);
    for (HeatCell* cell : view->heatRow()->cells()) {
        EXPECT_EQ(cell->count(), 0);
        EXPECT_EQ(cell->fillColor(), Palette::dark().surfaceWarm);
    }
    ASSERT_EQ(view->focusColumns().size(), 7u);
    for (FocusColumn* column : view->focusColumns()) {
        // The blank label is one space, as the label function returns for zero minutes.
        EXPECT_EQ(column->valueText(), QStringLiteral(" "));
        EXPECT_EQ(column->barHeight(), 0.0);
    }
    EXPECT_TRUE(view->rankRows(view->siteRanking()).empty());
    EXPECT_TRUE(view->rankRows(view->appRanking()).empty());
}

TEST_F(StatsViewTest, HeatCellsShadeByPeakAndNameTheirRealDays)
{
    Stats stats;
    // The peak is 12, which gives the percentages below; both zeros have none.
    stats.weekly = {0, 3, 6, 12, 0, 1, 9};
    open(stats, AppTheme::Light);
    const std::vector<HeatCell*>& cells = view->heatRow()->cells();
    ASSERT_EQ(cells.size(), 7u);
    const std::vector<std::optional<int>> percents{std::nullopt, 32, 49, 84, std::nullopt, 20, 67};
    // The last position is the fixed Wednesday, so the first of seven is the Thursday before it.
    const QStringList tips{QStringLiteral("周四 拦截 0 次"), QStringLiteral("周五 拦截 3 次"),
                           QStringLiteral("周六 拦截 6 次"), QStringLiteral("周日 拦截 12 次"),
                           QStringLiteral("周一 拦截 0 次"), QStringLiteral("周二 拦截 1 次"),
                           QStringLiteral("周三 拦截 9 次")};
    for (std::size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(cells[i]->percent(), percents[i]) << i;
        EXPECT_EQ(cells[i]->toolTip(), tips[qsizetype(i)]);
        // The accessible name repeats the tooltip, so a screen reader hears the day and the count
        // that are otherwise shown only on hovering.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(cells[i])->text(QAccessible::Name), tips[qsizetype(i)]);
    }
    const Palette& light = Palette::light();
    EXPECT_EQ(cells[0]->fillColor(), light.surfaceWarm);
    // A single block against a peak of 12 is shaded at 20 percent, so it must differ from an empty
    // day.
    EXPECT_NE(cells[5]->fillColor(), light.surfaceWarm);
    EXPECT_EQ(heatDays(), split("四 五 六 日 一 二 三"));
    // Square cells sharing the row.
    EXPECT_GT(cells[0]->width(), 20);
    EXPECT_EQ(cells[0]->width(), cells[0]->height());
}

TEST_F(StatsViewTest, ShorterAndLongerHeatLists)
{
    Stats stats;
    stats.weekly = {1, 2, 3};
    open(stats);
    ASSERT_EQ(view->heatRow()->cells().size(), 3u);
    // Three counts make three cells, and these are matched to days from the end: the third is
    // Wednesday. The row of day labels still shows the full seven.
    EXPECT_EQ(view->heatRow()->cells()[2]->toolTip(), QStringLiteral("周三 拦截 3 次"));
    EXPECT_EQ(heatDays(), split("四 五 六 日 一 二 三"));

    // The two leading 50s fall outside the last seven days and must not influence the shading
    // either. With 7 as the peak the last cell reaches 84; measured against 50 it would come to
    // about 24.
    stats.weekly = {50, 50, 1, 2, 3, 4, 5, 6, 7};
    open(stats);
    const std::vector<HeatCell*>& cells = view->heatRow()->cells();
    ASSERT_EQ(cells.size(), 7u);
    EXPECT_EQ(cells.front()->count(), 1);
    EXPECT_EQ(cells.back()->count(), 7);
    EXPECT_EQ(cells.back()->percent(), std::optional<int>(84)); // the peak of the shown days
}

TEST_F(StatsViewTest, FocusBarsAndTotals)
{
    Stats stats;
    stats.focusMinutes = {0, 0, 60, 0, 0, 0, 120};
    open(stats);
    const std::vector<FocusColumn*>& columns = view->focusColumns();
    ASSERT_EQ(columns.size(), 7u);
    // Half of the 120 minute peak fills half of the 78 high track.
    EXPECT_DOUBLE_EQ(columns[2]->barHeight(), 39.0);
    EXPECT_EQ(columns[2]->valueText(), QStringLiteral("1.0"));
    EXPECT_DOUBLE_EQ(columns[6]->barHeight(), 78.0);
    EXPECT_EQ(columns[6]->valueText(), QStringLiteral("2.0"));
    EXPECT_EQ(columns[0]->valueText(), QStringLiteral(" "));
    EXPECT_EQ(columns[2]->accessibleName(), QStringLiteral("周六"));
    EXPECT_EQ(columns[2]->accessibleDescription(), QStringLiteral("专注 1.0 小时"));
    QStringList days;
    for (FocusColumn* column : columns)
        days << column->dayText();
    EXPECT_EQ(days, split("四 五 六 日 一 二 三"));
    // 60 and 120 minutes add up to 180, shown in whole hours. The card hint and the tile must
    // agree on that total; a total of zero is shown in minutes instead.
    EXPECT_EQ(view->trendCard()->hintLabel()->sourceText(), QStringLiteral("3 小时"));
    EXPECT_EQ(view->tile(2)->valueLabel()->sourceText(), QStringLiteral("3 小时"));
    EXPECT_EQ(view->trendCard()->titleLabel()->sourceText(), QStringLiteral("本周专注时长"));

    // 90 and 25 minutes are 1.5 and about 0.417 hours. The negative entry keeps its column but
    // gets no bar.
    stats.focusMinutes = {90, 25, -30};
    open(stats);
    ASSERT_EQ(view->focusColumns().size(), 3u);
    EXPECT_EQ(view->focusColumns()[0]->valueText(), QStringLiteral("1.5"));
    EXPECT_EQ(view->focusColumns()[1]->valueText(), QStringLiteral("0.4"));
    EXPECT_DOUBLE_EQ(view->focusColumns()[2]->barHeight(), 0.0);
}

TEST_F(StatsViewTest, RankingsScaleByTheTopCountAndShowNamesAsPlainText)
{
    Stats stats;
    stats.topSites = {{QStringLiteral("a-very-long-subdomain.example-domain.com"), 8}, {QStringLiteral("b.com"), 2}};
    // The markup and the ampersand must come through literally, both in the row's name and in its
    // accessible name.
    stats.topApps = {{QStringLiteral("<b>Game</b> & Co"), 3}, {QStringLiteral("Broken"), -1}};
    stats.todayBlocks = 12;
    stats.todaySavedMin = 30;
    stats.blockRate = 75;
    open(stats);
    EXPECT_EQ(tileValues(), (std::vector<QString>{QStringLiteral("12"), QStringLiteral("30"), QStringLiteral("0 分钟"),
                                                  QStringLiteral("75%")}));
    const std::vector<RankRow*> sites = view->rankRows(view->siteRanking());
    ASSERT_EQ(sites.size(), 2u);
    EXPECT_TRUE(sites[0]->isMonospaced());
    // The top count of 8 fills its track, and 2 of 8 takes a quarter. Comparing with the row's own
    // track keeps the check independent of the font and the window width.
    EXPECT_DOUBLE_EQ(sites[0]->barRect().width(), sites[0]->trackRect().width());
    EXPECT_GT(sites[0]->trackRect().width(), 100);
    EXPECT_DOUBLE_EQ(sites[1]->barRect().width(), sites[1]->trackRect().width() / 4);
    // A host name too long for its row is cut at the end with an ellipsis, while the short one is
    // shown whole.
    EXPECT_TRUE(sites[0]->shownName().endsWith(QStringLiteral("…")));
    EXPECT_EQ(sites[1]->shownName(), QStringLiteral("b.com"));
    // Told as the heat cells are: what the number counts, not the bare number.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(sites[1])->text(QAccessible::Description),
              QStringLiteral("本周 拦截 2 次"));
    EXPECT_EQ(view->siteRanking()->titleLabel()->sourceText(), QStringLiteral("Top 拦截网站"));
    EXPECT_EQ(view->siteRanking()->hintLabel()->sourceText(), QStringLiteral("本周"));

    const std::vector<RankRow*> apps = view->rankRows(view->appRanking());
    ASSERT_EQ(apps.size(), 2u);
    EXPECT_FALSE(apps[0]->isMonospaced());
    EXPECT_EQ(apps[0]->name(), QStringLiteral("<b>Game</b> & Co"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(apps[0])->text(QAccessible::Name),
              QStringLiteral("<b>Game</b> & Co"));
    EXPECT_DOUBLE_EQ(apps[1]->barRect().width(), 0.0); // a negative count draws no bar
    EXPECT_EQ(view->appRanking()->titleLabel()->sourceText(), QStringLiteral("Top 拦截应用"));
}

TEST_F(StatsViewTest, FollowsTheStoreAndTheTheme)
{
    open(Stats{});
    // Kept to prove below that new figures reach the existing row widget instead of a rebuilt one.
    HeatRow* row = view->heatRow();
    StatsLog log;
    log.record(StatEvent::SiteBlocked, {.host = QStringLiteral("a.example")});
    log.record(StatEvent::SiteBlocked, {.host = QStringLiteral("a.example")});
    store->applyStats(log);
    // Two records of the same host merge into one row with a count of 2.
    const std::vector<RankRow*> sites = view->rankRows(view->siteRanking());
    ASSERT_EQ(sites.size(), 1u);
    EXPECT_EQ(sites[0]->name(), QStringLiteral("a.example"));
    EXPECT_EQ(sites[0]->count(), 2);
    EXPECT_EQ(view->heatRow(), row); // updated in place
    EXPECT_EQ(view->heatRow()->cells().size(), 7u);

    // Only the palette context changes here, so the cell has to pick up the new colour without a
    // new summary. The first cell has no blocks and therefore shows the plain surface.
    context->setTheme(AppTheme::Light);
    EXPECT_EQ(view->heatRow()->cells()[0]->fillColor(), Palette::light().surfaceWarm);
}

TEST_F(StatsViewTest, CellsAreNamedAfterTheDayTheSummaryWasComputedFor)
{
    open(Stats{}); // "today" is a Wednesday, the store's clock stands on a Monday
    // The log counts days in UTC and the weekday check below converts to UTC as well, so the
    // machine's own time zone cannot move the events to another day.
    StatsLog log(100, QTimeZone::utc());
    for (int i = 0; i < 3; ++i)
        log.record(StatEvent::SiteBlocked, {.host = QStringLiteral("a.example"), .at = timers.now()});
    store->applyStats(log);
    ASSERT_EQ(timers.now().toTimeZone(QTimeZone::utc()).date().dayOfWeek(), 1);
    // The names have moved from ending on Wednesday to ending on Monday, so the day of the applied
    // summary wins over the callback given to the view. The seven days then start on Tuesday.
    EXPECT_EQ(heatDays(), split("二 三 四 五 六 日 一"));
    EXPECT_EQ(view->heatRow()->cells().back()->toolTip(), QStringLiteral("周一 拦截 3 次"));
    EXPECT_EQ(view->focusColumns().back()->dayText(), QStringLiteral("一"));
    EXPECT_EQ(view->tile(0)->valueLabel()->sourceText(), QStringLiteral("3"));
}

// The seven positions are the last seven days, oldest first and today last, so each is named after its
// own weekday, in the heat row, its tooltips and the focus bars, whatever day today is.
TEST_F(StatsViewTest, ThePositionsAreNamedAfterTheLastSevenDays)
{
    struct Case {
        QDate today;
        const char* days;
    };
    const Case cases[] = {
        {QDate(2026, 12, 15), "三 四 五 六 日 一 二"}, // a Tuesday
        {QDate(2026, 12, 13), "一 二 三 四 五 六 日"}, // a Sunday
        {QDate(2026, 12, 14), "二 三 四 五 六 日 一"}, // a Monday
    };
    Stats stats;
    // Each count is its position plus one, so a tooltip pairing a day with the wrong count fails
    // too.
    stats.weekly = {1, 2, 3, 4, 5, 6, 7};
    stats.focusMinutes = {10, 20, 30, 40, 50, 60, 70};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        open(stats, AppTheme::Dark, c.today);
        const QStringList days = split(c.days);
        EXPECT_EQ(heatDays(), days);
        ASSERT_EQ(view->heatRow()->cells().size(), 7u);
        ASSERT_EQ(view->focusColumns().size(), 7u);
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(view->heatRow()->cells()[std::size_t(i)]->toolTip(),
                      QStringLiteral("周") + days[i] + QStringLiteral(" 拦截 ") + QString::number(i + 1) +
                          QStringLiteral(" 次"));
            EXPECT_EQ(view->focusColumns()[std::size_t(i)]->dayText(), days[i]);
        }
    }
}
