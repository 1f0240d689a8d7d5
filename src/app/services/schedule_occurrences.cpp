/*
 * Keeps the claimed occurrences and the held session in memory and mirrors them to one file. The
 * constructor reads that file once; after that the queries look only at `m_file`. `holdSession`
 * and `dropSession` change `m_file` first and then write it out whole, so a failed write leaves
 * memory ahead of the disk until a later one succeeds.
 */
#include "services/schedule_occurrences.h"

#include "base/atomic_file.h"
#include "log/kept_aside.h"
#include "log/log.h"
#include "model/focus_schedule.h"
#include "platform/data_file.h"

#include <algorithm>

namespace tolvane {
namespace {

constexpr double secondsPerDay = 24 * 3600;

// A file that cannot be read as occurrences is moved aside, so the next write cannot destroy what it held.
constexpr KeptAsideWording occurrenceFileWording{u"the finished schedule occurrences", u"starting with none"};

// On the boot clock a claim made at reading 1000 is dropped once the clock passes 692200, which is
// 8 * 86400 seconds later.
bool tooOld(const OccurrenceClaim& claim, const ScheduleOccurrences::Clocks& clocks)
{
    constexpr qint64 kept = ScheduleOccurrences::keptDays;
    // Two empty boot ids do not count as the same boot, since readings of different boot clocks
    // cannot be subtracted.
    if (claim.claimedAt && !claim.bootId.isEmpty() && claim.bootId == clocks.bootId)
        return clocks.boot - *claim.claimedAt > double(kept) * secondsPerDay;
    // Claimed in another boot: only the wall clock can tell.
    const QDate today = clocks.wall.toUTC().date();
    const QDate began = claim.wholeDay ? *claim.wholeDay : claim.start.toUTC().date();
    // With today the 20th, a claim begun on the 12th stays and one begun on the 11th goes.
    return began < today.addDays(-kept);
}

} // namespace

ScheduleOccurrences::ScheduleOccurrences(QString path, const QTimeZone& zone, Log* log)
    : m_path(std::move(path))
    , m_log(log)
{
    read(zone);
}

std::optional<QByteArray> ScheduleOccurrences::readBytes() const
{
    const DataFile::Contents contents = DataFile::read(m_path, OccurrenceFile::maxBytes, DataFile::Links::Refuse);
    if (contents.error == DataFile::ReadError::Missing)
        return std::nullopt;
    // A missing file is also an error, so it has to be sorted out above, or a first run would try
    // to move aside a file that is not there.
    if (contents.error) {
        keepBrokenFileAside(m_path, occurrenceFileWording, contents.detail, m_log);
        return std::nullopt;
    }
    return contents.bytes;
}

void ScheduleOccurrences::read(const QTimeZone& zone)
{
    const std::optional<QByteArray> bytes = readBytes();
    if (!bytes)
        return;
    std::optional<OccurrenceFile> file = OccurrenceFile::decode(*bytes, zone);
    if (!file) {
        keepBrokenFileAside(m_path, occurrenceFileWording, QStringLiteral("not a schedule occurrences file"), m_log);
        return;
    }
    // Reached only after a full decode; each earlier return leaves `m_file` empty and
    // `m_sessionKnown` false.
    m_file = std::move(*file);
    m_sessionKnown = m_file.sessionKnown;
}

bool ScheduleOccurrences::isClaimed(const QString& scheduleId, const QDateTime& start, const QDate& date) const
{
    // A whole-day claim covers any start on its date, while other claims match only the exact
    // start.
    return std::any_of(m_file.claims.begin(), m_file.claims.end(), [&](const OccurrenceClaim& claim) {
        return claim.scheduleId == scheduleId && (claim.wholeDay ? *claim.wholeDay == date : claim.start == start);
    });
}

std::optional<double> ScheduleOccurrences::claimedAt(const HeldSession& session) const
{
    const auto found = std::find_if(m_file.claims.begin(), m_file.claims.end(), [&](const OccurrenceClaim& c) {
        // A claim from another boot yields nothing, as its reading means nothing on the session's
        // boot clock.
        return !c.wholeDay && c.scheduleId == session.scheduleId && c.start == session.occurrenceStart &&
               !c.bootId.isEmpty() && c.bootId == session.bootId;
    });
    return found == m_file.claims.end() ? std::nullopt : found->claimedAt;
}

std::optional<QDate> ScheduleOccurrences::claimedDay(const QString& scheduleId) const
{
    const auto found = std::find_if(m_file.claims.begin(), m_file.claims.end(),
                                    [&](const OccurrenceClaim& c) { return c.wholeDay && c.scheduleId == scheduleId; });
    return found == m_file.claims.end() ? std::nullopt : found->wholeDay;
}

void ScheduleOccurrences::holdSession(const HeldSession& session, const Clocks& clocks,
                                      const std::vector<FocusSchedule>& schedules)
{
    m_file.session = session;
    const bool known = std::any_of(m_file.claims.begin(), m_file.claims.end(), [&](const OccurrenceClaim& c) {
        return !c.wholeDay && c.scheduleId == session.scheduleId && c.start == session.occurrenceStart;
    });
    // An occurrence already claimed keeps its first reading, so holding its session again does not
    // make the claim look younger or shift what `claimedAt` returns.
    if (!known)
        m_file.claims.push_back(
            {session.scheduleId, session.occurrenceStart, std::nullopt, clocks.bootId, clocks.boot});
    // Pruning follows the insertion, so even the new claim goes when `schedules` lacks its id.
    std::erase_if(m_file.claims, [&](const OccurrenceClaim& c) {
        const bool scheduleGone = std::none_of(schedules.begin(), schedules.end(),
                                               [&](const FocusSchedule& s) { return s.id == c.scheduleId; });
        return scheduleGone || tooOld(c, clocks);
    });
    write();
}

void ScheduleOccurrences::dropSession()
{
    // With no session held, the file is not rewritten.
    if (!m_file.session)
        return;
    m_file.session.reset();
    write();
}

void ScheduleOccurrences::write() const
{
    // A failure is only logged; callers are not told.
    const std::optional<QString> error =
        writeFileAtomically(m_path, m_file.encode(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (error && m_log)
        m_log->warn(QStringLiteral("could not save the finished schedule occurrences"), *error);
}

} // namespace tolvane
