/*
 * Checks the statistics log along the path an event takes: recording trims texts and limits
 * durations, queries read the kept events and the counters, files carry both across a restart, and
 * merging brings in a snapshot from elsewhere. Most tests build their own StatsLog, feed it events
 * at fixed times from at(), and compare whole records, totals or buckets. Two things run side by
 * side throughout: a bounded list of events, and totals that keep counting what the list has
 * dropped. The file tests work in a temporary home, and look for the stats.json.broken-* copy
 * whenever a file is unusable or read with losses. The merge tests share a fixture whose helper
 * builds snapshots of site blocks.
 */
#include "base/iso_date.h"
#include "log/log.h"
#include "platform/app_paths.h"
#include "stats/stats_log.h"
#include "support/bounded_fifo.h"
#include "support/iso_times.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimeZone>

namespace tolvane {
namespace {

using test::utc;

// Eight hours ahead of UTC without clock changes in 2026, so a local day begins at 16:00 UTC of
// the day before.
const QTimeZone shanghai("Asia/Shanghai");

// Gives fixed instants, so expectations can name exact times and order: at(0) is midnight UTC on 1
// January 2026, and at(86400) is the start of the 2nd.
QDateTime at(qint64 secondsAfterBase)
{
    return utc("2026-01-01T00:00:00Z").addSecs(secondsAfterBase);
}

// A file that cannot be opened reads as empty, just like an empty file. Tests that compare
// contents before and after rely on this where the file does not exist.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The ASSERT inside leaves only this function, not the test calling it. Callers wrap the call in
// ASSERT_NO_FATAL_FAILURE, without which a test would go on with no file written.
void writeFile(const QString& path, const QByteArray& bytes)
{
    // Opening for writing does not create missing directories, so the parent is made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Lists ids in the order the snapshot holds them, which lets a merge test check order and
// membership in one comparison.
QStringList ids(const StatsLog& log)
{
    QStringList result;
    for (const StatEventRecord& event : log.snapshot().events)
        result.append(event.id);
    return result;
}

// One input text and what the log should keep of it. An absent stored value means that the field
// ends up unset, not that it holds an empty string.
struct TextCase {
    const char* name;
    std::optional<QString> input;
    std::optional<QString> stored;
};

// Text is trimmed first and cut second, and a text with nothing left becomes unset. Two cuts
// apply: 200 visible characters and a ceiling on UTF-16 units, whichever is reached first.
TEST(StatsLogRecord, TextLimits)
{
    const QString longReason(300, u'x');
    const QString combining = QString(QStringLiteral("e\u0301")).repeated(250);
    // Worked numbers: an e with one accent is 2 units, so 200 of them are exactly 400 units. With
    // three accents it is 4 units, so the unit ceiling stops at 100 characters. A single character
    // of 1301 units has no boundary to cut at, so it is cut inside, to the e and 399 marks. In
    // cutNotRetrimmed the 200th character is the space, and it stays because trimming is already
    // done.
    const std::vector<TextCase> cases{
        {"none", std::nullopt, std::nullopt},
        {"spaces", QStringLiteral("   "), std::nullopt},
        {"ideographicSpace", QStringLiteral("\u3000"), std::nullopt},
        {"trimmed", QStringLiteral(" \tSafari\u00A0"), QStringLiteral("Safari")},
        {"lineBreakStays", QStringLiteral("\t\n"), QStringLiteral("\n")},
        {"longCut", longReason, QString(200, u'x')},
        {"graphemes", combining, QString(QStringLiteral("e\u0301")).repeated(200)},
        {"cutNotRetrimmed", QString(199, u'a') + QStringLiteral(" b"), QString(199, u'a') + u' '},
        // At most 400 UTF-16 units, however many marks a character carries, cut between characters.
        {"marksCutBetweenCharacters", (QStringLiteral("e") + QString(3, QChar(0x0301))).repeated(150),
         (QStringLiteral("e") + QString(3, QChar(0x0301))).repeated(100)},
        {"oneLongCharacterCut", QStringLiteral("e") + QString(1300, QChar(0x0301)),
         QStringLiteral("e") + QString(399, QChar(0x0301))},
    };
    for (const TextCase& c : cases) {
        StatsLog log;
        // The same input goes into three fields at once, which shows that name, host and reason
        // follow one rule.
        const StatEventRecord event =
            log.record(StatEvent::Tamper, {.name = c.input, .host = c.input, .reason = c.input});
        EXPECT_EQ(event.name, c.stored) << c.name;
        EXPECT_EQ(event.host, c.stored) << c.name;
        EXPECT_EQ(event.reason, c.stored) << c.name;
    }
}

// A duration is kept between 1 ms and 24 hours; zero and negative values become unset. The event
// itself still counts, so a session ending with a duration of -5 adds one session and no focus
// time.
TEST(StatsLogRecord, DurationLimitsAndCounters)
{
    struct Case {
        StatEvent type;
        std::optional<qint64> durationMs;
        std::optional<qint64> stored;
        // In braces the order is blocked, focusMs, sessions, tamper, unlockFailed,
        // unlockSucceeded.
        StatTotals totalsAfter;
    };
    // 90,000,000 ms is 25 hours and is stored as 86,400,000, and the total grows by the stored
    // value rather than the given one. A schedule's end adds focus time but no session. A
    // session's start keeps its duration on the event but adds nothing to the totals, otherwise
    // its time would count again at the end.
    const std::vector<Case> cases{
        {StatEvent::SessionEnd, 60000, 60000, {0, 60000, 1, 0, 0, 0}},
        {StatEvent::ScheduleEnd, 60000, 60000, {0, 60000, 0, 0, 0, 0}},
        {StatEvent::SessionEnd, 0, std::nullopt, {0, 0, 1, 0, 0, 0}},
        {StatEvent::SessionEnd, -5, std::nullopt, {0, 0, 1, 0, 0, 0}},
        {StatEvent::SessionEnd, 90'000'000, 86'400'000, {0, 86'400'000, 1, 0, 0, 0}},
        {StatEvent::SessionStart, 60000, 60000, {0, 0, 0, 0, 0, 0}},
        {StatEvent::AppBlocked, std::nullopt, std::nullopt, {1, 0, 0, 0, 0, 0}},
        {StatEvent::SiteBlocked, std::nullopt, std::nullopt, {1, 0, 0, 0, 0, 0}},
        {StatEvent::Tamper, std::nullopt, std::nullopt, {0, 0, 0, 1, 0, 0}},
        {StatEvent::UnlockFailed, std::nullopt, std::nullopt, {0, 0, 0, 0, 1, 0}},
        {StatEvent::UnlockSucceeded, std::nullopt, std::nullopt, {0, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        // A new log for each case makes the totals afterwards the effect of this one event.
        StatsLog log;
        const StatEventRecord event = log.record(c.type, {.durationMs = c.durationMs});
        EXPECT_EQ(event.durationMs, c.stored) << storedValue(c.type).toStdString();
        EXPECT_EQ(log.allTotals(), c.totalsAfter) << storedValue(c.type).toStdString();
    }
}

TEST(StatsLogRecord, FillsIdAndTimeAndKeepsGivenOnes)
{
    StatsLog log;
    // Taken before recording, so it is a lower bound for the time the log fills in.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const StatEventRecord fresh = log.record(StatEvent::Tamper);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                    .match(fresh.id)
                    .hasMatch());
    EXPECT_GE(fresh.at, before);
    // record() does not look for an id it already holds: the same id given twice makes two events.
    // Refusing repeats is the work of recordNew() and merge().
    const StatEventRecord given = log.record(StatEvent::Tamper, {.id = fresh.id, .at = at(5)});
    EXPECT_EQ(given.id, fresh.id);
    EXPECT_EQ(given.at, at(5));
    EXPECT_EQ(log.recordedCount(), 2);

    // 08:00 in Shanghai is midnight UTC. QDateTime compares instants, so the equality would hold
    // in either zone, and the time spec has to be checked separately to show the conversion to
    // UTC.
    const QDateTime local(QDate(2026, 1, 1), QTime(8, 0), shanghai);
    const StatEventRecord zoned = log.record(StatEvent::Tamper, {.at = local});
    EXPECT_EQ(zoned.at, local);
    EXPECT_EQ(zoned.at.timeSpec(), Qt::UTC);
}

// An event made ahead is recorded later as made, once by its id, however often it is offered: a held
// one, one offered twice in one list, and one held already but offered again after more events.
TEST(StatsLogRecord, AnEventMadeAheadIsRecordedOnceByItsId)
{
    // newEvent() needs no log, yet applies the same trimming and fills in an id, so what is
    // recorded later equals this record exactly.
    const StatEventRecord end = StatsLog::newEvent(
        StatEvent::SessionEnd, {.name = QStringLiteral("  学习 "), .durationMs = 90'000, .at = at(100)});
    EXPECT_EQ(end.name, QStringLiteral("学习"));
    EXPECT_EQ(end.at, at(100));
    EXPECT_FALSE(end.id.isEmpty());
    EXPECT_NE(StatsLog::newEvent(StatEvent::SessionEnd).id, end.id);
    const StatEventRecord other = StatsLog::newEvent(StatEvent::SessionEnd, {.durationMs = 1000, .at = at(200)});

    StatsLog log;
    log.record(StatEvent::AppBlocked, {.name = QStringLiteral("app"), .at = at(50)});
    // The return value is the number of events really added, here one for a list naming the same
    // event twice.
    EXPECT_EQ(log.recordNew({end, end}), 1);
    EXPECT_EQ(log.lastEvent(), end);
    log.record(StatEvent::Tamper, {.at = at(150)});
    // The tamper event now lies behind end in the list, so comparing with the last event alone
    // would not notice that end is held. Only other is new.
    EXPECT_EQ(log.recordNew({end, other}), 1);
    EXPECT_EQ(log.recordNew({other, end}), 0);
    EXPECT_EQ(log.lastEvent(), other);
    // The four are the app block, end, the tamper event and other. Focus time is 90,000 + 1,000
    // ms, so neither session was added twice.
    EXPECT_EQ(log.recordedCount(), 4);
    EXPECT_EQ(log.allTotals().sessions, 2);
    EXPECT_EQ(log.allTotals().focusMs, 91'000);
    EXPECT_EQ(log.counts().at(StatEvent::SessionEnd), 2);
}

// An event the capacity dropped is known only by its time: recordNew() passes over one that may be among
// them, as an import does, and records one later than all of them.
TEST(StatsLogRecord, RecordNewPassesOverWhatTheDroppedEventsMayHold)
{
    // With room for three, the block at 22 pushes out end and the block at 23 pushes out the block
    // at 20. What stays is 21, 22 and 23.
    StatsLog log(3);
    const StatEventRecord end = StatsLog::newEvent(StatEvent::SessionEnd, {.durationMs = 60'000, .at = at(10)});
    ASSERT_EQ(log.recordNew({end}), 1);
    // The end and the first block leave: the latest event dropped is the block at 20.
    for (int i = 0; i < 4; ++i)
        log.record(StatEvent::SiteBlocked, {.host = QStringLiteral("a.example"), .at = at(20 + i)});
    // The cases depend on this bound: at or before 20 an event may have been counted already,
    // after 20 it cannot have been.
    ASSERT_EQ(log.dropped().through, at(20));
    struct Case {
        const char* name;
        StatEventRecord event;
        qint64 recorded;
    };
    // The cases share one log, so the one that is recorded comes last. Adding it to the full log
    // drops an event at 21 and moves the bound, which would change what an earlier case shows.
    const Case cases[] = {
        {"the dropped end itself", end, 0},
        {"another event as old", StatsLog::newEvent(StatEvent::SessionEnd, {.at = at(10)}), 0},
        {"one as old as the latest dropped", StatsLog::newEvent(StatEvent::SessionEnd, {.at = at(20)}), 0},
        {"one a second later", StatsLog::newEvent(StatEvent::SessionEnd, {.durationMs = 1000, .at = at(21)}), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read anew for each case, because the totals carry over from one case to the next.
        const qint64 sessions = log.allTotals().sessions;
        EXPECT_EQ(log.recordNew({c.event}), c.recorded);
        EXPECT_EQ(log.allTotals().sessions, sessions + c.recorded);
    }
}

// The default capacity is 2000. With 2001 events the one at 0 leaves the list, so the first event
// is at 1, while the blocked total still says 2001.
TEST(StatsLogRecord, CapacityDropsTheOldestButTotalsKeepCounting)
{
    StatsLog log;
    for (int i = 0; i < 2001; ++i)
        log.record(StatEvent::AppBlocked, {.id = QString::number(i), .name = QStringLiteral("app"), .at = at(i)});
    EXPECT_EQ(log.recordedCount(), 2000);
    EXPECT_EQ(log.allTotals().blocked, 2001);
    EXPECT_EQ(log.firstEventAt(), at(1));
    EXPECT_EQ(log.lastEventAt(), at(2000));
    EXPECT_EQ(log.lastEvent()->id, QStringLiteral("2000"));

    // A negative capacity acts like zero: no event is kept, the counter rises all the same, and
    // first and last event are unset.
    StatsLog none(-3);
    none.record(StatEvent::Tamper);
    EXPECT_EQ(none.recordedCount(), 0);
    EXPECT_EQ(none.allTotals().tamper, 1);
    EXPECT_FALSE(none.firstEventAt());
    EXPECT_FALSE(none.lastEvent());
}

// Events come back newest first, and the kind is filtered before the limit is applied: two tamper
// events are 5 and 3, although the site block 4 lies between them. A negative limit gives an empty
// list.
TEST(StatsLogQueries, RecentAndCounts)
{
    StatsLog log;
    const StatEvent types[] = {StatEvent::Tamper, StatEvent::AppBlocked, StatEvent::Tamper, StatEvent::SiteBlocked,
                               StatEvent::Tamper};
    for (int i = 0; i < 5; ++i)
        log.record(types[i], {.id = QString::number(i + 1), .at = at(i)});

    auto idsOf = [](const std::vector<StatEventRecord>& events) {
        QStringList result;
        for (const auto& e : events)
            result.append(e.id);
        return result;
    };
    EXPECT_EQ(idsOf(log.recent(std::nullopt, 3)), (QStringList{"5", "4", "3"}));
    EXPECT_EQ(idsOf(log.recent(StatEvent::Tamper, 10)), (QStringList{"5", "3", "1"}));
    EXPECT_EQ(idsOf(log.recent(StatEvent::Tamper, 2)), (QStringList{"5", "3"}));
    EXPECT_TRUE(log.recent(std::nullopt, -1).empty());

    const auto counts = log.counts();
    // Kinds that were not recorded have an entry of zero too: nine entries here, from events of
    // three kinds. Callers can therefore use at() for a kind without events.
    EXPECT_EQ(counts.size(), 9u);
    EXPECT_EQ(counts.at(StatEvent::Tamper), 3);
    EXPECT_EQ(counts.at(StatEvent::SiteBlocked), 1);
    EXPECT_EQ(counts.at(StatEvent::UnlockSucceeded), 0);
}

// A bucket holds the day, the blocks, the focus milliseconds and the number of events. Days
// without events are present with zeros, so seven days give seven buckets, oldest first.
TEST(StatsLogQueries, DailyBucketsFollowTheLogsTimeZone)
{
    StatsLog log(2000, shanghai);
    // 2026-01-10 00:10 in Shanghai, a session that began the evening before.
    log.record(StatEvent::SessionEnd, {.durationMs = 30 * 60000, .at = utc("2026-01-09T16:10:00Z")});
    // 23:59 on the 9th in Shanghai, eleven minutes before the session end above but in another
    // bucket. The session's 30 minutes go whole to the 10th, the day it ended, and are not split
    // at midnight.
    log.record(StatEvent::SiteBlocked, {.host = QStringLiteral("a.com"), .at = utc("2026-01-09T15:59:00Z")});
    log.record(StatEvent::AppBlocked, {.at = utc("2026-01-04T16:00:00Z")}); // the 5th, seventh day back
    log.record(StatEvent::AppBlocked, {.at = utc("2026-01-04T15:59:59Z")}); // the 4th: outside
    log.record(StatEvent::ScheduleEnd, {.durationMs = 60000, .at = utc("2026-01-11T03:00:00Z")});

    // The reference time is 20:00 on the 11th in Shanghai. That day counts as the first of the
    // seven, so the window opens at local midnight on the 5th.
    const auto buckets = log.daily(7, utc("2026-01-11T12:00:00Z"));
    const std::vector<DailyBucket> expected{
        {"2026-01-05", 1, 0, 1}, {"2026-01-06", 0, 0, 0},       {"2026-01-07", 0, 0, 0},     {"2026-01-08", 0, 0, 0},
        {"2026-01-09", 1, 0, 1}, {"2026-01-10", 0, 1800000, 1}, {"2026-01-11", 0, 60000, 1},
    };
    EXPECT_EQ(buckets, expected);
    EXPECT_TRUE(log.daily(0, utc("2026-01-11T12:00:00Z")).empty());
    EXPECT_TRUE(log.daily(-2, utc("2026-01-11T12:00:00Z")).empty());
}

// An event's day comes from the offset in force at that event, and days are stepped by calendar
// date. Using the later offset of four hours for both would put the first event at 00:30 on the
// 8th and leave the 7th empty.
TEST(StatsLogQueries, DaysStayWholeAcrossDaylightSavingChanges)
{
    const QTimeZone newYork("America/New_York");
    StatsLog log(2000, newYork);
    // Clocks went forward on 2026-03-08: that local day lasts 23 hours.
    log.record(StatEvent::Tamper, {.at = utc("2026-03-08T04:30:00Z")}); // 23:30 on the 7th
    log.record(StatEvent::Tamper, {.at = utc("2026-03-09T03:30:00Z")}); // 23:30 on the 8th (EDT)
    const auto buckets = log.daily(3, utc("2026-03-09T12:00:00Z"));
    ASSERT_EQ(buckets.size(), 3u);
    EXPECT_EQ(buckets[0], (DailyBucket{"2026-03-07", 0, 0, 1}));
    EXPECT_EQ(buckets[1], (DailyBucket{"2026-03-08", 0, 0, 1}));
    EXPECT_EQ(buckets[2], (DailyBucket{"2026-03-09", 0, 0, 0}));
    // The same instant has another day key in UTC, the 8th instead of the 7th, so the zone must be
    // passed along with the time.
    EXPECT_EQ(StatsLog::dayKey(utc("2026-03-08T04:30:00Z"), QTimeZone::utc()), QStringLiteral("2026-03-08"));
}

// Equal counts are ordered by name, and names differ by case: A.com is an entry of its own and
// sorts before c.com.
TEST(StatsLogQueries, TopBlockedRanksByCountThenName)
{
    StatsLog log;
    auto site = [&](const char* host, int times) {
        for (int i = 0; i < times; ++i)
            log.record(StatEvent::SiteBlocked, {.host = QString::fromUtf8(host)});
    };
    // b.com is recorded before a.com on purpose, so a tie settled by order of arrival would fail.
    site("b.com", 3);
    site("a.com", 3);
    site("c.com", 1);
    site("A.com", 1);
    // This block and the app block that has only a host lack the text their ranking goes by, so
    // neither appears in a list. A tamper event is not ranked at all, even with a name.
    log.record(StatEvent::SiteBlocked, {});
    log.record(StatEvent::AppBlocked, {.name = QStringLiteral("Steam")});
    log.record(StatEvent::AppBlocked, {.host = QStringLiteral("not-an-app")});
    log.record(StatEvent::Tamper, {.name = QStringLiteral("ignored")});

    const auto top = log.topBlocked(5);
    EXPECT_EQ(top.hosts, (std::vector<RankedCount>{{"a.com", 3}, {"b.com", 3}, {"A.com", 1}, {"c.com", 1}}));
    EXPECT_EQ(top.apps, (std::vector<RankedCount>{{"Steam", 1}}));
    EXPECT_EQ(log.topBlocked(2).hosts.size(), 2u);
    EXPECT_TRUE(log.topBlocked(-1).hosts.empty());
}

// The names of dropped events are kept to the 500 that stand for most. Once that table is full, a name
// blocked often still comes into it and is counted in the ranking, however the others were counted, also
// after the file was written and read again; the names it pushes out are the least counted.
TEST(StatsLogQueries, ANameBlockedOftenIsCountedOnceTheDroppedNamesAreFull)
{
    struct Case {
        const char* name;
        int timesEach;    // each of 600 names blocked before, one after the other
        bool interleaved; // "game" alternates with a name never seen before
    };
    const Case cases[] = {
        {"a flood after names blocked once", 1, false},
        {"among new names, after names blocked once", 1, true},
        {"among new names, after names blocked twice", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempHome home;
        // Every event but the last is dropped at once.
        StatsLog log(1, QTimeZone::utc());
        qint64 second = 0;
        // Each block gets the next second, so events arrive in time order and the one pushed out
        // is the one before.
        const auto block = [&](const QString& name) {
            log.record(StatEvent::AppBlocked, {.name = name, .at = at(second++)});
        };
        // 600 different names are more than the table's 500 places, so it is full and names have
        // already been pushed out before "game" first appears.
        for (int i = 0; i < 600; ++i) {
            for (int time = 0; time < c.timesEach; ++time)
                block(QStringLiteral("app%1").arg(i));
        }
        for (int i = 0; i < 200; ++i) {
            block(QStringLiteral("game"));
            if (c.interleaved)
                block(QStringLiteral("new%1").arg(i));
        }
        // Pushes the final "game" or "new199" out of the one-event list, so all 200 blocks of
        // "game" have gone through the table of dropped names.
        block(QStringLiteral("last"));
        ASSERT_EQ(log.dropped().apps.size(), 500u);
        const std::vector<RankedCount> top = log.topBlocked(2).apps;
        ASSERT_FALSE(top.empty());
        // Exactly 200 means that no block was lost on entering the full table or while new names
        // kept arriving.
        EXPECT_EQ(top.front(), (RankedCount{QStringLiteral("game"), 200}));
        // The runner-up has just the blocks it really had, one or two, so no other name leaves the
        // full table with a larger count, such as one taken over from a name it replaced.
        EXPECT_EQ(top.back().count, c.timesEach);

        // save() returns something that tests true on failure and false on success. Without a path
        // it writes to AppPaths::statsFile(), which the next line reads.
        ASSERT_FALSE(log.save());
        const StatsLog loaded = StatsLog::load(AppPaths::statsFile(), QTimeZone::utc());
        EXPECT_EQ(loaded.dropped(), log.dropped());
        EXPECT_EQ(loaded.topBlocked(5), log.topBlocked(5));
    }
}

// The dropped events' days are kept for a month: the newest 31, as counted and as read from a file that
// holds more.
TEST(StatsLogQueries, TheDroppedCountsKeepTheNewestThirtyOneDays)
{
    StatsLog log(1, QTimeZone::utc());
    // The blocks fall on 1 January to 2 February. The last one is still held, so 32 days reach the
    // dropped counts, and the limit of 31 removes 1 January.
    for (int day = 0; day < 33; ++day)
        log.record(StatEvent::AppBlocked, {.name = QStringLiteral("game"), .at = at(qint64(day) * 86400)});
    // The keys are ISO dates, whose text order is also their order in time, so the first key is
    // the oldest day.
    const std::map<QString, DailyBucket>& days = log.dropped().days;
    ASSERT_FALSE(days.empty());
    EXPECT_EQ(days.size(), 31u);
    EXPECT_EQ(days.begin()->first, QStringLiteral("2026-01-02"));
    EXPECT_EQ(days.rbegin()->first, QStringLiteral("2026-02-01"));

    // March's 31 days and two of April's.
    QJsonArray written;
    // These 33 days run from 1 March to 2 April; reading drops the first two and begins at 3
    // March.
    for (int day = 0; day < 33; ++day) {
        const QDate date = QDate(2026, 3, 1).addDays(day);
        written.append(DailyBucket{date.toString(Qt::ISODate), 1, 0, 1}.toJson());
    }
    const std::optional<DroppedEventCounts> read = DroppedEventCounts::fromJson(QJsonObject{{"days", written}});
    ASSERT_TRUE(read);
    ASSERT_FALSE(read->days.empty());
    EXPECT_EQ(read->days.size(), 31u);
    EXPECT_EQ(read->days.begin()->first, QStringLiteral("2026-03-03"));
    EXPECT_EQ(read->days.rbegin()->first, QStringLiteral("2026-04-02"));
}

// The two events between them fill name, mode, duration, host and reason, with a name outside
// ASCII, so a field that is not written or read back shows up in the comparison.
TEST(StatsLogFile, RoundTripKeepsEverything)
{
    test::TempHome home;
    StatsLog log(2000, QTimeZone::utc());
    log.record(StatEvent::SessionStart,
               {.name = QStringLiteral("写作"), .mode = FocusMode::Schedule, .durationMs = 3600000, .at = at(0)});
    log.record(StatEvent::SiteBlocked,
               {.host = QStringLiteral("x.com"), .reason = QStringLiteral("https://x.com/"), .at = at(60)});
    EXPECT_FALSE(log.save());
    const StatsLog loaded = StatsLog::load(AppPaths::statsFile(), QTimeZone::utc());
    EXPECT_EQ(loaded.snapshot(), log.snapshot());
    EXPECT_EQ(loaded.maxEvents(), 2000);
}

// A missing file is a normal first start and not an error. Neither "deep" nor "er" exists, so
// save() also has to create the directories.
TEST(StatsLogFile, MissingFileGivesAnEmptyLogThatSavesVersionOne)
{
    test::TempHome home;
    const QString path = home.file("deep/er/stats.json");
    StatsLog log = StatsLog::load(path, QTimeZone::utc());
    EXPECT_EQ(log.recordedCount(), 0);
    EXPECT_EQ(log.maxEvents(), 2000);
    EXPECT_FALSE(log.save(path));
    const QJsonObject saved = QJsonDocument::fromJson(readFile(path)).object();
    EXPECT_EQ(saved.value("version").toInt(), 1);
    EXPECT_EQ(saved.value("events").toArray().size(), 0);
    // The fallback of -1 tells a counter written as zero from one that is absent.
    EXPECT_EQ(saved.value("totals").toObject().value("blocked").toInt(-1), 0);
}

// The totals are counted over all 2500 events of the file, also over the 500 oldest that do not
// fit.
TEST(StatsLogFile, LoadingKeepsTheNewestAndTheLargerCounters)
{
    QJsonArray events;
    for (int i = 0; i < 2500; ++i) {
        QJsonObject event{
            {"id", QString::number(i)}, {"type", i % 2 ? "site-blocked" : "session-end"}, {"at", formatIsoDate(at(i))}};
        if (i % 2 == 0)
            event.insert("durationMs", 1000);
        events.append(event);
    }
    // For each counter the larger value wins. The events give 1250 blocks against 100 in the file,
    // so 1250 stays; they give 1,250,000 ms of focus against 99,999,999, so the file's value
    // stays. Tamper has no events and keeps its 7, and the negative counter ends at 0.
    const QJsonObject totals{{"blocked", 100}, {"focusMs", 99999999}, {"sessions", 10},
                             {"tamper", 7},    {"unlockFailed", -4},  {"unlockSucceeded", 1}};
    const QByteArray bytes =
        QJsonDocument(QJsonObject{{"version", 1}, {"totals", totals}, {"events", events}}).toJson();
    const StatsLog log = StatsLog::fromJson(bytes);
    EXPECT_EQ(log.recordedCount(), 2000);
    EXPECT_EQ(log.firstEventAt(), at(500));
    EXPECT_EQ(log.allTotals(), (StatTotals{1250, 99999999, 1250, 7, 0, 1}));
}

TEST(StatsLogFile, VersionIsNotLookedAtAndRewrittenAsOne)
{
    const StatsLog log = StatsLog::fromJson(R"({"version": 7, "events": [], "totals": {"tamper": 2}})");
    EXPECT_EQ(log.allTotals().tamper, 2);
    EXPECT_EQ(log.snapshot().version, 1);
}

// A repeated id is dropped before anything is counted, so the totals and the day's bucket both say
// 3,600,000 ms, which is 60 minutes.
TEST(StatsLogFile, AnEventListedThreeTimesInTheFileCountsOnce)
{
    const QJsonObject end{{"id", "e1"}, {"type", "session-end"}, {"at", formatIsoDate(at(0))}, {"durationMs", 3600000}};
    const QByteArray bytes = QJsonDocument(QJsonObject{{"events", QJsonArray{end, end, end}}}).toJson();
    const StatsLog log = StatsLog::fromJson(bytes, 2000, QTimeZone::utc());
    EXPECT_EQ(log.recordedCount(), 1);
    EXPECT_EQ(log.allTotals().focusMs, 3600000);
    EXPECT_EQ(log.daily(1, at(0)).back().focusMinutes(), 60);
}

// What a newer version wrote beside the events would be lost at the next save: a copy keeps it.
TEST(StatsLogFile, AFileOfANewerVersionIsReadAndCopiedAside)
{
    test::TempHome home;
    const QString path = home.file("stats.json");
    const QByteArray bytes = R"({"version": 2, "events": [], "totals": {"tamper": 2}, "later": {"x": 1}})";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing writes out what is buffered; without it load() could see a file that is still empty
    // or incomplete.
    file.close();
    Log log(std::nullopt);
    const StatsLog loaded = StatsLog::load(path, QTimeZone::utc(), &log);
    EXPECT_EQ(loaded.allTotals().tamper, 2);
    const QStringList kept = QDir(home.path()).entryList({"stats.json.broken-*"}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(readFile(home.file(kept.first())), bytes);
    // The original stays where it is, unlike a broken file, which is moved away, because this one
    // could be read and is still in use.
    EXPECT_EQ(readFile(path), bytes);
    ASSERT_FALSE(log.recent().empty());
    EXPECT_TRUE(log.recent().back().message.contains(QStringLiteral("newer version (2)")));

    const QByteArray current = R"({"version": 1, "events": [], "totals": {}})";
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(current);
    file.close();
    // A file of the current version makes no further copy, so the one from the first load is still
    // the only one.
    StatsLog::load(path, QTimeZone::utc(), &log);
    EXPECT_EQ(QDir(home.path()).entryList({"stats.json.broken-*"}, QDir::Files).size(), 1);
}

// A file that cannot be used is kept beside the new one instead of being overwritten by the next save.
TEST(StatsLogFile, BrokenFileIsMovedAsideBeforeAnEmptyLogIsUsed)
{
    struct Case {
        const char* name;
        QByteArray content;
    };
    // Cut-off JSON, valid JSON that is no object, and no bytes at all end the same way: an empty
    // log, a warning, and the original bytes under a new name.
    const std::vector<Case> cases{{"notJson", "{\"events\": [truncated"}, {"notObject", "[1, 2, 3]"}, {"empty", ""}};
    for (const Case& c : cases) {
        test::TempHome home;
        const QString path = home.file("stats.json");
        ASSERT_NO_FATAL_FAILURE(writeFile(path, c.content));
        Log log(std::nullopt);
        StatsLog stats = StatsLog::load(path, QTimeZone::utc(), &log);
        EXPECT_EQ(stats.recordedCount(), 0) << c.name;
        EXPECT_FALSE(QFileInfo::exists(path)) << c.name;
        const QStringList kept = QDir(home.path()).entryList({"stats.json.broken-*"}, QDir::Files);
        ASSERT_EQ(kept.size(), 1) << c.name;
        EXPECT_EQ(readFile(home.file(kept.first())), c.content) << c.name;
        ASSERT_FALSE(log.recent().empty()) << c.name;
        EXPECT_EQ(log.recent().front().level, LogLevel::Warn) << c.name;

        // Records and saves after the move, to show that writing the new file leaves the kept one
        // as it was.
        stats.record(StatEvent::Tamper);
        EXPECT_FALSE(stats.save(path)) << c.name;
        EXPECT_EQ(readFile(home.file(kept.first())), c.content) << c.name;
    }
}

TEST(StatsLogFile, UnreadablePathIsMovedAsideToo)
{
    test::TempHome home;
    const QString path = home.file("stats.json");
    // Puts a non-empty directory in the file's place. It cannot be read, nor simply replaced by a
    // file, so saving works only once it has been moved out of the way.
    ASSERT_TRUE(QDir().mkpath(path + "/inside"));
    StatsLog stats = StatsLog::load(path, QTimeZone::utc());
    EXPECT_EQ(stats.recordedCount(), 0);
    EXPECT_EQ(QDir(home.path()).entryList({"stats.json.broken-*"}, QDir::Dirs).size(), 1);
    EXPECT_FALSE(stats.save(path));
    EXPECT_TRUE(QFileInfo(path).isFile());
}

// Only a regular file of at most 16 MiB is read: a sound file behind a link or beyond the cap is kept
// aside unread, with the reason in the log, and the link's file is never written through.
TEST(StatsLogFile, OnlyARegularFileWithinTheCapIsRead)
{
    const QByteArray sound = R"({"version":1,"events":[{"at":"2026-01-01T00:00:00Z","id":"e1","type":"tamper"}]})";
    // Lives outside the case's function, because the pipe has to exist until load() is done with
    // it. The loop releases it before the next case.
    std::unique_ptr<test::BoundedFifo> fifo;
    struct Case {
        const char* name;
        std::function<void(const QString& path, const QString& other)> make;
        const char* reason;
    };
    const std::vector<Case> cases{
        {"a link to a sound file",
         [&](const QString& path, const QString& other) {
             ASSERT_NO_FATAL_FAILURE(writeFile(other, sound));
             QFile::link(other, path);
         },
         "not a regular file"},
        {"a pipe", [&](const QString& path, const QString&) { fifo = std::make_unique<test::BoundedFifo>(path); },
         "not a regular file"},
        {"a sound file padded past 16 MiB",
         [&](const QString& path, const QString&) {
             // Spaces after the object are legal JSON, so the content would parse and only its
             // size can be the ground for refusing it.
             ASSERT_NO_FATAL_FAILURE(writeFile(path, sound + QByteArray(16 * 1024 * 1024, ' ')));
         },
         "larger than"},
    };
    for (const Case& c : cases) {
        test::TempHome home;
        const QString path = home.file("stats.json");
        const QString other = home.file("elsewhere.json");
        // The assertions inside the case's function end only that function, so the wrapper is
        // needed to stop the test when the set-up failed.
        ASSERT_NO_FATAL_FAILURE(c.make(path, other));
        // Only the link case creates this file. In the other two it reads as empty both times, so
        // the comparison at the end also holds for them.
        const QByteArray before = readFile(other);
        Log log(std::nullopt);
        StatsLog stats = StatsLog::load(path, QTimeZone::utc(), &log);
        // Opening a pipe for reading can wait for a writer without end, so load() has to tell the
        // kind of file first. This is asked before the reset, which destroys the object that
        // knows.
        EXPECT_FALSE(fifo && fifo->hung()) << c.name;
        fifo.reset();
        EXPECT_EQ(stats.recordedCount(), 0) << c.name;
        // The System filter is needed to list a pipe, which the plain file filters leave out.
        EXPECT_EQ(QDir(home.path()).entryList({"stats.json.broken-*"}, QDir::AllEntries | QDir::System).size(), 1)
            << c.name;
        ASSERT_FALSE(log.recent().empty()) << c.name;
        EXPECT_EQ(log.recent().front().message,
                  "the statistics file could not be read; starting with empty statistics");
        EXPECT_TRUE(log.recent().front().detail->contains(QString::fromLatin1(c.reason))) << c.name;
        stats.record(StatEvent::Tamper);
        EXPECT_FALSE(stats.save(path)) << c.name;
        EXPECT_FALSE(QFileInfo(path).isSymLink()) << c.name;
        EXPECT_EQ(readFile(other), before) << c.name;
    }
}

// A snapshot that decodes but lost its event list keeps its counters; the file is usable, not broken.
TEST(StatsLogFile, BadEventKeepsTotalsAndTheFileStays)
{
    test::TempHome home;
    const QString path = home.file("stats.json");
    // The one event has no kind and no time and cannot be decoded, while the blocked counter
    // beside it is intact.
    ASSERT_NO_FATAL_FAILURE(writeFile(path, R"({"version":1,"totals":{"blocked":9},"events":[{"id":"a"}]})"));
    const StatsLog stats = StatsLog::load(path, QTimeZone::utc());
    EXPECT_EQ(stats.recordedCount(), 0);
    EXPECT_EQ(stats.allTotals().blocked, 9);
    EXPECT_TRUE(QFileInfo::exists(path));
}

// Whatever tolerant reading drops is kept in a copy before the next save overwrites the file.
TEST(StatsLogFile, FileReadWithLossesIsCopiedBeforeTheNextSave)
{
    const QByteArray event = R"({"at":"2026-01-01T00:00:00Z","id":"e1","type":"tamper"})";
    struct Case {
        const char* name;
        QByteArray content;
        qint64 events;
        bool copied;
    };
    // One undecodable event loses the whole list, which is why the first case ends with no events
    // although e1 is well formed. 23:30 at one hour behind UTC on the last day of 9999 is 00:30
    // UTC in the year 10000. A counter of the wrong type leaves the events alone. A missing events
    // member is not a loss and makes no copy.
    const std::vector<Case> cases{
        {"one undecodable event", "{\"events\":[" + event + R"(,{"id":"e2","type":"tamper","at":"soon"}]})", 0, true},
        {"an unknown kind", R"({"events":[{"at":"2026-01-01T00:00:00Z","id":"e3","type":"later"}]})", 0, true},
        {"a date beyond 9999", R"({"events":[{"at":"9999-12-31T23:30:00-01:00","id":"e4","type":"tamper"}]})", 0, true},
        {"a counter of the wrong type", "{\"totals\":{\"blocked\":\"9\"},\"events\":[" + event + "]}", 1, true},
        {"a sound file", "{\"version\":1,\"events\":[" + event + "]}", 1, false},
        {"no events member", "{\"version\":1}", 0, false},
    };
    for (const Case& c : cases) {
        test::TempHome home;
        const QString path = home.file("stats.json");
        ASSERT_NO_FATAL_FAILURE(writeFile(path, c.content));
        Log log(std::nullopt);
        StatsLog stats = StatsLog::load(path, QTimeZone::utc(), &log);
        EXPECT_EQ(stats.recordedCount(), c.events) << c.name;
        const QStringList kept = QDir(home.path()).entryList({"stats.json.broken-*"}, QDir::Files);
        // Nothing was lost in these cases, so there must be neither a copy nor a message;
        // otherwise each start with a good file would add one.
        if (!c.copied) {
            EXPECT_TRUE(kept.isEmpty()) << c.name;
            EXPECT_TRUE(log.recent().empty()) << c.name;
            continue;
        }
        ASSERT_EQ(kept.size(), 1) << c.name;
        EXPECT_EQ(readFile(home.file(kept.first())), c.content) << c.name;
        ASSERT_FALSE(log.recent().empty()) << c.name;
        EXPECT_EQ(log.recent().front().level, LogLevel::Warn) << c.name;
        // The message names the copy, so whoever reads it can find what was dropped.
        EXPECT_TRUE(log.recent().front().detail->contains(kept.first())) << c.name;
        stats.record(StatEvent::Tamper);
        EXPECT_FALSE(stats.save(path)) << c.name;
        EXPECT_EQ(readFile(home.file(kept.first())), c.content) << c.name;
    }
}

TEST(StatsLogFile, FileIsReadableByItsOwnerOnly)
{
    test::TempHome home;
    const QString path = home.file("stats.json");
    ASSERT_FALSE(StatsLog().save(path));
    // The two User flags tell what the current user may do and repeat the owner's rights, so they
    // are masked out. What remains must be exactly owner read and write, with no bit for group or
    // others.
    EXPECT_EQ(QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
              QFile::ReadOwner | QFile::WriteOwner);
}

TEST(StatsLogFile, SaveFailureIsReturnedAndLeavesNoFile)
{
    test::TempHome home;
    // A regular file stands where the path needs a directory, so the directory cannot be created
    // and saving has to fail.
    ASSERT_NO_FATAL_FAILURE(writeFile(home.file("blocker"), "x"));
    StatsLog stats;
    EXPECT_TRUE(stats.save(home.file("blocker/stats.json")));
}

// Fixture for merging a snapshot into a log, with a helper that makes snapshots from pairs of id
// and second.
class StatsLogMerge : public ::testing::Test {
protected:
    // The events keep the order given, unsorted and with repeated ids if the test lists them so.
    // Totals are zero unless passed, so by default a rise in the log's counters comes from the
    // events themselves.
    static StatsSnapshot snapshotOf(std::vector<std::pair<const char*, qint64>> events, StatTotals totals = {})
    {
        StatsSnapshot snapshot;
        snapshot.totals = totals;
        for (const auto& [id, second] : events)
            snapshot.events.push_back(
                {QString::fromLatin1(id), StatEvent::SiteBlocked, at(second), QString(), QStringLiteral("h.com")});
        return snapshot;
    }
};

// Every id is held already and no counter is larger, so a second import of the same data has
// nothing to add.
TEST_F(StatsLogMerge, OwnSnapshotChangesNothing)
{
    StatsLog log;
    for (int i = 0; i < 5; ++i)
        log.record(StatEvent::SessionEnd, {.durationMs = 1000, .at = at(i)});
    const StatsSnapshot before = log.snapshot();
    log.merge(before);
    EXPECT_EQ(log.snapshot(), before);
}

TEST_F(StatsLogMerge, InterleavesByTimeAndAppliesLimits)
{
    StatsLog log;
    log.record(StatEvent::SiteBlocked, {.id = QStringLiteral("L1"), .host = QStringLiteral("h.com"), .at = at(10)});
    log.record(StatEvent::SiteBlocked, {.id = QStringLiteral("L2"), .host = QStringLiteral("h.com"), .at = at(30)});
    // The snapshot is out of order and repeats L1. Three of its events are new, so the blocked
    // total becomes 2 + 3 = 5; its own counter of 1 is smaller and has no effect.
    StatsSnapshot imported = snapshotOf({{"I3", 40}, {"I1", 5}, {"L1", 10}, {"I2", 20}}, {1, 0, 0, 0, 0, 0});
    // Index 0 is I3, which ends up last after the merge, and index 1 is I1, which ends up first.
    // Imported texts get the same trimming and cutting as recorded ones.
    imported.events[0].reason = QString(500, u'r');
    imported.events[1].name = QStringLiteral("  ");

    log.merge(imported);
    EXPECT_EQ(ids(log), (QStringList{"I1", "L1", "I2", "L2", "I3"}));
    EXPECT_EQ(log.allTotals().blocked, 5);
    const auto events = log.snapshot().events;
    EXPECT_EQ(events[4].reason->size(), 200);
    EXPECT_FALSE(events[0].name);
}

// The newest events stay, whichever side they came from; every imported one is still counted.
TEST_F(StatsLogMerge, FullLogKeepsTheNewestEvents)
{
    StatsLog log(4);
    for (int i = 0; i < 4; ++i)
        log.record(StatEvent::SiteBlocked,
                   {.id = QStringLiteral("L%1").arg(i), .host = QStringLiteral("h.com"), .at = at(100 + i)});
    // Eight events compete for four places. By time, old1, old2, L0 and L1 are the ones to go: L1
    // and mid are both at 101, and the log's own event sorts first, so it is the one dropped. The
    // total is 4 + 4 = 8.
    log.merge(snapshotOf({{"old1", 1}, {"old2", 2}, {"mid", 101}, {"new", 200}}));
    EXPECT_EQ(ids(log), (QStringList{"mid", "L2", "L3", "new"}));
    EXPECT_EQ(log.allTotals().blocked, 8);
    EXPECT_EQ(log.recordedCount(), 4);
}

TEST_F(StatsLogMerge, CountersRiseToTheSnapshotsButNeverFall)
{
    StatsLog log;
    log.record(StatEvent::Tamper);
    log.record(StatEvent::Tamper);
    log.merge(snapshotOf({}, {50, 7, 3, 1, 9, 0}));
    // Each counter is compared on its own: tamper stays at the log's 2 against the snapshot's 1,
    // while the others take the larger value from the snapshot.
    EXPECT_EQ(log.allTotals(), (StatTotals{50, 7, 3, 2, 9, 0}));
    log.reset();
    EXPECT_EQ(log.allTotals(), StatTotals());
    EXPECT_EQ(log.recordedCount(), 0);
}

// An export of these statistics made while they held older events, imported once those were dropped,
// changes nothing however often it comes, also after the file was written and read again, and from a file
// of a build that did not write when its dropped events happened. Events later than every dropped one
// are counted, and a snapshot's counters still raise the totals.
TEST_F(StatsLogMerge, EventsAlreadyCountedAreNeverCountedAgain)
{
    // The three ways the log can reach the merge: still in memory, read back from its file, and
    // read from a file whose "through" entry was taken out.
    enum class Then { Merge, SaveAndLoad, LoadWithoutTheirTime };
    for (const Then then : {Then::Merge, Then::SaveAndLoad, Then::LoadWithoutTheirTime}) {
        SCOPED_TRACE(int(then));
        test::TempHome home;
        StatsLog log(4, QTimeZone::utc());
        const auto block = [&](const char* host, qint64 second) {
            log.record(StatEvent::SiteBlocked, {.host = QString::fromLatin1(host), .at = at(second)});
        };
        for (qint64 second = 0; second < 4; ++second)
            block(second % 2 ? "a.com" : "b.com", second);
        const StatsSnapshot earlier = log.snapshot();
        // These four fill the log and push out the ones at 0 to 3. Their ids are then gone, so
        // only their time can tell that the earlier snapshot was already counted.
        for (qint64 second = 10; second < 14; ++second)
            block("c.com", second);
        if (then != Then::Merge) {
            ASSERT_FALSE(log.save(AppPaths::statsFile()));
            if (then == Then::LoadWithoutTheirTime) {
                QJsonObject file = QJsonDocument::fromJson(readFile(AppPaths::statsFile())).object();
                QJsonObject dropped = file.value("dropped").toObject();
                // Makes sure the entry is there to be removed; otherwise this case would quietly
                // repeat the one before.
                ASSERT_TRUE(dropped.contains("through"));
                dropped.remove("through");
                // value() returned a copy, so the changed object has to be put back for the
                // removal to reach the file.
                file.insert("dropped", dropped);
                ASSERT_NO_FATAL_FAILURE(writeFile(AppPaths::statsFile(), QJsonDocument(file).toJson()));
            }
            log = StatsLog::load(AppPaths::statsFile(), QTimeZone::utc());
        }
        const StatTotals totals = log.allTotals();
        const auto days = log.daily(2, at(0));
        const auto top = log.topBlocked(5);
        ASSERT_EQ(totals.blocked, 8);
        // The second round shows that the first left no state behind that would let the events in
        // later.
        for (int time = 0; time < 2; ++time) {
            log.merge(earlier);
            EXPECT_EQ(log.allTotals(), totals);
            EXPECT_EQ(log.daily(2, at(0)), days);
            EXPECT_EQ(log.topBlocked(5), top);
            EXPECT_EQ(log.recordedCount(), 4);
        }

        // The event at 2 is no later than the last dropped one at 3 and is passed over, while the
        // one at 11 is counted: 8 + 1 = 9. For the file without "through" this means that the
        // bound assumed on reading must lie from 2 up to before 11.
        StatsSnapshot other = snapshotOf({{"among the dropped", 2}, {"later", 11}});
        log.merge(other);
        EXPECT_EQ(ids(log).count(QStringLiteral("later")), 1);
        EXPECT_EQ(log.allTotals().blocked, 9);
        // Both events are known or passed over by now, so the rise from 9 to 20 comes from the
        // snapshot's counter alone.
        other.totals.blocked = 20;
        log.merge(other);
        EXPECT_EQ(log.allTotals().blocked, 20);
    }
}

// An event listed three times happened once: one hour of focus is not three.
TEST_F(StatsLogMerge, AnIdRepeatedInsideTheSnapshotCountsOnce)
{
    StatsLog log;
    // The first listing wins: "same" stays at 1, before "other" at 3. Had the last one been kept,
    // it would stand at 4 and the order would be reversed.
    log.merge(snapshotOf({{"same", 1}, {"same", 2}, {"other", 3}, {"same", 4}}));
    EXPECT_EQ(ids(log), (QStringList{"same", "other"}));
    EXPECT_EQ(log.allTotals().blocked, 2);
}

} // namespace
} // namespace tolvane
