/*
 * Runs the real window over a hand-driven clock and checks that the statistics screen moves to the
 * right day when the date changes. A test launches at a chosen moment, records two blocks stamped
 * by that clock, then lets time run or jumps it. The figures are read back from the labels and
 * tooltips, so the path from the statistics log through the store to the view is covered. launchAt
 * has to come first, because it creates the world and the window the other helpers work on.
 */
#include "../services/environment_fixture.h"
#include "stats/stats_log.h"
#include "store/state_store.h"
#include "support/qt_printers.h"
#include "ui/kit/text_label.h"
#include "ui/shell/main_window.h"
#include "ui/stats/stats_view.h"
#include "ui_support/widget_probe.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using namespace tolvane;
using namespace std::chrono_literals;

namespace {

// The statistics screen in the real window over a real environment; its clock and timers move only when
// the test says so.
class StatsDayTest : public ::testing::Test {
protected:
    void launchAt(const QDateTime& moment)
    {
        world = std::make_unique<test::ManualEnvironment>(moment);
        environment = world->make();
        environment->start();
        RootView::Options options;
        options.timers = &world->timers;
        window = std::make_unique<MainWindow>(environment->store(), options);
        environment->store().navigate(ViewID::Stats);
        window->show();
        test::settle(window.get());
    }
    // The window was built on the environment's store, so it goes before the environment shuts
    // down. The check covers a test that ends before launchAt has made one.
    ~StatsDayTest() override
    {
        window.reset();
        if (environment)
            environment->shutdown();
    }

    // Two blocks now, and the summary computed as at the end of a session.
    void blockTwice()
    {
        for (int i = 0; i < 2; ++i)
            environment->stats().record(StatEvent::SiteBlocked,
                                        {.host = QStringLiteral("a.example"), .at = world->timers.now()});
        environment->store().applyStats(environment->stats());
        test::settle(window.get());
    }
    void advance(std::chrono::milliseconds by)
    {
        world->timers.advance(by);
        QCoreApplication::processEvents();
        test::settle(window.get());
    }
    // The clock is set to another time; the next poll follows it.
    void setClock(const QDateTime& moment)
    {
        // secsTo is signed, so the clock can go back too: from Friday 09:00:03 to Wednesday 18:00
        // is a jump of -140403 seconds. The advance below leaves the clock 3 seconds past the
        // moment asked for.
        world->timers.jump(std::chrono::seconds(world->timers.now().secsTo(moment)));
        advance(3s);
    }

    StatsView* view() const { return qobject_cast<StatsView*>(window->root().page(ViewID::Stats)); }
    QString todayBlocks() const { return view()->tile(0)->valueLabel()->sourceText(); }
    QString cellTip(int fromEnd) const
    {
        const std::vector<HeatCell*>& cells = view()->heatRow()->cells();
        // The newest day is the last cell, so 0 is today and 1 is yesterday. Too large a number
        // wraps around in the unsigned subtraction, and at() throws instead of reading outside the
        // vector.
        return cells.at(cells.size() - 1 - std::size_t(fromEnd))->toolTip();
    }
    QString lastDayLabel() const { return view()->heatDayLabels().back()->sourceText(); }
    QString lastBarLabel() const { return view()->focusColumns().back()->dayText(); }
    QDateTime at(const QDate& day, const QTime& time) const
    {
        // Days are meant in the log's own time zone. The first call in a test comes before
        // launchAt has made an environment, so it takes the system zone.
        return QDateTime(day, time, environment ? environment->stats().timeZone() : QTimeZone::systemTimeZone());
    }

    // Members are destroyed in reverse order, so the timers in the world outlive the environment
    // and the window that use them.
    std::unique_ptr<test::ManualEnvironment> world;
    std::unique_ptr<AppEnvironment> environment;
    std::unique_ptr<MainWindow> window;
};

// A fixed date, so the weekday names expected below can be written out.
const QDate wednesday(2026, 12, 16);

} // namespace

TEST_F(StatsDayTest, AfterMidnightTodayStartsAtZeroAndYesterdayKeepsItsName)
{
    launchAt(at(wednesday, QTime(23, 59, 50)));
    blockTwice();
    ASSERT_EQ(todayBlocks(), QStringLiteral("2"));
    ASSERT_EQ(cellTip(0), QStringLiteral("周三 拦截 2 次"));

    // 23:59:50 plus 15 seconds is 00:00:05 on Thursday. Nothing new is recorded and applyStats is
    // not called again, so the change of day alone has to refresh the view.
    advance(15s); // past midnight, past the next poll
    EXPECT_EQ(todayBlocks(), QStringLiteral("0"));
    EXPECT_EQ(cellTip(0), QStringLiteral("周四 拦截 0 次"));
    EXPECT_EQ(cellTip(1), QStringLiteral("周三 拦截 2 次"));
    EXPECT_EQ(lastDayLabel(), QStringLiteral("四"));
    EXPECT_EQ(lastBarLabel(), QStringLiteral("四"));
}

TEST_F(StatsDayTest, TheSummaryFollowsTheClockSetToAnotherDay)
{
    launchAt(at(wednesday, QTime(12, 0)));
    blockTwice();

    setClock(at(wednesday.addDays(2), QTime(9, 0))); // Friday
    EXPECT_EQ(todayBlocks(), QStringLiteral("0"));
    EXPECT_EQ(cellTip(0), QStringLiteral("周五 拦截 0 次"));
    // Friday is now the last cell and Thursday the one before, which puts Wednesday's blocks two
    // from the end.
    EXPECT_EQ(cellTip(2), QStringLiteral("周三 拦截 2 次"));

    setClock(at(wednesday, QTime(18, 0))); // back again
    // The blocks stay filed under Wednesday while the clock is elsewhere, so they count as today's
    // again once it returns.
    EXPECT_EQ(todayBlocks(), QStringLiteral("2"));
    EXPECT_EQ(cellTip(0), QStringLiteral("周三 拦截 2 次"));
    EXPECT_EQ(lastDayLabel(), QStringLiteral("三"));

    // A new time within the same day changes no figure.
    const QString before = cellTip(0);
    // 06:00 is earlier than the blocks recorded at 12:00, and they still count: the day decides,
    // not the hour.
    setClock(at(wednesday, QTime(6, 0)));
    EXPECT_EQ(cellTip(0), before);
    EXPECT_EQ(todayBlocks(), QStringLiteral("2"));
}
