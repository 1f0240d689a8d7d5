#include "services/schedule_occurrences.h"

#include "model/focus_schedule.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

constexpr double day = 24 * 3600;

struct Later {
    const char* name;
    QString bootId;
    double bootAfter; // seconds of the boot clock since the first claim, in its boot
    qint64 wallDaysAfter;
    bool kept;
};

// A schedule's claim on an occurrence is kept for 8 days: on the boot clock within its boot, so a clock
// set ahead forgets nothing, and by the wall clock's date after a reboot. An older claim is forgotten when
// the next session is held.
TEST(ScheduleOccurrences, AClaimIsKeptForEightDays)
{
    const std::vector<Later> rows{
        {"8 days later on the boot clock", QStringLiteral("boot-a"), 8 * day, 20, true},
        {"8 days and a second later on the boot clock", QStringLiteral("boot-a"), 8 * day + 1, 0, false},
        {"after a reboot, 8 days later by the date", QStringLiteral("boot-b"), 10, 8, true},
        {"after a reboot, 9 days later by the date", QStringLiteral("boot-b"), 10, 9, false},
    };
    const FocusSchedule schedule{QStringLiteral("s"), {0, 1, 2, 3, 4, 5, 6}, 540,  1020,
                                 QStringLiteral("s"), ProtectionLevel::None, true, std::nullopt};
    const QDateTime firstStart(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc());
    for (const Later& row : rows) {
        SCOPED_TRACE(row.name);
        test::TempHome home;
        ScheduleOccurrences occurrences(home.file(QStringLiteral("occurrences.json")), QTimeZone::utc(), nullptr);
        const double firstBoot = 1000;
        const HeldSession first{schedule.id,
                                firstStart,
                                firstStart.addSecs(8 * 3600),
                                firstStart,
                                firstStart.addSecs(8 * 3600),
                                QStringLiteral("boot-a"),
                                std::nullopt,
                                std::nullopt};
        occurrences.holdSession(first, {firstStart, QStringLiteral("boot-a"), firstBoot}, {schedule});
        ASSERT_TRUE(occurrences.isClaimed(schedule.id, firstStart, firstStart.date()));

        const QDateTime laterStart = firstStart.addDays(row.wallDaysAfter + 30).addSecs(3600);
        const QDateTime wall = firstStart.addDays(row.wallDaysAfter).addSecs(3600);
        const HeldSession later{schedule.id,
                                laterStart,
                                laterStart.addSecs(7 * 3600),
                                laterStart,
                                laterStart.addSecs(7 * 3600),
                                row.bootId,
                                std::nullopt,
                                std::nullopt};
        occurrences.holdSession(later, {wall, row.bootId, firstBoot + row.bootAfter}, {schedule});
        EXPECT_EQ(occurrences.isClaimed(schedule.id, firstStart, firstStart.date()), row.kept);
    }
}

} // namespace
