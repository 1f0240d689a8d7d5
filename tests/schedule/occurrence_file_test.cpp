#include <gtest/gtest.h>

#include "schedule/local_calendar.h"
#include "schedule/occurrence_file.h"
#include "schedule/schedule_test_support.h"

namespace tolvane {
namespace {

using test::berlin;
using test::berlinTime;
using test::utcTime;

// Anything that is not such a file is refused as a whole, never read as something else: a window start
// given as text would otherwise make a claim of the whole day, and a number out of range cannot convert.
TEST(OccurrenceFileTest, RefusesWhatIsNotSuchAFile)
{
    const char* const refused[] = {
        "",
        "[]",
        "{\"claimed\": {}}",
        "{\"claimed\": [7]}",
        R"({"claimed": [{"schedule": "p", "date": "2026-03-04", "startMin": "540", "minutes": 60}]})",
        R"({"claimed": [{"schedule": "p", "date": "2026-03-04", "startMin": 540, "minutes": 1e300}]})",
        R"({"claimed": [{"schedule": "p", "date": "2026-03-04", "startMin": 540.5, "minutes": 60}]})",
        R"({"claimed": [{"schedule": "p", "date": "2026-03-04", "startMin": -1, "minutes": 60}]})",
        R"({"claimed": [{"schedule": "p", "date": "2026-03-04", "startMin": 540}]})",
        R"({"claimed": [{"schedule": "p", "date": "2026-02-30"}]})",
        R"({"claimed": [{"schedule": "", "date": "2026-03-04"}]})",
        R"({"claimed": [{"schedule": 5, "date": "2026-03-04"}]})",
        R"({"claimed": [{"schedule": "p", "start": "soon"}]})",
        R"({"claimed": [{"schedule": "p", "start": "2026-03-04T08:00:00Z", "claimedAt": -1}]})",
        R"({"claimed": [{"schedule": "p", "start": "2026-03-04T08:00:00Z", "claimedAt": 1e300}]})",
        R"({"claimed": [{"schedule": "p", "start": "2026-03-04T08:00:00Z", "bootId": 3, "claimedAt": 1}]})",
        R"({"occurrences": {"p": 20260304}})",
        R"({"occurrences": ["p"]})",
        R"({"session": "p"})",
        R"({"session": {"schedule": "p", "start": "2026-03-04T08:00:00Z", "startedAt": "2026-03-04T08:00:00Z",
             "end": "2026-03-04T16:00:00Z"}})",
        R"({"session": {"schedule": "p", "start": "2026-03-04T08:00:00Z", "occurrenceEnd": "2026-03-04T16:00:00Z",
             "startedAt": "2026-03-04T08:00:00Z", "end": "2026-03-04T16:00:00Z", "bootEnd": "12"}})",
    };
    const char* const windows[] = {
        R"([1, 540, 1020])",
        R"({"days": [1], "startMin": 540})",
        R"({"days": 1, "startMin": 540, "endMin": 1020})",
        R"({"days": [7], "startMin": 540, "endMin": 1020})",
        R"({"days": [1.5], "startMin": 540, "endMin": 1020})",
        R"({"days": ["1"], "startMin": 540, "endMin": 1020})",
        R"({"days": [1], "startMin": 1440, "endMin": 1020})",
        R"({"days": [1], "startMin": 540, "endMin": -1})",
    };
    for (const char* bytes : refused)
        EXPECT_FALSE(OccurrenceFile::decode(QByteArray(bytes), berlin())) << bytes;
    for (const char* window : windows) {
        const QByteArray bytes = QByteArray(R"({"session": {"schedule": "p", "start": "2026-03-04T08:00:00Z",
                "occurrenceEnd": "2026-03-04T16:00:00Z", "startedAt": "2026-03-04T08:00:00Z",
                "end": "2026-03-04T16:00:00Z", "window": )") +
                                 window + "}}";
        EXPECT_FALSE(OccurrenceFile::decode(bytes, berlin())) << window;
    }
}

