#pragma once

#include "model/enums.h"
#include "model/stat_event_record.h"
#include "platform/file_replace.h"
#include "stats/daily_bucket.h"
#include "stats/dropped_event_counts.h"
#include "stats/ranked_count.h"
#include "stats/stat_totals.h"
#include "stats/stats_constants.h"
#include "stats/stats_snapshot.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <variant>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace tolvane {

class Log;

// What one event carries besides its kind; members left without a value take no value (an id and
// the time are filled in by record()). Order as in the record, for designated initialisers.
struct StatEventDetails {
    std::optional<QString> id = std::nullopt;
    std::optional<QString> name = std::nullopt;
    std::optional<QString> host = std::nullopt;
    std::optional<QString> reason = std::nullopt;
    std::optional<FocusMode> mode = std::nullopt;
    std::optional<qint64> durationMs = std::nullopt;
    std::optional<QDateTime> at = std::nullopt;
};

// The statistics of this user: the newest events (up to the capacity), all-time counters that keep
// counting what the capacity drops, and the days and rankings of the dropped events. Day keys follow
// the time zone fixed at construction. No lock: used on the main thread only.
class StatsLog {
public:
    using Details = StatEventDetails;

    struct TopBlocked {
        std::vector<RankedCount> hosts;
        std::vector<RankedCount> apps;

        bool operator==(const TopBlocked&) const = default;
    };

    // Called after every change of what the statistics file holds (a record, a merge, a reset).
    std::function<void()> onChanged;

    // A negative capacity holds nothing, like 0.
    explicit StatsLog(qint64 maxEvents = StatsConstants::maxEvents,
                      const QTimeZone& zone = QTimeZone::systemTimeZone());

    // Trims name, host and reason (white space, then 200 characters; empty is none) and the duration
    // (none when not positive, at most a day), appends the event, drops the oldest beyond the
    // capacity and counts it. The id is not compared with those held.
    StatEventRecord record(StatEvent type, Details details = {});
    // The event record() would append, made now without appending it: an id and the time are fixed
    // from here on, so that the event can be recorded later, or again, as this one.
    static StatEventRecord newEvent(StatEvent type, Details details = {});
    // Records, in their order and as record() does with their own ids and times, the events whose ids
    // are not held (each id once) and that are later than every event the capacity dropped, as merge()
    // does; returns how many it recorded.
    qint64 recordNew(const std::vector<StatEventRecord>& events);

    // The held events of one kind (all when none), newest first, at most `limit`.
    std::vector<StatEventRecord> recent(std::optional<StatEvent> type, qint64 limit) const;
    // Held events per kind, with an entry for every kind.
    std::map<StatEvent, qint64> counts() const;
    // One bucket per calendar day, `days` of them ending with the day of `now`, oldest first; events the
    // capacity dropped still count on their day.
    std::vector<DailyBucket> daily(qint64 days, const QDateTime& now) const;
    static QString dayKey(const QDateTime& date, const QTimeZone& zone);
    // The most blocked hosts and applications over all held events and those the capacity dropped, at
    // most `limit` each.
    TopBlocked topBlocked(qint64 limit) const;

    qint64 recordedCount() const { return qint64(m_events.size()); }
    std::optional<QDateTime> firstEventAt() const;
    std::optional<QDateTime> lastEventAt() const;
    std::optional<StatEventRecord> lastEvent() const;
    const StatTotals& allTotals() const { return m_totals; }
    const DroppedEventCounts& dropped() const { return m_dropped; }
    qint64 maxEvents() const { return m_maxEvents; }
    const QTimeZone& timeZone() const { return m_zone; }

    void reset();

    // The events and totals, as an export carries them; the counts of dropped events stay here.
    StatsSnapshot snapshot() const;
    // Pretty-printed, sorted keys, "/" escaped: the statistics file's form, the snapshot with the counts
    // of dropped events beside it ("dropped", which builds that do not know it pass over).
    QByteArray toJson() const;

    // Never fails: bytes that do not hold a snapshot give an empty log.
    static StatsLog fromJson(const QByteArray& bytes, qint64 maxEvents = StatsConstants::maxEvents,
                             const QTimeZone& zone = QTimeZone::systemTimeZone());
    // Records every event of the snapshot again (limits and capacity apply), each id once, then raises
    // each counter to at least the snapshot's.
    static StatsLog from(const StatsSnapshot& snapshot, qint64 maxEvents = StatsConstants::maxEvents,
                         const QTimeZone& zone = QTimeZone::systemTimeZone());

    // Adds the snapshot's events whose ids are not held (and, of several with one id, the first) and that
    // are later than every event the capacity dropped (those may be among them), keeps all events in time
    // order and the newest of them up to the capacity, and raises each counter to at least the snapshot's.
    // Writes no file.
    void merge(const StatsSnapshot& snapshot);

    // Writes the statistics file atomically, readable by its owner only, creating its folder. Returns the error text on
    // failure (the old file then stays); callers may ignore it.
    std::optional<QString> save(const QString& path) const;
    std::optional<QString> save() const;
    // The same write, left beside the file until its commit().
    std::variant<FileReplace::Staged, QString> stage(const QString& path) const;

    // Never fails: a missing file gives an empty log. A file that exists but cannot be read or decoded
    // (also a link, a pipe or a device in its place, or one larger than StatsConstants::maxFileBytes) is
    // moved aside first (a warning on `log` names the copy), so the next save cannot destroy it; one
    // read with losses (an undecodable event empties the list), or one of a newer version (whose
    // additions the next save drops), is copied aside the same way.
    static StatsLog load(const QString& path, const QTimeZone& zone = QTimeZone::systemTimeZone(), Log* log = nullptr);
    static StatsLog load();

private:
    void count(const StatEventRecord& event);
    void trimToCapacity();
    void raiseTotalsTo(const StatTotals& other);
    static StatsLog from(const StatsSnapshot& snapshot, DroppedEventCounts dropped, qint64 maxEvents,
                         const QTimeZone& zone);
    void changed() const;

    std::deque<StatEventRecord> m_events;
    StatTotals m_totals;
    DroppedEventCounts m_dropped;
    qint64 m_maxEvents;
    QTimeZone m_zone;
};

} // namespace tolvane
