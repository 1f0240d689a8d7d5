#pragma once

#include "model/focus_schedule.h"
#include "schedule/local_calendar.h"
#include "services/schedule_occurrences.h"

#include <optional>

#include <QDateTime>
#include <QObject>
#include <QString>

namespace tolvane {

class Log;
class StateStore;

// Starts the focus sessions of the weekly schedules and keeps each to its occurrence: one session per
// occurrence, claimed in the occurrence file before it starts; a restored session ends with its
// occurrence, counted on the boot clock within one boot; an edit of the running session's schedule moves
// its end. Main thread only.
class ScheduledSessions final : public QObject {
    Q_OBJECT

public:
    // Reads the occurrence file and restores its held session against the session the store restored.
    ScheduledSessions(StateStore& store, QString occurrencesPath, QString bootId, Log* log, QObject* parent = nullptr);

    // Starts the first schedule due now whose occurrence has not had its session, unless a session runs.
    void poll();
    // After a change of the state: an edit of the running session's schedule moves its end.
    void followScheduleEdit();
    // After a change of the session: a held session that no longer runs is let go.
    void forgetEndedSession();
    // Whether the schedule has had its session in the occurrence that holds `at`.
    bool occurrenceUsed(const FocusSchedule& schedule, const QDateTime& at) const;

private:
    struct DeferredEnd {
        std::optional<WindowOccurrence> occurrence;
        QDateTime end;
    };

    void restore();
    // Claims the held session's occurrence and starts the session.
    void startHeld(const FocusSchedule& schedule, const HeldSession& held);
    // The held session ends at `end` now, in `occurrence` when given.
    void moveHeldEnd(const HeldSession& held, const std::optional<WindowOccurrence>& occurrence, const QDateTime& end);
    ScheduleOccurrences::Clocks clocks() const;
    // The boot clock's reading when the wall clock reaches `moment`, as the clocks stand now.
    double bootClockAt(const QDateTime& moment) const;

    StateStore& m_store;
    const QString m_bootId;
    ScheduleOccurrences m_occurrences;
    // The schedule of the running session as last followed, and the earlier end an edit gave it that waits
    // until the session may be stopped.
    std::optional<FocusSchedule> m_followedSchedule;
    std::optional<DeferredEnd> m_deferredEnd;
};

} // namespace tolvane
