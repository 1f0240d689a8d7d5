/*
 * Checks a schedule draft on its way from defaults or a saved schedule to the record that gets
 * stored. ScheduleDraft::of makes the draft, with its times held as text such as 22:00, and build
 * turns it back into a FocusSchedule with minutes of the day. In between, the preview, the
 * overnight note, the overlap search and check all read the same draft. Typed times may lie
 * outside the day, so the preview and the built record must both wrap them, or the user would see
 * one window and save another.
 */
#include "ui/focus/schedule_draft.h"

#include "ui/kit/time_field.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

// Start and end are minutes after midnight, so 600 is 10:00 and 1320 is 22:00. The id doubles as
// the label, which lets a test tell schedules apart by one short name.
FocusSchedule stored(const QString& id, std::vector<qint64> days, qint64 start, qint64 end, bool enabled = true)
{
    FocusSchedule s;
    s.id = id;
    s.days = std::move(days);
    s.startMin = start;
    s.endMin = end;
    s.label = id;
    s.enabled = enabled;
    return s;
}

// Begins with the defaults of a new draft and gives it a label and a weekday, so that check has
// nothing to refuse until a test takes one of them away or adds a conflict.
ScheduleDraft draft(const QString& start, const QString& end, std::set<qint64> days = {1})
{
    ScheduleDraft d = ScheduleDraft::of(std::nullopt);
    d.label = QStringLiteral("深度工作");
    d.start = start;
    d.end = end;
    d.days = std::move(days);
    return d;
}

} // namespace

TEST(ScheduleDraft, NewDraftDefaults)
{
    const ScheduleDraft d = ScheduleDraft::of(std::nullopt);
    EXPECT_TRUE(d.label.isEmpty());
    EXPECT_EQ(d.days, (std::set<qint64>{1, 2, 3, 4, 5}));
    EXPECT_EQ(d.start, QStringLiteral("15:00"));
    EXPECT_EQ(d.end, QStringLiteral("17:00"));
    EXPECT_EQ(d.protection, ProtectionLevel::Regret);
    EXPECT_TRUE(d.enabled);
    // The preview comes from the default times: 15:00 to 17:00 is 120 minutes, shown as 2 hours.
    EXPECT_EQ(d.previewText(), QStringLiteral("下次触发窗口：15:00 – 17:00，时长 2 小时"));
    EXPECT_TRUE(d.overnightNote().isEmpty());
}

TEST(ScheduleDraft, PreviewAndOvernightNote)
{
    // The note stays empty unless the end, once wrapped into the day, comes before the start.
    // Equal times mean a whole day of 24 hours, not an empty or an overnight window.
    struct Case {
        const char* start;
        const char* end;
        QString preview;
        QString note;
    };
    // Durations are rounded to the nearest hour with halves going up: 90 minutes give 2, 150 give
    // 3, 30 give 1 and 29 give 0. Overnight the end counts as the next day, so 22:00 to 06:00 is
    // 360 + 1440 - 1320 = 480 minutes, or 8 hours.
    const Case cases[] = {
        {"22:00", "06:00", QStringLiteral("下次触发窗口：22:00 – 次日 06:00，时长 8 小时"),
         QStringLiteral("跨天生效 · 结束于次日 06:00")},
        {"09:00", "09:00", QStringLiteral("下次触发窗口：09:00，时长 24 小时"), QString()},
        {"09:00", "10:30", QStringLiteral("下次触发窗口：09:00 – 10:30，时长 2 小时"), QString()},
        {"09:00", "11:30", QStringLiteral("下次触发窗口：09:00 – 11:30，时长 3 小时"), QString()},
        {"09:00", "09:30", QStringLiteral("下次触发窗口：09:00 – 09:30，时长 1 小时"), QString()},
        {"09:00", "09:29", QStringLiteral("下次触发窗口：09:00 – 09:29，时长 0 小时"), QString()},
        // Typed times are wrapped into the day before they are shown: 25:00 is 01:00, not an overnight window.
        {"25:00", "17:00", QStringLiteral("下次触发窗口：01:00 – 17:00，时长 16 小时"), QString()},
        {"9", "-1:00", QStringLiteral("下次触发窗口：09:00 – 23:00，时长 14 小时"), QString()},
        {"999999999999999999", "1", QStringLiteral("下次触发窗口：18:07 – 次日 01:00，时长 7 小时"),
         QStringLiteral("跨天生效 · 结束于次日 01:00")},
    };
    for (const Case& c : cases) {
        const ScheduleDraft d = draft(QString::fromLatin1(c.start), QString::fromLatin1(c.end));
        EXPECT_EQ(d.previewText(), c.preview) << c.start << ' ' << c.end;
        EXPECT_EQ(d.overnightNote(), c.note) << c.start << ' ' << c.end;
    }
}

