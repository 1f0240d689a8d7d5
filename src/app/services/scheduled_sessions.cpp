#include "services/scheduled_sessions.h"

#include "base/seconds_between.h"
#include "store/state_store.h"

#include <algorithm>
#include <cmath>

namespace tolvane {
namespace {

// Whether `session` is a scheduled session that runs.
bool isScheduled(const FocusSession& session)
{
    return session.isActive() && session.source == FocusSource::Schedule;
}

// Whether `session` is the scheduled session the occurrence file holds.
bool holdsSession(const HeldSession& held, const FocusSession& session)
{
    return isScheduled(session) && session.scheduleId == held.scheduleId;
}

// When a session started at `startedAt` ends in an occurrence ending at `occurrenceEnd`: with it, and
// not within a minute of its start; never later than that minute past the occurrence's end, whatever
// start a file claims.
QDateTime endIn(const QDateTime& occurrenceEnd, const QDateTime& startedAt)
{
    const QDateTime latest = occurrenceEnd.addSecs(StateStore::minimumScheduledSeconds);
    return std::min(std::max(occurrenceEnd, startedAt.addSecs(StateStore::minimumScheduledSeconds)), latest);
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

// The held session as a file may hold it, ending no later than a minute past its occurrence's end. On
// the wall clock, its end on the boot clock moving with it; and on the boot clock itself, counted from
// the reading at which its occurrence was claimed in its boot (`claimedAt`, at its start or later),
// whatever end on the wall clock it names beside.
HeldSession withinItsOccurrence(HeldSession held, std::optional<double> claimedAt)
{
    const QDateTime latest = held.occurrenceEnd.addSecs(StateStore::minimumScheduledSeconds);
    if (held.end > latest) {
        if (held.bootEnd)
            *held.bootEnd -= double(latest.msecsTo(held.end)) / 1000.0;
        held.end = latest;
    }
    if (held.bootEnd && claimedAt)
        held.bootEnd = std::min(*held.bootEnd, *claimedAt + double(held.startedAt.msecsTo(latest)) / 1000.0);
    return held;
}

const FocusSchedule* scheduleWithId(const std::vector<FocusSchedule>& schedules, const QString& id)
{
    const auto found =
        std::find_if(schedules.begin(), schedules.end(), [&](const FocusSchedule& s) { return s.id == id; });
    return found == schedules.end() ? nullptr : &*found;
}

FollowedWindow windowOf(const FocusSchedule& schedule)
{
    return FollowedWindow::of(schedule.days, schedule.window());
}

// The held session's whole length: from its start to the end its occurrence gives it. A start that a file
// names at or after that end was never one: the occurrence's own start stands for it.
qint64 lengthOf(const HeldSession& held)
{
    const QDateTime start = held.startedAt < held.occurrenceEnd ? held.startedAt : held.occurrenceStart;
    return secondsBetween(start, endIn(held.occurrenceEnd, start));
}

// What a held session has left after a reboot, when only the wall clock can tell the time passed: no more
// than its whole length, nor past its occurrence's end as the clock reads `now`. The end it names was
// written on the clock of another boot, which may have been hours off.
qint64 leftAfterReboot(const HeldSession& held, const QDateTime& now)
{
    return std::min(lengthOf(held), secondsBetween(now, endIn(held.occurrenceEnd, held.startedAt)));
}

// The occurrence of the schedule's window that began on the local `date`, if one did.
std::optional<WindowOccurrence> occurrenceBegunOn(const FocusSchedule& schedule, const QDate& date,
                                                  const QTimeZone& zone)
{
    const TimeWindow window = schedule.window();
    for (const QDateTime& start : localTimeInstants(date, window.isAllDay() ? 0 : window.startMin, zone)) {
        const std::optional<WindowOccurrence> occurrence = StateStore::occurrence(schedule, start, zone);
        if (occurrence && occurrence->date == date)
            return occurrence;
    }
    return std::nullopt;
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
        startHeld(schedule,
                  {schedule.id, occurrence->start, occurrence->end, now, end, m_bootId, std::nullopt, std::nullopt},
                  secondsBetween(now, end));
        return;
    }
}

void ScheduledSessions::startHeld(const FocusSchedule& schedule, HeldSession held, qint64 left)
{
    held.bootId = m_bootId;
    held.bootEnd = m_store.monotonicNow() + double(left);
    held.window = held.window.value_or(windowOf(schedule));
    m_occurrences.holdSession(held, clocks(), m_store.state().focusSchedules);
    m_followedWindow = held.window;
    m_deferredEnd.reset();
    if (m_store.startScheduledSession(schedule, std::chrono::seconds(left)))
        m_store.showToast(QStringLiteral("定时专注「") + schedule.label + QStringLiteral("」已自动开始"));
}

// A scheduled session restored from the state file goes on only while the occurrence file holds it, and
// ends with the occurrence it started in: at once when that ended while the application was closed (or
// sooner, when a clock set back makes it wait longer than it had left). One the file let go was stopped
// or ran out just before a kill kept the state file from learning it, which the statistics count after
// that: it ends now as it did then. A held session the state file lost (the application ended between
// the two writes) was not stopped: it starts again for what is left of it.
void ScheduledSessions::restore()
{
    if (!m_occurrences.session()) {
        if (!isScheduled(m_store.state().focusSession))
            return;
        if (m_occurrences.sessionKnown())
            m_store.endSession(m_store.state().focusSession.tampered);
        else
            boundBySchedule();
        return;
    }
    HeldSession held = withinItsOccurrence(*m_occurrences.session(), m_occurrences.claimedAt(*m_occurrences.session()));
    const FocusSchedule* schedule = scheduleWithId(m_store.state().focusSchedules, held.scheduleId);
    const bool inStateFile = holdsSession(held, m_store.state().focusSession);
    if (schedule && !followAtRestore(held, *schedule, inStateFile))
        return;
    // The boot clock saved beside the end tells the time passed while the application was closed, unless
    // the machine was started again since: then only the wall clock can.
    const bool sameBoot = held.bootEnd && !held.bootId.isEmpty() && held.bootId == m_bootId;
    if (inStateFile) {
        resumeHeld(held, sameBoot);
        return;
    }
    // The state file's scheduled session is not the one held: it was let go before that one started.
    if (isScheduled(m_store.state().focusSession))
        m_store.discardSession();
    const qint64 left =
        sameBoot ? secondsBetween(m_store.monotonicNow(), *held.bootEnd) : leftAfterReboot(held, m_store.now());
    if (m_store.state().focusSession.isActive() || !schedule || left < 1) {
        m_occurrences.dropSession();
        return;
    }
    startHeld(*schedule, held, left);
}

// Edits are followed from here on, in the zone of now; the restored end is the one the held session had,
// unless the state file's schedule is not the one it followed: a kill let only one of the two files learn
// an edit. The end then moves, or waits, as the edit would have made it. False when the window no longer
// holds the session: it is let go and ends now.
bool ScheduledSessions::followAtRestore(HeldSession& held, const FocusSchedule& schedule, bool inStateFile)
{
    const FollowedWindow window = windowOf(schedule);
    m_followedWindow = window;
    if (!held.window || *held.window == window)
        return true;
    const EndMove move = endMove(held, schedule);
    if (move.by < std::chrono::seconds(0) && !m_store.stopAllowed()) {
        m_deferredEnd = move;
        return true;
    }
    if (move.occurrence) {
        held = movedBy(held, move, window);
        return true;
    }
    m_occurrences.dropSession();
    if (inStateFile)
        m_store.resumeSessionUntil(m_store.now());
    else if (isScheduled(m_store.state().focusSession))
        m_store.discardSession();
    return false;
}

void ScheduledSessions::resumeHeld(const HeldSession& held, bool sameBoot)
{
    if (sameBoot)
        m_store.resumeSessionUntil(held.end, held.bootEnd);
    else
        m_store.resumeSessionUntil(m_store.now().addSecs(leftAfterReboot(held, m_store.now())));
    if (!m_store.state().focusSession.isActive())
        return;
    HeldSession running = held;
    // After a reboot the wall clock told what was left; from here on this boot's clock tells it.
    if (!sameBoot) {
        running.end = *m_store.sessionEnd();
        running.bootId = m_bootId;
        running.bootEnd = m_store.sessionBootEnd();
    }
    if (running != *m_occurrences.session())
        m_occurrences.holdSession(running, clocks(), m_store.state().focusSchedules);
}

// Only the state file and the clock can place the session then. Its start is taken as long ago as it has
// run, which it began at or before: it ends with the occurrence it began in, at once when that is over.
// One whose start no occurrence holds, the clock set back while it ran (or a leftover the clock cannot
// place), runs in the occurrence that holds now, as begun with it, so that one does not start again; it
// never takes one that begins later (a leftover of yesterday restored before today's window leaves that
// window to start).
void ScheduledSessions::boundBySchedule()
{
    const FocusSession& session = m_store.state().focusSession;
    const std::vector<FocusSchedule>& schedules = m_store.state().focusSchedules;
    const FocusSchedule* schedule = scheduleWithId(schedules, session.scheduleId.value_or(QString()));
    // Without its schedule there is no occurrence to end with: it counts down what it has left.
    if (!schedule)
        return;
    const QDateTime now = m_store.now();
    QDateTime startedAt = now.addSecs(-std::max<qint64>(0, session.elapsedSec));
    std::optional<WindowOccurrence> occurrence = occurrenceBegunBy(*schedule, startedAt);
    if (!occurrence) {
        occurrence = StateStore::occurrence(*schedule, now, m_store.zone());
        if (occurrence)
            startedAt = occurrence->start;
    }
    m_store.resumeSessionUntil(occurrence ? endIn(occurrence->end, startedAt) : now);
    if (!occurrence || !session.isActive())
        return;
    m_followedWindow = windowOf(*schedule);
    m_occurrences.holdSession({schedule->id, occurrence->start, occurrence->end, startedAt, *m_store.sessionEnd(),
                               m_bootId, m_store.sessionBootEnd(), m_followedWindow},
                              clocks(), schedules);
}

// A file of the oldest form names the date the schedule last started a session on, the running one's.
std::optional<WindowOccurrence> ScheduledSessions::occurrenceBegunBy(const FocusSchedule& schedule,
                                                                     const QDateTime& startedAt) const
{
    const QTimeZone& zone = m_store.zone();
    if (const std::optional<QDate> day = m_occurrences.claimedDay(schedule.id)) {
        const std::optional<WindowOccurrence> dated = occurrenceBegunOn(schedule, *day, zone);
        if (dated && dated->start <= startedAt)
            return dated;
    }
    return StateStore::occurrence(schedule, startedAt, zone);
}

// A schedule edited while its own session runs moves the session's end by what the edit changed of the
// end the schedule gives, on the boot clock, whatever the wall clock reads; ending it at once where the
// window no longer holds it. An end brought forward only as far as the session's protection would let it
// be stopped: a session that cannot be stopped now keeps its end until it can, and the occurrence file
// keeps the window it follows, so that it waits again after a relaunch.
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
    const FollowedWindow window = windowOf(*schedule);
    if (m_followedWindow == window) {
        if (stopAllowed && m_deferredEnd)
            moveHeldEnd(held, *std::exchange(m_deferredEnd, std::nullopt));
        return;
    }
    m_followedWindow = window;
    m_deferredEnd.reset();
    const EndMove move = endMove(held, *schedule);
    if (move.by == std::chrono::seconds(0)) {
        HeldSession followed = held;
        followed.window = window;
        if (followed != held)
            m_occurrences.holdSession(followed, clocks(), schedules);
        return;
    }
    if (move.by < std::chrono::seconds(0) && !stopAllowed) {
        m_deferredEnd = move;
        return;
    }
    moveHeldEnd(held, move);
}

ScheduledSessions::EndMove ScheduledSessions::endMove(const HeldSession& held, const FocusSchedule& schedule) const
{
    const QDateTime now = heldNow(held);
    const std::optional<WindowOccurrence> occurrence = occurrenceAfterEdit(schedule, held, now, m_store.zone());
    const QDateTime end = occurrence ? endIn(occurrence->end, held.startedAt) : now;
    return {occurrence, std::chrono::seconds(secondsBetween(endIn(held.occurrenceEnd, held.startedAt), end))};
}

HeldSession ScheduledSessions::movedBy(HeldSession held, const EndMove& move, const FollowedWindow& window)
{
    if (move.occurrence) {
        held.occurrenceStart = move.occurrence->start;
        held.occurrenceEnd = move.occurrence->end;
    }
    held.end = held.end.addSecs(move.by.count());
    if (held.bootEnd)
        *held.bootEnd += double(move.by.count());
    held.window = window;
    return held;
}

void ScheduledSessions::moveHeldEnd(const HeldSession& held, const EndMove& move)
{
    m_store.moveSessionEnd(move.by);
    // One that ended is let go as any end is.
    if (!m_store.state().focusSession.isActive())
        return;
    // The state file first, the edit and the moved end in one write: a kill before the occurrence file
    // learns it leaves the schedule that the next start follows.
    m_store.save();
    HeldSession moved = movedBy(held, move, *m_followedWindow);
    if (held.bootId != m_bootId || !held.bootEnd)
        moved.bootEnd = m_store.sessionBootEnd();
    moved.bootId = m_bootId;
    m_occurrences.holdSession(moved, clocks(), m_store.state().focusSchedules);
}

ScheduleOccurrences::Clocks ScheduledSessions::clocks() const
{
    return {m_store.now(), m_bootId, m_store.monotonicNow()};
}

QDateTime ScheduledSessions::heldNow(const HeldSession& held) const
{
    if (!held.bootEnd || held.bootId != m_bootId)
        return m_store.now();
    return held.end.addMSecs(-std::llround((*held.bootEnd - m_store.monotonicNow()) * 1000.0));
}

void ScheduledSessions::forgetEndedSession()
{
    const std::optional<HeldSession>& held = m_occurrences.session();
    if (held && !holdsSession(*held, m_store.state().focusSession)) {
        m_occurrences.dropSession();
        m_followedWindow.reset();
        m_deferredEnd.reset();
    }
}

bool ScheduledSessions::occurrenceUsed(const FocusSchedule& schedule, const QDateTime& at) const
{
    const std::optional<WindowOccurrence> occurrence = StateStore::occurrence(schedule, at, m_store.zone());
    return occurrence && m_occurrences.isClaimed(schedule.id, occurrence->start, occurrence->date);
}

} // namespace tolvane
