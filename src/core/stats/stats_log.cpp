/*
 * Keeps a bounded list of events, all-time totals, and the counts of events pushed out of the
 * list. A new event has its details limited, is appended, may push the front event into the
 * dropped counts, and raises the totals. Daily figures and rankings add held and dropped events
 * together, so an event must pass from one to the other exactly once. Loading replays a file's
 * events through record and then raises the totals to the file's; merging adds unseen events and
 * rebuilds the list in time order.
 */
#include "stats/stats_log.h"

#include "base/atomic_file.h"
#include "base/broken_file.h"
#include "base/identifiers.h"
#include "base/iso_date.h"
#include "base/json_writer.h"
#include "base/keyed_reader.h"
#include "base/saturating.h"
#include "base/text.h"
#include "log/kept_aside.h"
#include "log/log.h"
#include "platform/app_paths.h"
#include "platform/data_file.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include <QHash>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QtNumeric>

namespace tolvane {
namespace {

// Format characters go first, so that white space they enclosed is trimmed as well. Text with
// nothing left becomes none rather than an empty name, which keeps it out of the rankings. The cut
// holds both limits: 200 characters and 400 UTF-16 units.
std::optional<QString> limitedText(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = trimWhitespace(withoutFormatCharacters(*text));
    if (trimmed.isEmpty())
        return std::nullopt;
    return leftGraphemesWithin(trimmed, StatsConstants::maxDetailLength, StatsConstants::maxDetailUnits);
}

// Zero and negative durations become none, so focus time never shrinks; 100,000,000 ms is cut to
// 86,400,000.
std::optional<qint64> limitedDuration(std::optional<qint64> durationMs)
{
    if (!durationMs || *durationMs <= 0)
        return std::nullopt;
    return std::min(*durationMs, StatsConstants::maxDurationMs);
}

// The values are matched by position, so their order must follow that of Details. The type is left
// out; callers pass it separately. Carrying the id and time over is what makes a replayed event
// the same event.
StatsLog::Details detailsOf(const StatEventRecord& event)
{
    return {event.id, event.name, event.host, event.reason, event.mode, event.durationMs, event.at};
}

// What one file holds: the snapshot's members and, beside them in the same JSON object, the
// "dropped" counts.
struct StatsFile {
    StatsSnapshot snapshot;
    DroppedEventCounts dropped;
};

std::optional<StatsFile> decodeFile(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // Without a readable snapshot the whole file is refused, while a missing "dropped" member only
    // reads as empty counts.
    std::optional<StatsSnapshot> snapshot = StatsSnapshot::fromJson(object);
    if (!snapshot)
        return std::nullopt;
    const KeyedReader reader(object);
    return StatsFile{std::move(*snapshot), reader.value("dropped", DroppedEventCounts())};
}

// Names in ranking order: Unicode scalar values of the canonically composed form.
bool rankedBefore(const RankedCount& a, const RankedCount& b)
{
    if (a.count != b.count)
        return a.count > b.count;
    const QList<uint> left = a.name.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> right = b.name.normalized(QString::NormalizationForm_C).toUcs4();
    if (left != right)
        return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
    // Two names can differ as stored and yet compose to the same text. This last comparison gives
    // them a fixed order, so equal counts do not leave the result to the hash's iteration order.
    return a.name < b.name;
}

std::vector<RankedCount> ranking(const QHash<QString, qint64>& tally, qint64 limit)
{
    std::vector<RankedCount> result;
    result.reserve(std::size_t(tally.size()));
    for (auto it = tally.begin(); it != tally.end(); ++it)
        result.push_back(RankedCount{it.key(), it.value()});
    std::sort(result.begin(), result.end(), rankedBefore);
    // The cut comes after sorting, so the highest counts survive. A negative limit is taken as 0
    // and gives an empty list.
    if (qint64(result.size()) > std::max<qint64>(limit, 0))
        result.resize(std::size_t(std::max<qint64>(limit, 0)));
    return result;
}

constexpr KeptAsideWording statsFileWording{u"the statistics file", u"starting with empty statistics"};

void keepNewerCopy(const QString& path, qint64 version, Log* log)
{
    // The copy is made before the log is looked at, so it exists even when there is no log to tell
    // of it.
    const std::optional<QString> kept = copyBrokenFileAside(path);
    if (!log)
        return;
    if (kept)
        log->warn(QStringLiteral("the statistics file is of a newer version (%1); what only that version "
                                 "reads is dropped at the next save")
                      .arg(version),
                  QStringLiteral("the original file was kept as %1").arg(*kept));
    else
        log->error(QStringLiteral("the statistics file is of a newer version and could not be kept"), path);
}

void keepCopy(const QString& path, Log* log)
{
    const std::optional<QString> kept = copyBrokenFileAside(path);
    if (!log)
        return;
    if (kept)
        log->warn(QStringLiteral("parts of the statistics file could not be read and were dropped"),
                  QStringLiteral("the original file was kept as %1").arg(*kept));
    else
        log->error(QStringLiteral("parts of the statistics file could not be read and the file could not be kept"),
                   path);
}

} // namespace

// A negative capacity becomes 0. The loop in trimToCapacity would otherwise go on past an empty
// list, and merge would turn the number into a huge unsigned one.
StatsLog::StatsLog(qint64 maxEvents, const QTimeZone& zone)
    : m_maxEvents(std::max<qint64>(maxEvents, 0))
    , m_zone(zone)
{
}

StatEventRecord StatsLog::newEvent(StatEvent type, Details details)
{
    StatEventRecord event;
    // An id that comes with the details is kept, since recordNew and merge recognise an event by
    // it; a fresh one is made only for a new event.
    event.id = details.id ? std::move(*details.id) : newUuidText();
    event.type = type;
    // The same instant, held in UTC: the file is written in UTC, and converting from local time for
    // every event on every save would cost more than the rest of the save.
    event.at = details.at ? details.at->toUTC() : QDateTime::currentDateTimeUtc();
    event.name = limitedText(details.name);
    event.host = limitedText(details.host);
    event.reason = limitedText(details.reason);
    event.mode = details.mode;
    event.durationMs = limitedDuration(details.durationMs);
    return event;
}

void StatsLog::count(const StatEventRecord& event)
{
    // A block or a duration is counted by its group, the rest by single type. A ScheduleEnd of
    // 1,500,000 ms therefore raises the focus time by that much but leaves sessions alone, while a
    // SessionEnd raises both.
    if (StatsConstants::isBlockEvent(event.type))
        m_totals.blocked = Saturating::add(m_totals.blocked, 1);
    if (StatsConstants::isDurationEvent(event.type))
        m_totals.focusMs = Saturating::add(m_totals.focusMs, event.durationMs.value_or(0));
    switch (event.type) {
    case StatEvent::SessionEnd:
        m_totals.sessions = Saturating::add(m_totals.sessions, 1);
        break;
    case StatEvent::Tamper:
        m_totals.tamper = Saturating::add(m_totals.tamper, 1);
        break;
    case StatEvent::UnlockFailed:
        m_totals.unlockFailed = Saturating::add(m_totals.unlockFailed, 1);
        break;
    case StatEvent::UnlockSucceeded:
        m_totals.unlockSucceeded = Saturating::add(m_totals.unlockSucceeded, 1);
        break;
    default:
        break;
    }
}

// Moves events from the front into the dropped counts until the list fits. The totals stay
// untouched, as they count an event once, whether held or not. Each event must be added before it
// is popped, because the reference to it ends there.
void StatsLog::trimToCapacity()
{
    while (qint64(m_events.size()) > m_maxEvents) {
        m_dropped.add(m_events.front(), m_zone);
        m_events.pop_front();
    }
}

// Takes the larger of the two for each counter instead of their sum, because both sides may have
// counted the same events: 120 here and 100 there stays 120, while 150 there gives 150.
void StatsLog::raiseTotalsTo(const StatTotals& other)
{
    m_totals.blocked = std::max(m_totals.blocked, other.blocked);
    m_totals.focusMs = std::max(m_totals.focusMs, other.focusMs);
    m_totals.sessions = std::max(m_totals.sessions, other.sessions);
    m_totals.tamper = std::max(m_totals.tamper, other.tamper);
    m_totals.unlockFailed = std::max(m_totals.unlockFailed, other.unlockFailed);
    m_totals.unlockSucceeded = std::max(m_totals.unlockSucceeded, other.unlockSucceeded);
}

StatEventRecord StatsLog::record(StatEvent type, Details details)
{
    StatEventRecord event = newEvent(type, std::move(details));
    // A copy goes into the list, so counting and the return value still work when trimming removes
    // the event at once, as it does with a capacity of 0. The change is announced last, when list,
    // dropped counts and totals agree.
    m_events.push_back(event);
    trimToCapacity();
    count(event);
    changed();
    return event;
}

qint64 StatsLog::recordNew(const std::vector<StatEventRecord>& events)
{
    // Holds the ids of the list and, as the loop goes on, those of the given events, so an id
    // repeated among them is recorded once.
    std::unordered_set<QString> held;
    held.reserve(m_events.size() + events.size());
    for (const StatEventRecord& event : m_events)
        held.insert(event.id);
    qint64 recorded = 0;
    // An event the capacity dropped is known only by its time, as an import tells them: one no later than
    // the latest of them may be one of them, counted already.
    for (const StatEventRecord& event : events) {
        if (held.insert(event.id).second && !m_dropped.mayHold(event)) {
            record(event.type, detailsOf(event));
            ++recorded;
        }
    }
    return recorded;
}

std::vector<StatEventRecord> StatsLog::recent(std::optional<StatEvent> type, qint64 limit) const
{
    std::vector<StatEventRecord> result;
    // Walks from the back, so the last in the list comes first. The limit counts matching events,
    // not those looked at; 0 or less gives none.
    for (auto it = m_events.rbegin(); it != m_events.rend() && qint64(result.size()) < limit; ++it) {
        if (!type || it->type == *type)
            result.push_back(*it);
    }
    return result;
}

std::map<StatEvent, qint64> StatsLog::counts() const
{
    // Every type gets an entry, with 0 where none is held. Only events still in the list are
    // counted here, not dropped ones.
    std::map<StatEvent, qint64> result;
    for (const StatEvent event : allCases<StatEvent>())
        result[event] = 0;
    for (const StatEventRecord& event : m_events)
        ++result[event.type];
    return result;
}

QString StatsLog::dayKey(const QDateTime& date, const QTimeZone& zone)
{
    // The day depends on the zone: 23:30 UTC falls on the next date in a zone two hours ahead. A
    // date that cannot be formed gets a key of zeros, which sorts before the usual keys and so is
    // the first to go from the dropped days.
    const QDate day = date.toTimeZone(zone).date();
    if (!day.isValid())
        return QStringLiteral("0000-00-00");
    return QString::asprintf("%04d-%02d-%02d", day.year(), day.month(), day.day());
}

std::vector<DailyBucket> StatsLog::daily(qint64 days, const QDateTime& now) const
{
    std::vector<DailyBucket> buckets;
    if (days <= 0)
        return buckets;
    const QDate today = now.toTimeZone(m_zone).date();
    std::unordered_map<QString, std::size_t> index;
    // Runs from the oldest day to today: for 7 days the offsets are 6 down to 0. Days without
    // events keep a bucket of zeros, and days outside the calendar's range are left out, so the
    // result can be shorter than asked.
    for (qint64 offset = days - 1; offset >= 0; --offset) {
        const QDate day = today.addDays(-offset);
        if (!day.isValid())
            continue;
        const QString key = QString::asprintf("%04d-%02d-%02d", day.year(), day.month(), day.day());
        index.emplace(key, buckets.size());
        buckets.push_back(DailyBucket{key, 0, 0, 0});
    }
    // Held events are placed through the index of keys; those outside the asked days are passed
    // over.
    for (const StatEventRecord& event : m_events) {
        const auto found = index.find(dayKey(event.at, m_zone));
        if (found == index.end())
            continue;
        DailyBucket& bucket = buckets[found->second];
        ++bucket.events;
        if (StatsConstants::isBlockEvent(event.type))
            ++bucket.blocked;
        if (StatsConstants::isDurationEvent(event.type))
            bucket.focusMs = Saturating::add(bucket.focusMs, event.durationMs.value_or(0));
    }
    // Adds what left the list on the same days. A day split by the capacity, with 40 events held
    // and 60 dropped, shows 100. Dropped counts can come from a file, hence the saturating sums.
    // They were keyed in the zone in use when they were dropped and are not moved to another.
    for (DailyBucket& bucket : buckets) {
        const auto dropped = m_dropped.days.find(bucket.day);
        if (dropped == m_dropped.days.end())
            continue;
        bucket.events = Saturating::add(bucket.events, dropped->second.events);
        bucket.blocked = Saturating::add(bucket.blocked, dropped->second.blocked);
        bucket.focusMs = Saturating::add(bucket.focusMs, dropped->second.focusMs);
    }
    return buckets;
}

StatsLog::TopBlocked StatsLog::topBlocked(qint64 limit) const
{
    QHash<QString, qint64> hosts;
    QHash<QString, qint64> apps;
    // The tally starts from what was counted for each dropped name, without its over value, which
    // only decides places in the bounded table. Held events are then added on top: a host with 12
    // dropped and 3 held blocks shows 15.
    for (const auto& [host, dropped] : m_dropped.hosts)
        hosts[host] = dropped.count;
    for (const auto& [app, dropped] : m_dropped.apps)
        apps[app] = dropped.count;
    for (const StatEventRecord& event : m_events) {
        if (event.type == StatEvent::SiteBlocked && event.host)
            ++hosts[*event.host];
        else if (event.type == StatEvent::AppBlocked && event.name)
            ++apps[*event.name];
    }
    return TopBlocked{ranking(hosts, limit), ranking(apps, limit)};
}

std::optional<QDateTime> StatsLog::firstEventAt() const
{
    if (m_events.empty())
        return std::nullopt;
    // The front of the list, which is the earliest time only as far as events were recorded in
    // time order or sorted by a merge.
    return m_events.front().at;
}

std::optional<QDateTime> StatsLog::lastEventAt() const
{
    if (m_events.empty())
        return std::nullopt;
    return m_events.back().at;
}

std::optional<StatEventRecord> StatsLog::lastEvent() const
{
    if (m_events.empty())
        return std::nullopt;
    return m_events.back();
}

void StatsLog::reset()
{
    // The dropped counts go too. Their latest time would otherwise make later imports pass over
    // older events as already counted.
    m_events.clear();
    m_totals = StatTotals();
    m_dropped = DroppedEventCounts();
    changed();
}

void StatsLog::changed() const
{
    if (onChanged)
        onChanged();
}

StatsSnapshot StatsLog::snapshot() const
{
    // Carries no dropped counts; toJson adds them to the object beside the snapshot's members.
    return StatsSnapshot{StatsSnapshot::currentVersion, m_totals,
                         std::vector<StatEventRecord>(m_events.begin(), m_events.end())};
}

QByteArray StatsLog::toJson() const
{
    QJsonObject json = snapshot().toJson();
    if (!m_dropped.isEmpty())
        json.insert(QStringLiteral("dropped"), m_dropped.toJson());
    return writeJson(json, JsonStyle{.pretty = true, .escapeSlash = true});
}

StatsLog StatsLog::fromJson(const QByteArray& bytes, qint64 maxEvents, const QTimeZone& zone)
{
    // Bytes that cannot be decoded give an empty log, and nothing is reported or kept aside,
    // unlike in load.
    if (std::optional<StatsFile> file = decodeFile(bytes))
        return from(file->snapshot, std::move(file->dropped), maxEvents, zone);
    return StatsLog(maxEvents, zone);
}

StatsLog StatsLog::from(const StatsSnapshot& snapshot, qint64 maxEvents, const QTimeZone& zone)
{
    return from(snapshot, DroppedEventCounts(), maxEvents, zone);
}

StatsLog StatsLog::from(const StatsSnapshot& snapshot, DroppedEventCounts dropped, qint64 maxEvents,
                        const QTimeZone& zone)
{
    StatsLog log(maxEvents, zone);
    // A file of a build that did not write the time of its dropped events: they left from the front of
    // the list, so they happened no later than its first event.
    if (!dropped.isEmpty() && !dropped.through && !snapshot.events.empty())
        dropped.through = snapshot.events.front().at;
    // Set before the replay, so that events beyond the capacity are added to these counts as they
    // are trimmed; assigning afterwards would lose them.
    log.m_dropped = std::move(dropped);
    // An event listed twice happened once.
    std::unordered_set<QString> seen;
    seen.reserve(snapshot.events.size());
    for (const StatEventRecord& event : snapshot.events) {
        // Replaying through record applies the limits on text and duration to what the file held,
        // and keeps id and time.
        if (seen.insert(event.id).second)
            log.record(event.type, detailsOf(event));
    }
    // The replay counted only the listed events. With 1,800 blocks listed and a total of 5,000 in
    // the file the result is 5,000; adding the two would count the listed ones twice.
    log.raiseTotalsTo(snapshot.totals);
    return log;
}

void StatsLog::merge(const StatsSnapshot& snapshot)
{
    std::unordered_set<QString> held;
    held.reserve(m_events.size() + snapshot.events.size());
    for (const StatEventRecord& event : m_events)
        held.insert(event.id);

    // An event held or dropped here was counted already: importing an export of these statistics again
    // counts nothing twice. A dropped event is known only by its time, so an imported one no later than
    // the latest of them is taken for one of them.
    std::vector<StatEventRecord> incoming;
    // The whole selection is made before anything is dropped below, so every imported event is
    // measured against the same latest dropped time. Inserting the id also passes over a repeat
    // within the import.
    for (const StatEventRecord& event : snapshot.events) {
        if (held.insert(event.id).second && !m_dropped.mayHold(event))
            incoming.push_back(newEvent(event.type, detailsOf(event)));
    }
    if (!incoming.empty()) {
        // Every new imported event counts, also those too old to be held. The held list is then rebuilt
        // in time order, so the capacity drops the oldest events, whichever side they came from.
        for (const StatEventRecord& event : incoming)
            count(event);
        // Empties the events out of the list by moving them; the assign below must follow before
        // the list is read again.
        std::vector<StatEventRecord> all(std::make_move_iterator(m_events.begin()),
                                         std::make_move_iterator(m_events.end()));
        all.insert(all.end(), std::make_move_iterator(incoming.begin()), std::make_move_iterator(incoming.end()));
        // Stable, so of events at the same time the held ones stay ahead of the imported ones.
        std::stable_sort(all.begin(), all.end(),
                         [](const StatEventRecord& a, const StatEventRecord& b) { return a.at < b.at; });
        // With a capacity of 2,000, 1,990 held and 30 new events make 2,020: the first 20 go to
        // the dropped counts and the rest become the list.
        const std::size_t keep = std::min(all.size(), std::size_t(m_maxEvents));
        const auto firstKept = all.end() - std::ptrdiff_t(keep);
        for (auto it = all.begin(); it != firstKept; ++it)
            m_dropped.add(*it, m_zone);
        m_events.assign(std::make_move_iterator(firstKept), std::make_move_iterator(all.end()));
    }
    // Done even when no event was new, since the import's totals may cover events that its list no
    // longer has. It follows the counting, so new events are not added on top of a total that
    // already includes them.
    raiseTotalsTo(snapshot.totals);
    changed();
}

std::optional<QString> StatsLog::save(const QString& path) const
{
    // Only the file's owner may read and write it, as in stage.
    return writeFileAtomically(path, toJson(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

std::variant<FileReplace::Staged, QString> StatsLog::stage(const QString& path) const
{
    return stageFileAtomically(path, toJson(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

std::optional<QString> StatsLog::save() const
{
    return save(AppPaths::statsFile());
}

StatsLog StatsLog::load(const QString& path, const QTimeZone& zone, Log* log)
{
    const DataFile::Contents contents = DataFile::read(path, StatsConstants::maxFileBytes, DataFile::Links::Refuse);
    // A missing file is an ordinary empty start, with nothing to keep or report.
    if (contents.error == DataFile::ReadError::Missing)
        return StatsLog(StatsConstants::maxEvents, zone);
    if (contents.error) {
        // Kept aside before the empty log is returned, since a later save writes to this same
        // path.
        keepBrokenFileAside(path, statsFileWording, contents.detail, log);
        return StatsLog(StatsConstants::maxEvents, zone);
    }
    // Must exist before decoding starts, as it counts the values that fell back to a default
    // meanwhile.
    const FallbackWatch fallbacks;
    if (std::optional<StatsFile> file = decodeFile(contents.bytes)) {
        // One copy is enough: a file that is both damaged and of a newer version is reported as
        // damaged only. Either way the parts that were read are used.
        if (fallbacks.count() > 0)
            keepCopy(path, log);
        else if (file->snapshot.version > StatsSnapshot::currentVersion)
            keepNewerCopy(path, file->snapshot.version, log);
        return from(file->snapshot, std::move(file->dropped), StatsConstants::maxEvents, zone);
    }
    keepBrokenFileAside(path, statsFileWording, QStringLiteral("not a statistics file"), log);
    return StatsLog(StatsConstants::maxEvents, zone);
}

StatsLog StatsLog::load()
{
    return load(AppPaths::statsFile());
}

} // namespace tolvane