// The drawer normalises a typed time on return and on focus loss with the kit's rule.
TEST(ScheduleDraft, NormalizeTime)
{
    // One or two digits are an hour, and in 930 the last two digits are the minutes. Values
    // outside the day wrap: 25:00 is 1500 - 1440 = 60 minutes, and -1:00 is 1440 - 60 = 1380, or
    // 23:00. Text without a number gives 00:00, as do twenty nines, which no 64-bit integer can
    // hold; eighteen nines fit and still yield a time of day.
    const std::pair<const char*, const char*> cases[] = {
        {"9", "09:00"},
        {"9:5", "09:05"},
        {"930", "09:30"},
        {"0900", "09:00"},
        {"25:00", "01:00"},
        {"-1:00", "23:00"},
        {"abc", "00:00"},
        {"", "00:00"},
        {"23:59", "23:59"},
        {"99999999999999999999", "00:00"},
        {"999999999999999999", "18:07"},
    };
    for (const auto& [typed, expected] : cases)
        EXPECT_EQ(TimeField::normalize(QString::fromLatin1(typed)), QString::fromLatin1(expected)) << typed;
}

TEST(ScheduleDraft, OverlapWithEnabledSchedulesOnSharedWeekdays)
{
    struct Case {
        const char* name;
        ScheduleDraft draft;
        std::vector<FocusSchedule> list;
        std::optional<QString> expected;
    };
    // Windows are half-open, so one ending at 600 does not meet one starting at 600. The part of
    // 22:00 to 06:00 after midnight is compared under the draft's own weekday numbers, and so
    // meets 05:00 to 07:00 on day 1. When several schedules conflict, list order decides and not
    // start time: b is reported although c starts earlier.
    const Case cases[] = {
        {"half-open windows touch", draft("09:00", "10:00"), {stored("a", {1}, 600, 660)}, std::nullopt},
        {"plain overlap", draft("09:00", "10:00"), {stored("a", {1}, 570, 660)}, QStringLiteral("a")},
        {"overnight tail", draft("22:00", "06:00"), {stored("a", {1}, 300, 420)}, QStringLiteral("a")},
        {"other weekday", draft("22:00", "06:00"), {stored("a", {2}, 300, 420)}, std::nullopt},
        {"whole day", draft("09:00", "09:00"), {stored("a", {1, 3}, 0, 1)}, QStringLiteral("a")},
        {"disabled stored", draft("09:00", "10:00"), {stored("a", {1}, 540, 600, false)}, std::nullopt},
        {"first in list order",
         draft("09:00", "12:00"),
         {stored("a", {2}, 540, 600), stored("b", {1}, 600, 660), stored("c", {1}, 540, 600)},
         QStringLiteral("b")},
    };
    for (const Case& c : cases) {
        // Only the id is compared, and a result without a conflict has none to read.
        const auto found = c.draft.overlapping(c.list);
        EXPECT_EQ(found ? std::optional<QString>(found->id) : std::nullopt, c.expected) << c.name;
    }

    // A switched-off draft never conflicts; the edited schedule does not conflict with itself.
    ScheduleDraft off = draft("09:00", "10:00");
    off.enabled = false;
    EXPECT_FALSE(off.overlapping({stored("a", {1}, 540, 600)}));
    const FocusSchedule self = stored("me", {1}, 540, 600);
    // The draft comes from the stored schedule itself, so its unchanged window covers the same
    // minutes. Without the exception for itself no edit could be saved at its old time, while
    // another schedule at 550 to 560 must still be found.
    ScheduleDraft edit = ScheduleDraft::of(self);
    EXPECT_FALSE(edit.overlapping({self}));
    EXPECT_TRUE(edit.overlapping({self, stored("other", {1}, 550, 560)}));
}

