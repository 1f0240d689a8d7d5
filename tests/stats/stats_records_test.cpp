/*
 * Pins down how statistics look as JSON and how strictly they are read back. Tests of single types
 * hand small literals through parse to a fromJson and look at whether a value comes out; tests of
 * the file record into a StatsLog and compare its toJson, or read that text into a second log.
 * Strictness differs by level: a record or row with a bad member is refused whole, while a
 * snapshot falls back to defaults part by part. The tests share no state, so each builds its own
 * log, with UTC as its zone.
 */
#include "base/iso_date.h"
#include "base/json_writer.h"
#include "model/stat_event.h"
#include "model/stat_event_record.h"
#include "stats/daily_bucket.h"
#include "stats/ranked_count.h"
#include "stats/stats_log.h"
#include "stats/stats_snapshot.h"
#include "support/iso_times.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QTimeZone>

namespace tolvane {
namespace {

using test::utc;

// Text that is no valid JSON, or has an array at the top, comes out as an empty object and raises
// nothing. A typo in a literal can therefore make a case that expects a refusal pass for the wrong
// reason.
QJsonValue parse(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Rows are matched by position, so the order of allCases is pinned along with the words. A new
// kind needs its row at the same place here.
TEST(StatEvent, StoredValuesAndLabelsInOrder)
{
    const std::vector<std::pair<const char*, const char*>> expected{
        {"session-start", "专注开始"}, {"session-end", "专注结束"},   {"schedule-start", "定时开始"},
        {"schedule-end", "定时结束"},  {"app-blocked", "拦截应用"},   {"site-blocked", "拦截网站"},
        {"tamper", "异常事件"},        {"unlock-failed", "解锁失败"}, {"unlock-succeeded", "解锁成功"}};
    const auto cases = allCases<StatEvent>();
    // Has to stop the test on a mismatch, since the loop runs to cases.size() and indexes expected
    // with it.
    ASSERT_EQ(cases.size(), expected.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(storedValue(cases[i]), QString::fromLatin1(expected[i].first));
        EXPECT_EQ(label(cases[i]), QString::fromUtf8(expected[i].second));
        EXPECT_EQ(enumFromStored<StatEvent>(QString::fromLatin1(expected[i].first)), cases[i]);
    }
    // The way back from text is exact: neither a camel-case spelling nor a capital letter finds a
    // kind.
    EXPECT_FALSE(enumFromStored<StatEvent>(u"sessionStart"));
    EXPECT_FALSE(enumFromStored<StatEvent>(u"Tamper"));
}

// The name also becomes part of the googletest name, so it must be unique in the list and made of
// letters and digits.
struct EventCase {
    const char* name;
    const char* json;
    bool reads;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// EventCase. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const EventCase& c, std::ostream* os)
{
    *os << c.name;
}

class EventJson : public ::testing::TestWithParam<EventCase> {};

TEST_P(EventJson, ReadsOrFails)
{
    EXPECT_EQ(StatEventRecord::fromJson(parse(GetParam().json)).has_value(), GetParam().reads) << GetParam().json;
}

// The first four are read: a null optional counts as absent, an unknown key is skipped and a time
// may carry an offset. The others each break one member: a required one missing or null, a value
// of the wrong type, a time with a fraction or without a clock part, or a duration of 1.5, which
// is refused and not rounded.
INSTANTIATE_TEST_SUITE_P(
    Cases, EventJson,
    ::testing::Values(
        EventCase{"minimal", R"({"id":"a","type":"tamper","at":"2026-01-01T00:00:00Z"})", true},
        EventCase{"offset", R"({"id":"a","type":"tamper","at":"2026-01-01T08:00:00+08:00"})", true},
        EventCase{"nullOptionals",
                  R"({"id":"a","type":"tamper","at":"2026-01-01T00:00:00Z","name":null,"durationMs":null})", true},
        EventCase{"unknownKeyIgnored", R"({"id":"a","type":"tamper","at":"2026-01-01T00:00:00Z","x":[1]})", true},
        EventCase{"noId", R"({"type":"tamper","at":"2026-01-01T00:00:00Z"})", false},
        EventCase{"nullType", R"({"id":"a","type":null,"at":"2026-01-01T00:00:00Z"})", false},
        EventCase{"noAt", R"({"id":"a","type":"tamper"})", false},
        EventCase{"camelType", R"({"id":"a","type":"sessionStart","at":"2026-01-01T00:00:00Z"})", false},
        EventCase{"fractionalDate", R"({"id":"a","type":"tamper","at":"2026-01-01T00:00:00.500Z"})", false},
        EventCase{"dateOnly", R"({"id":"a","type":"tamper","at":"2026-01-01"})", false},
        EventCase{"numericId", R"({"id":5,"type":"tamper","at":"2026-01-01T00:00:00Z"})", false},
        EventCase{"badMode", R"({"id":"a","type":"tamper","at":"2026-01-01T00:00:00Z","mode":"Pomodoro"})", false},
        EventCase{"numericName", R"({"id":"a","type":"tamper","at":"2026-01-01T00:00:00Z","name":3})", false},
        EventCase{"fractionalDuration",
                  R"({"id":"a","type":"session-end","at":"2026-01-01T00:00:00Z","durationMs":1.5})", false},
        EventCase{"textDuration", R"({"id":"a","type":"session-end","at":"2026-01-01T00:00:00Z","durationMs":"5"})",
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StatEventRecord, WritesOnlyTheMembersItHas)
{
    const StatEventRecord bare{QStringLiteral("X"), StatEvent::Tamper, utc("2026-01-01T00:00:00Z")};
    // QJsonObject returns its keys sorted, whatever the order of insertion. Optional members
    // without a value are left out, not written as null.
    EXPECT_EQ(bare.toJson().keys(), (QStringList{"at", "id", "type"}));

    // Gives the optional members values too, so that one lost on the way out or back shows up in
    // the comparison.
    const StatEventRecord full{QStringLiteral("Y"),    StatEvent::SessionStart, utc("2026-03-04T05:06:07Z"),
                               QStringLiteral("学习"), QStringLiteral("h"),     QStringLiteral("r"),
                               FocusMode::Oneoff,      qint64(1500000)};
    EXPECT_EQ(StatEventRecord::fromJson(full.toJson()), full);
}

TEST(StatsSnapshot, EmptyObjectReadsAsEmptyVersionOne)
{
    const auto snapshot = StatsSnapshot::fromJson(QJsonObject());
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(*snapshot, StatsSnapshot());
    // Anything missing inside an object takes its default, but a value that is no object gives no
    // snapshot.
    EXPECT_FALSE(StatsSnapshot::fromJson(QJsonValue(3)));
}

TEST(StatsSnapshot, OneBadEventEmptiesTheListButKeepsTotals)
{
    // The second event has no "at", which costs the valid first one its place too. Among the
    // totals, "7" is text and reads as 0, while the five numbers beside it are kept.
    const auto snapshot = StatsSnapshot::fromJson(parse(R"({
        "version": 2,
        "totals": {"blocked": "7", "focusMs": 120000, "sessions": 3, "tamper": 1, "unlockFailed": 2,
                   "unlockSucceeded": 4},
        "events": [{"id":"a","type":"tamper","at":"2026-01-01T00:00:00Z"}, {"id":"b","type":"tamper"}]})"));
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->version, 2);
    EXPECT_TRUE(snapshot->events.empty());
    EXPECT_EQ(snapshot->totals, (StatTotals{0, 120000, 3, 1, 2, 4}));

    // Parts of the wrong kind are no failure either; the totals then read as zeros.
    const auto notObject = StatsSnapshot::fromJson(parse(R"({"totals": [1], "events": {}})"));
    ASSERT_TRUE(notObject);
    EXPECT_EQ(notObject->totals, StatTotals());
}

TEST(StatTotals, FocusMinutesRoundTowardZero)
{
    // 119999 ms is one millisecond short of two minutes and counts as 1; 59999 ms in a day's
    // bucket counts as 0.
    EXPECT_EQ((StatTotals{0, 119999, 0, 0, 0, 0}).focusMinutes(), 1);
    EXPECT_EQ((StatTotals{0, 120000, 0, 0, 0, 0}).focusMinutes(), 2);
    EXPECT_EQ((DailyBucket{"2026-01-01", 0, 59999, 0}).focusMinutes(), 0);
}

TEST(DailyBucketAndRankedCount, EveryKeyIsRequired)
{
    const DailyBucket bucket{QStringLiteral("2026-01-02"), 3, 60000, 9};
    EXPECT_EQ(DailyBucket::fromJson(bucket.toJson()), bucket);
    // One key short of what toJson writes, and the bucket is refused; the totals of a snapshot
    // would read a default instead.
    EXPECT_FALSE(DailyBucket::fromJson(parse(R"({"day":"2026-01-02","blocked":3,"focusMs":1})")));
    const RankedCount line{QStringLiteral("x.com"), 4};
    EXPECT_EQ(RankedCount::fromJson(line.toJson()), line);
    EXPECT_FALSE(RankedCount::fromJson(parse(R"({"name":"x.com","count":"4"})")));
}

// The file's exact bytes: sorted keys, two-space indentation, whole-second UTC dates, "/" escaped.
TEST(StatsFile, LayoutIsExact)
{
    StatsLog log(2000, QTimeZone::utc());
    log.record(StatEvent::SiteBlocked, {.id = QStringLiteral("E1"),
                                        .host = QStringLiteral("news.example"),
                                        .reason = QStringLiteral("https://news.example/a"),
                                        .at = utc("2026-02-03T04:05:06Z")});
    // The 789 ms are dropped on writing, so the file says 05:00:00. This event alone supplies the
    // totals "focusMs" 1500000 and "sessions" 1; the blocked site supplies "blocked" 1.
    log.record(StatEvent::SessionEnd, {.id = QStringLiteral("E2"),
                                       .name = QStringLiteral("学习"),
                                       .mode = FocusMode::Pomodoro,
                                       .durationMs = 1500000,
                                       .at = QDateTime(QDate(2026, 2, 3), QTime(5, 0, 0, 789), QTimeZone::utc())});
    // The line break before the closing delimiter belongs to the literal: the file ends with a
    // newline.
    const QByteArray expected = R"({
  "events": [
    {
      "at": "2026-02-03T04:05:06Z",
      "host": "news.example",
      "id": "E1",
      "reason": "https:\/\/news.example\/a",
      "type": "site-blocked"
    },
    {
      "at": "2026-02-03T05:00:00Z",
      "durationMs": 1500000,
      "id": "E2",
      "mode": "pomodoro",
      "name": "学习",
      "type": "session-end"
    }
  ],
  "totals": {
    "blocked": 1,
    "focusMs": 1500000,
    "sessions": 1,
    "tamper": 0,
    "unlockFailed": 0,
    "unlockSucceeded": 0
  },
  "version": 1
}
)";
    EXPECT_EQ(QString::fromUtf8(log.toJson()), QString::fromUtf8(expected));
}

TEST(StatsFile, EscapesLikeJson)
{
    StatsLog log(2000, QTimeZone::utc());
    log.record(StatEvent::Tamper, {.id = QStringLiteral("E"),
                                   .reason = QString::fromUtf8("a\"b\\c/d\ne\rf\tg\x01h\x1f\x7f\u4e2d\b\f"),
                                   .at = utc("2026-01-01T00:00:00Z")});
    EXPECT_TRUE(log.toJson().contains(R"("reason": "a\"b\\c\/d\ne\rf\tg\u0001h\u001f)"
                                      "\x7f\xe4\xb8\xad"
                                      R"(\b\f")"));
}

// Texts that need escaping come back from the file exactly as they were recorded.
TEST(StatsFile, AwkwardTextsSurviveTheFile)
{
    const std::vector<QString> texts{QStringLiteral("quote \" and back\\slash"),
                                     QStringLiteral("a/b//c"),
                                     QStringLiteral("line\nbreak\rret"),
                                     QString(QChar(0x01)) + QChar(0x1F) + QChar(0x7F),
                                     QStringLiteral("\u2028\u2029\u00A0x"),
                                     QStringLiteral("😀👩‍💻 中文"),
                                     QStringLiteral("\b\f")};
    StatsLog log(2000, QTimeZone::utc());
    // Goes up once per event, keeping ids and times distinct. The first event falls on
    // 2000-01-01T00:00:00Z, and seven texts times nine kinds make 63 events.
    qint64 second = 1;
    for (const QString& text : texts) {
        // Members of a braced list are evaluated from left to right, so the increment in .at comes
        // after .id and .durationMs have used the old number. Moving .at forward would shift them.
        for (const StatEvent type : allCases<StatEvent>())
            log.record(type, {.id = text + QString::number(second),
                              .name = text,
                              .host = text,
                              .reason = text,
                              .mode = FocusMode::Schedule,
                              .durationMs = second * 1000,
                              .at = utc("1999-12-31T23:59:59Z").addSecs(second++)});
    }
    const StatsLog back = StatsLog::fromJson(log.toJson(), 2000, QTimeZone::utc());
    // Guards the loop below, which indexes both lists up to the length of the written one.
    ASSERT_EQ(back.recordedCount(), log.recordedCount());
    const std::vector<StatEventRecord> written = log.snapshot().events;
    const std::vector<StatEventRecord> read = back.snapshot().events;
    for (std::size_t i = 0; i < written.size(); ++i) {
        EXPECT_EQ(read[i].id, written[i].id) << i;
        EXPECT_EQ(read[i].name, written[i].name) << i;
        EXPECT_EQ(read[i].reason, written[i].reason) << i;
        EXPECT_EQ(read[i].at, written[i].at) << i;
    }
    // A comparison with the literal itself, since a text already changed while being recorded
    // would be equal on both sides above.
    EXPECT_EQ(read.front().name, std::optional<QString>(QStringLiteral("quote \" and back\\slash")));
}

} // namespace
} // namespace tolvane