// The older forms: a date per schedule, and a date with the window's start and length, whose start is
// placed on the local clock (in spring's skipped hour, at the jump).
TEST(OccurrenceFileTest, ReadsTheOlderForms)
{
    const std::optional<OccurrenceFile> file = OccurrenceFile::decode(R"({
        "occurrences": {"d": "2026-03-03"},
        "claimed": [{"schedule": "p", "date": "2026-03-04", "startMin": 540, "minutes": 480},
                    {"schedule": "g", "date": "2026-03-29", "startMin": 150, "minutes": 30},
                    {"schedule": "w", "date": "2026-03-05"}],
        "session": {"schedule": "p", "date": "2026-03-04", "startMin": 540, "minutes": 480,
                    "startedAt": "2026-03-04T09:00:03.000Z", "end": "2026-03-04T16:00:00.000Z"}})",
                                                                      berlin());
    ASSERT_TRUE(file);
    const std::vector<OccurrenceClaim> claims{
        {QStringLiteral("d"), {}, QDate(2026, 3, 3), {}, std::nullopt},
        {QStringLiteral("p"), berlinTime(2026, 3, 4, 9, 0), std::nullopt, {}, std::nullopt},
        {QStringLiteral("g"), utcTime(2026, 3, 29, 1, 0), std::nullopt, {}, std::nullopt},
        {QStringLiteral("w"), {}, QDate(2026, 3, 5), {}, std::nullopt},
    };
    EXPECT_EQ(file->claims, claims);
    ASSERT_TRUE(file->session);
    EXPECT_EQ(file->session->occurrenceStart, berlinTime(2026, 3, 4, 9, 0));
    EXPECT_EQ(file->session->occurrenceEnd, berlinTime(2026, 3, 4, 17, 0));
    EXPECT_EQ(file->session->end, berlinTime(2026, 3, 4, 17, 0));
    EXPECT_FALSE(file->session->bootEnd);
}

TEST(OccurrenceFileTest, WhatIsWrittenReadsBack)
{
    OccurrenceFile file;
    file.claims = {
        {QStringLiteral("p"), berlinTime(2026, 3, 4, 9, 0), std::nullopt, QStringLiteral("b1"), 3600.25},
        {QStringLiteral("d"), {}, QDate(2026, 3, 3), {}, std::nullopt},
    };
    file.session = HeldSession{QStringLiteral("p"),
                               berlinTime(2026, 3, 4, 9, 0),
                               berlinTime(2026, 3, 4, 17, 0),
                               berlinTime(2026, 3, 4, 9, 0, 3).addMSecs(250),
                               berlinTime(2026, 3, 4, 17, 0),
                               QStringLiteral("b1"),
                               28803.5,
                               FollowedWindow{{1, 2, 3, 4, 5}, 540, 1020}};
    const std::optional<OccurrenceFile> reread = OccurrenceFile::decode(file.encode(), berlin());
    ASSERT_TRUE(reread);
    EXPECT_EQ(*reread, file);
    // A start is an absolute time: read in another zone, it is the same occurrence.
    EXPECT_EQ(OccurrenceFile::decode(file.encode(), QTimeZone("America/New_York")), reread);
}

// The window a held session follows is kept as the occurrences it gives: each weekday once, in order, and
// its minutes wrapped into the day, so a schedule that differs only in how it spells them is not an edit.
TEST(OccurrenceFileTest, AFollowedWindowIsKeptAsTheOccurrencesItGives)
{
    const FollowedWindow window{{1, 5}, 1380, 60};
    EXPECT_EQ(FollowedWindow::of({5, 1, 9, 5, -1}, TimeWindow::unwrapped(-60, 1500)), window);
    const std::optional<OccurrenceFile> file = OccurrenceFile::decode(R"({"session": {"schedule": "p",
        "start": "2026-03-04T08:00:00Z", "occurrenceEnd": "2026-03-04T16:00:00Z",
        "startedAt": "2026-03-04T08:00:00Z", "end": "2026-03-04T16:00:00Z",
        "window": {"days": [5, 1, 5], "startMin": 1380, "endMin": 60}}})",
                                                                      berlin());
    ASSERT_TRUE(file && file->session);
    EXPECT_EQ(file->session->window, window);
}

// An occurrence begins when the local clock first reads its start, or jumps over it.
TEST(OccurrenceFileTest, AnOccurrenceKnowsWhenItBegan)
{
    const struct {
        const char* name;
        TimeWindow window;
        QDateTime at;
        QDateTime start;
    } cases[] = {
        {"a day window", TimeWindow(540, 1020), berlinTime(2026, 3, 4, 10, 0), berlinTime(2026, 3, 4, 9, 0)},
        {"overnight, after midnight", TimeWindow(1320, 360), berlinTime(2026, 3, 5, 1, 0),
         berlinTime(2026, 3, 4, 22, 0)},
        {"all day", TimeWindow(0, 0), berlinTime(2026, 3, 4, 10, 0), berlinTime(2026, 3, 4, 0, 0)},
        {"starting in the skipped hour", TimeWindow(150, 240), utcTime(2026, 3, 29, 1, 30), utcTime(2026, 3, 29, 1, 0)},
        {"in the repeated hour, second pass", TimeWindow(135, 160), utcTime(2026, 10, 25, 1, 20),
         utcTime(2026, 10, 25, 0, 15)},
    };
    const std::vector<qint64> everyDay{0, 1, 2, 3, 4, 5, 6};
    for (const auto& c : cases) {
        const std::optional<WindowOccurrence> occurrence = weeklyOccurrenceAt(everyDay, c.window, c.at, berlin());
        ASSERT_TRUE(occurrence) << c.name;
        EXPECT_EQ(occurrence->start, c.start) << c.name;
    }
}

} // namespace
} // namespace tolvane
