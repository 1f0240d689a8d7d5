#pragma once

#include "model/focus_schedule.h"
#include "schedule/local_calendar.h"
#include "services/schedule_occurrences.h"

#include <chrono>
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
// its end, also one that a kill let only one of the state and occurrence files learn. Main thread only.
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
    // What an edit of the schedule does to the held session's end: it moves by `by`, into `occurrence`;
    // none when the window no longer holds the session.
    struct EndMove {
        std::optional<WindowOccurrence> occurrence;
        std::chrono::seconds by;
    };

    void restore();
    // Without an occurrence file that tells the running session, the state file's scheduled session ends
    // with the occurrence it began in, and takes that occurrence.
    void boundBySchedule();
    // The occurrence a session of the schedule that began at `startedAt` or before, by the clock, began in.
    std::optional<WindowOccurrence> occurrenceBegunBy(const FocusSchedule& schedule, const QDateTime& startedAt) const;
    bool followAtRestore(HeldSession& held, const FocusSchedule& schedule, bool inStateFile);
    // The held session as the state file restored it, now counted on this boot's clock.
    void resumeHeld(const HeldSession& held, bool sameBoot);
    // Claims the held session's occurrence and starts the session for `left` seconds of the boot clock. It
    // follows the window the held session names, else the schedule's.
    void startHeld(const FocusSchedule& schedule, HeldSession held, qint64 left);
    EndMove endMove(const HeldSession& held, const FocusSchedule& schedule) const;
    static HeldSession movedBy(HeldSession held, const EndMove& move, const FollowedWindow& window);
    // The running session's end and the held one's move as `move` says, on the boot clock, to follow the
    // schedule's window as last followed.
    void moveHeldEnd(const HeldSession& held, const EndMove& move);
    ScheduleOccurrences::Clocks clocks() const;
    // Now on the wall clock as the held session counts it: from its end on this boot's clock, so a clock
    // set since it was last written moves nothing.
    QDateTime heldNow(const HeldSession& held) const;

    StateStore& m_store;
    const QString m_bootId;
    ScheduleOccurrences m_occurrences;
    // The window of the running session's schedule as last followed, and the earlier end an edit gave it
    // that waits until the session may be stopped.
    std::optional<FollowedWindow> m_followedWindow;
    std::optional<EndMove> m_deferredEnd;
};

} // namespace tolvane
