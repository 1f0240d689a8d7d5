#include "services/scheduled_sessions.h"

#include "store/state_store.h"

#include <algorithm>

namespace tolvane {
namespace {

// Whether `session` is the scheduled session the occurrence file holds.
bool holdsSession(const HeldSession& held, const FocusSession& session)
{
    return session.isActive() && session.source == FocusSource::Schedule && session.scheduleId == held.scheduleId;
}

// When a session started at `startedAt` ends in `occurrence`: with it, and not within a minute of its
// start; never later than that minute past the occurrence's end, whatever start a file claims.
QDateTime endIn(const WindowOccurrence& occurrence, const QDateTime& startedAt)
{
    const QDateTime latest = occurrence.end.addSecs(StateStore::minimumScheduledSeconds);
    return std::min(std::max(occurrence.end, startedAt.addSecs(StateStore::minimumScheduledSeconds)), latest);
}

// The occurrence of the schedule's window as it is now that the held session runs in: the one on the
// local date its own occurrence began, holding now or the session's start; none when that is gone or over.
std::optional<WindowOccurrence> occurrenceAfterEdit(const FocusSchedule& schedule, const HeldSession& held,
                                                    const QDateTime& now, const QTimeZone& zone)
{
    const QDate date = held.occurrenceStart.toTimeZone(zone).date();
    for (const QDateTime& probe : {now, held.startedAt}) {
        const std::optional<WindowOccurrence> occurrence = StateStore::occurrence(schedule, probe, zone);
        if (occurrence && occurrence->date == date)
            return occurrence;
    }
    return std::nullopt;
}

// The held session as a file may hold it, ending no later than a minute past its occurrence's end; its
// end on the boot clock moves with it.
HeldSession withinItsOccurrence(HeldSession held)
{
    const QDateTime latest = held.occurrenceEnd.addSecs(StateStore::minimumScheduledSeconds);
    if (held.end > latest) {
        if (held.bootEnd)
            *held.bootEnd -= double(latest.msecsTo(held.end)) / 1000.0;
        held.end = latest;
    }
    return held;
}

const FocusSchedule* scheduleWithId(const std::vector<FocusSchedule>& schedules, const QString& id)
{
    const auto found =
        std::find_if(schedules.begin(), schedules.end(), [&](const FocusSchedule& s) { return s.id == id; });
    return found == schedules.end() ? nullptr : &*found;
}

} // namespace

ScheduledSessions::ScheduledSessions(StateStore& store, QString occurrencesPath, QString bootId, Log* log,
                                     QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_bootId(std::move(bootId))
    , m_occurrences(std::move(occurrencesPath), store.zone(), log)
{
    restore();
}

void ScheduledSessions::poll()
{
    if (m_store.state().focusSession.isActive())
        return;
    const QDateTime now = m_store.now();
    const QTimeZone& zone = m_store.zone();
    // Every schedule due now is looked at: one whose occurrence is over does not hold back another.
    for (const FocusSchedule& schedule : m_store.activeSchedules()) {
        const std::optional<WindowOccurrence> occurrence = StateStore::occurrence(schedule, now, zone);
        if (!occurrence || m_occurrences.isClaimed(schedule.id, occurrence->start, occurrence->date))
            continue;
        const QDateTime end = StateStore::scheduledEnd(schedule, now, zone);
        // Marked before the start, so no later poll can take the same occurrence again.
        startHeld(schedule, {schedule.id, occurrence->start, occurrence->end, now, end, m_bootId, bootClockAt(end)});
        return;
    }
}

void ScheduledSessions::startHeld(const FocusSchedule& schedule, const HeldSession& held)
{
    m_occurrences.holdSession(held, clocks(), m_store.state().focusSchedules);
    m_followedSchedule = schedule;
    m_deferredEnd.reset();
    if (m_store.startScheduledSession(schedule, held.end))
        m_store.showToast(QStringLiteral("定时专注「") + schedule.label + QStringLiteral("」已自动开始"));
}

// A scheduled session restored from the state file ends with the occurrence it started in, at once when
// that ended while the application was closed (or sooner, when a clock set back makes it wait longer
// than it had left). One saved by an older version, whose occurrence is not known, counts down as before.
// A held session the state file lost (the application ended between the two writes) was not stopped: it
// starts again for what is left of it.
void ScheduledSessions::restore()
{
    if (!m_occurrences.session())
        return;
    const HeldSession held = withinItsOccurrence(*m_occurrences.session());
    const FocusSession& session = m_store.state().focusSession;
    const FocusSchedule* schedule = scheduleWithId(m_store.state().focusSchedules, held.scheduleId);
    // The boot clock saved beside the end tells the time passed while the application was closed, unless
    // the machine was started again since: then only the wall clock can.
    const bool sameBoot = held.bootEnd && !held.bootId.isEmpty() && held.bootId == m_bootId;
    // Edits are followed from here on, in the zone of now: the restored end is the one it had.
    if (schedule)
        m_followedSchedule = *schedule;
    if (holdsSession(held, session)) {
        m_store.resumeSessionUntil(held.end, sameBoot ? held.bootEnd : std::nullopt);
        return;
    }
    const QDateTime now = m_store.now();
    const qint64 left = sameBoot ? qint64(*held.bootEnd - m_store.monotonicNow()) : now.secsTo(held.end);
    if (session.isActive() || !schedule || left < 1) {
        m_occurrences.dropSession();
        return;
    }
    HeldSession resumed = held;
    resumed.end = now.addSecs(left);
    resumed.bootId = m_bootId;
    resumed.bootEnd = bootClockAt(resumed.end);
    startHeld(*schedule, resumed);
}

// A schedule edited while its own session runs moves the session's end to the window as it is now. An
// end brought forward only as far as the session's protection would let it be stopped: a session that
// cannot be stopped now keeps its end until it can.
void ScheduledSessions::followScheduleEdit()
{
    if (!m_occurrences.session() || !holdsSession(*m_occurrences.session(), m_store.state().focusSession))
        return;
    const HeldSession held = *m_occurrences.session();
    const std::vector<FocusSchedule>& schedules = m_store.state().focusSchedules;
    const FocusSchedule* schedule = scheduleWithId(schedules, held.scheduleId);
    // A schedule removed meanwhile leaves its session to the end it had.
    if (!schedule)
        return;
    const bool stopAllowed = m_store.stopAllowed();
    const QDateTime now = m_store.now();
    if (m_followedSchedule == *schedule) {
        if (stopAllowed && m_deferredEnd) {
            const DeferredEnd deferred = *std::exchange(m_deferredEnd, std::nullopt);
            moveHeldEnd(held, deferred.occurrence, deferred.end);
        }
        return;
    }
    m_followedSchedule = *schedule;
    m_deferredEnd.reset();
    const std::optional<WindowOccurrence> occurrence = occurrenceAfterEdit(*schedule, held, now, m_store.zone());
    const QDateTime end = occurrence ? endIn(*occurrence, held.startedAt) : now;
    if (end == held.end)
        return;
    if (end < held.end && !stopAllowed) {
        m_deferredEnd = DeferredEnd{occurrence, end};
        return;
    }
    moveHeldEnd(held, occurrence, end);
}

void ScheduledSessions::moveHeldEnd(const HeldSession& held, const std::optional<WindowOccurrence>& occurrence,
                                    const QDateTime& end)
{
    if (end > m_store.now()) {
        HeldSession moved = held;
        if (occurrence) {
            moved.occurrenceStart = occurrence->start;
            moved.occurrenceEnd = occurrence->end;
        }
        moved.end = end;
        moved.bootId = m_bootId;
        moved.bootEnd = bootClockAt(end);
        m_occurrences.holdSession(moved, clocks(), m_store.state().focusSchedules);
    }
    m_store.setSessionEnd(end);
}

ScheduleOccurrences::Clocks ScheduledSessions::clocks() const
{
    return {m_store.now(), m_bootId, m_store.monotonicNow()};
}

double ScheduledSessions::bootClockAt(const QDateTime& moment) const
{
    return m_store.monotonicNow() + double(m_store.now().msecsTo(moment)) / 1000.0;
}

void ScheduledSessions::forgetEndedSession()
{
    const std::optional<HeldSession>& held = m_occurrences.session();
    if (held && !holdsSession(*held, m_store.state().focusSession)) {
        m_occurrences.dropSession();
        m_followedSchedule.reset();
        m_deferredEnd.reset();
    }
}

bool ScheduledSessions::occurrenceUsed(const FocusSchedule& schedule, const QDateTime& at) const
{
    const std::optional<WindowOccurrence> occurrence = StateStore::occurrence(schedule, at, m_store.zone());
    return occurrence && m_occurrences.isClaimed(schedule.id, occurrence->start, occurrence->date);
}

} // namespace tolvane
