/*
 * Pins the pure arithmetic and wording of the stats screen with literal inputs and results, with
 * no widgets or store. Peaks come first, because the heat shades, focus bars and ranking bars are
 * each computed from a value and the largest value it is compared with. The remaining tests fix
 * number formats, weekday names and the cut to seven days, with zero and negative input among the
 * cases.
 */
#include "ui/stats/stats_math.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace tolvane;

// An empty, all-zero or all-negative list yields 1, so the value can still serve as a divisor.
TEST(StatsMath, PeakIsAtLeastOne)
{
    EXPECT_EQ(StatsMath::peakOf({}), 1);
    EXPECT_EQ(StatsMath::peakOf({0, 0, 0, 0, 0, 0, 0}), 1);
    EXPECT_EQ(StatsMath::peakOf({-4, -1}), 1);
    EXPECT_EQ(StatsMath::peakOf({0, 3, 6, 12, 0, 1, 9}), 12);
}

TEST(StatsMath, HeatPercentRoundsHalvesAwayFromZero)
{
    struct Case {
        qint64 count;
        qint64 peak;
        std::optional<int> percent;
    };
    const Case cases[] = {
        {0, 12, std::nullopt}, {3, 12, 32},  {6, 12, 49}, {12, 12, 84},           {1, 12, 20},
        {9, 12, 67},           {1, 100, 15}, {5, 5, 84},  {-3, 12, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatsMath::heatPercent(c.count, c.peak), c.percent) << c.count << " of " << c.peak;
}

TEST(StatsMath, FocusBarsGrowFromTheBottomOfTheTrack)
{
    const std::vector<qint64> minutes{0, 0, 60, 0, 0, 0, 120};
    const qint64 peak = StatsMath::peakOf(minutes);
    EXPECT_DOUBLE_EQ(StatsMath::focusBarHeight(minutes[2], peak), 39.0);
    EXPECT_DOUBLE_EQ(StatsMath::focusBarHeight(minutes[6], peak), 78.0);
    EXPECT_DOUBLE_EQ(StatsMath::focusBarHeight(0, peak), 0.0);
    EXPECT_DOUBLE_EQ(StatsMath::focusBarHeight(-30, peak), 0.0);
    // An idle week has peak 1, so its bars come out as 0 high.
    EXPECT_DOUBLE_EQ(StatsMath::focusBarHeight(0, StatsMath::peakOf({0, 0})), 0.0);
}

// Rounded as C's "%.1f": a tie goes to the even digit (15, 45, 75 and 105 minutes are exact halves), a
// value just off a tie to its nearer side (3 and 9 minutes are not exactly 0.05 and 0.15).
TEST(StatsMath, FocusValueLabels)
{
    // Zero and negative minutes give a single space, not an empty string, while 1 minute still
    // reads "0.0".
    const std::pair<qint64, const char*> cases[] = {
        {90, "1.5"}, {25, "0.4"},  {60, "1.0"},  {120, "2.0"}, {0, " "},   {-5, " "},   {15, "0.2"}, {45, "0.8"},
        {75, "1.2"}, {105, "1.8"}, {135, "2.2"}, {3, "0.1"},   {9, "0.1"}, {27, "0.5"}, {1, "0.0"},  {6000, "100.0"}};
    for (const auto& [minutes, label] : cases)
        EXPECT_EQ(StatsMath::focusValueLabel(minutes), QString::fromUtf8(label)) << minutes;
}

TEST(StatsMath, FocusDescriptionsCarryTheUnit)
{
    const std::pair<qint64, const char*> cases[] = {
        {48, "专注 0.8 小时"}, {120, "专注 2.0 小时"}, {0, "专注 0 小时"}, {-5, "专注 0 小时"}};
    for (const auto& [minutes, description] : cases)
        EXPECT_EQ(StatsMath::focusDescription(minutes), QString::fromUtf8(description)) << minutes;
}

TEST(StatsMath, RankBarsShareTheWidthByCount)
{
    EXPECT_DOUBLE_EQ(StatsMath::rankBarWidth(200, 8, 8), 200.0);
    EXPECT_DOUBLE_EQ(StatsMath::rankBarWidth(200, 2, 8), 50.0);
    // A negative count is held at zero width.
    EXPECT_DOUBLE_EQ(StatsMath::rankBarWidth(200, -2, 8), 0.0);
    EXPECT_DOUBLE_EQ(StatsMath::rankBarWidth(200, 0, 1), 0.0);
}

TEST(StatsMath, DayLabelsNameTheRealDaysEndingToday)
{
    const QDate wednesday(2026, 12, 16);
    EXPECT_EQ(StatsMath::dayLabels(7, wednesday), QString::fromUtf8("四 五 六 日 一 二 三").split(u' '));
    EXPECT_EQ(StatsMath::dayLabels(7, QDate(2026, 12, 13)), // a Sunday
              QString::fromUtf8("一 二 三 四 五 六 日").split(u' '));
    // A shorter list still ends on the given day: three labels up to a Wednesday start on Monday.
    EXPECT_EQ(StatsMath::dayLabels(3, wednesday), QString::fromUtf8("一 二 三").split(u' '));
    EXPECT_TRUE(StatsMath::dayLabels(0, wednesday).isEmpty());
}

TEST(StatsMath, LongerListsKeepTheirMostRecentSevenDays)
{
    // Nine values lose their first two, the oldest.
    EXPECT_EQ(StatsMath::lastDays({1, 2, 3, 4, 5, 6, 7, 8, 9}), (std::vector<qint64>{3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(StatsMath::lastDays({1, 2, 3}), (std::vector<qint64>{1, 2, 3}));
    EXPECT_EQ(StatsMath::lastDays({}), std::vector<qint64>{});
}

TEST(StatsMath, Texts)
{
    EXPECT_EQ(StatsMath::heatTooltip(QString::fromUtf8("四"), 6), QString::fromUtf8("周四 拦截 6 次"));
    EXPECT_EQ(StatsMath::rateText(0), QStringLiteral("0%"));
    EXPECT_EQ(StatsMath::rateText(-3), QStringLiteral("-3%"));
    EXPECT_EQ(StatsMath::rateText(12345), QStringLiteral("12345%"));
}