TEST(ScheduleDraft, CheckRefusesWithTheToastTexts)
{
    const std::vector<FocusSchedule> list{stored("a", {1}, 540, 600)};
    ScheduleDraft d = draft("09:00", "10:00");
    EXPECT_EQ(d.check(list), std::optional(ScheduleDraftError::Overlap));
    // Without weekdays the draft shares no day with the list, so the refusal changes from Overlap
    // to Invalid.
    d.days.clear();
    EXPECT_EQ(d.check(list), std::optional(ScheduleDraftError::Invalid));
    // This window is clear of the stored one, which leaves the label as the only ground for
    // refusal.
    d = draft("12:00", "13:00");
    d.label = QStringLiteral("   ");
    EXPECT_EQ(d.check(list), std::optional(ScheduleDraftError::Invalid));
    // The ideographic space U+3000 and the tab count as blank, just like ordinary spaces.
    d.label = QStringLiteral("\u3000\t");
    EXPECT_EQ(d.check(list), std::optional(ScheduleDraftError::Invalid));
    d.label = QStringLiteral("\n");
    EXPECT_EQ(d.check(list), std::nullopt); // a line break is not a blank
    EXPECT_EQ(ScheduleDraft::errorToast(ScheduleDraftError::Invalid), QStringLiteral("请填写标题并选择生效星期"));
    EXPECT_EQ(ScheduleDraft::errorToast(ScheduleDraftError::Overlap), QStringLiteral("定时规则时间重叠，无法保存"));
}

TEST(ScheduleDraft, BuildNewAndEdited)
{
    ScheduleDraft d = draft("25:00", "17:00", {5, 1, 3});
    d.label = QStringLiteral("\u3000 深度工作 ");
    const FocusSchedule made = d.build(1772442000123);
    // A new schedule takes its id from the number passed to build, with an s in front.
    EXPECT_EQ(made.id, QStringLiteral("s1772442000123"));
    EXPECT_EQ(made.days, (std::vector<qint64>{1, 3, 5}));
    EXPECT_EQ(made.startMin, 60); // never stored as 1500
    EXPECT_EQ(made.endMin, 1020);
    EXPECT_EQ(made.label, QStringLiteral("深度工作"));
    EXPECT_EQ(made.protection, ProtectionLevel::Regret);
    EXPECT_FALSE(made.user.has_value());

    // Saturday and Sunday are stored out of order here; the draft keeps weekdays in a set, so
    // build returns them ascending.
    FocusSchedule original = stored("s42", {6, 0}, 1320, 360);
    original.protection = ProtectionLevel::Strict;
    original.user = QStringLiteral("bob");
    const ScheduleDraft edit = ScheduleDraft::of(original);
    EXPECT_EQ(edit.start, QStringLiteral("22:00"));
    EXPECT_EQ(edit.end, QStringLiteral("06:00"));
    EXPECT_EQ(edit.protection, ProtectionLevel::Strict);
    // The argument plays no part for an edited schedule: the id s42 survives, and so do the
    // protection and the user, which must not be lost by opening and saving.
    const FocusSchedule saved = edit.build(1);
    EXPECT_EQ(saved.id, QStringLiteral("s42"));
    EXPECT_EQ(saved.days, (std::vector<qint64>{0, 6}));
    EXPECT_EQ(saved.protection, ProtectionLevel::Strict);
    EXPECT_EQ(saved.user, std::optional<QString>(QStringLiteral("bob")));
}
