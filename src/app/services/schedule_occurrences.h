#pragma once

#include "schedule/occurrence_file.h"

#include <optional>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace tolvane {

class Log;
struct FocusSchedule;

// The window occurrences in which a schedule has already started a session, and the scheduled session
// running now. A session the user stopped early, or one that ran to the end of its window, is not
// started again in the same occurrence, also after a relaunch or with the clock set either way; a
// restored session ends with its own occurrence. Kept in a small file of its own beside the state file.
class ScheduleOccurrences {
public:
    // The clocks as they read at one moment: the wall clock, and the boot clock of the boot named.
    struct Clocks {
        QDateTime wall;
        QString bootId;
        double boot = 0;
    };

    // Claims older than this are forgotten: nothing reaches them any more. Their age is taken on the
    // boot clock when they were made in this boot, so a clock set far ahead forgets nothing.
    static constexpr qint64 keptDays = 8;

    // Reads the file (also its older forms, whose windows are placed in `zone`); a missing one holds
    // nothing. One that cannot be read (not a regular file, a link, too large, not such a file) holds
    // nothing either and is kept as "<name>.broken-<time>" with a warning in the log.
    ScheduleOccurrences(QString path, const QTimeZone& zone, Log* log);

    // Whether the schedule has had its session in the occurrence that began at `start` on `date`.
    bool isClaimed(const QString& scheduleId, const QDateTime& start, const QDate& date) const;
    const std::optional<HeldSession>& session() const { return m_file.session; }
    // Whether the file read tells the running scheduled session: not when there was none, it could not be
    // read, or it was of the oldest form, which held none.
    bool sessionKnown() const { return m_sessionKnown; }
    // The boot-clock reading at which the held session's occurrence was claimed, when that was in the
    // session's boot: at its start, or later when an edit moved it into another occurrence.
    std::optional<double> claimedAt(const HeldSession& session) const;
    // The date a claim of a whole day names for the schedule: in a file of the oldest form, the last date
    // on which it started a session.
    std::optional<QDate> claimedDay(const QString& scheduleId) const;

    // Notes that the session runs in its occurrence (at its start, or after an edit moved it) and writes
    // the file at once. Schedules no longer in `schedules` and old claims are forgotten.
    void holdSession(const HeldSession& session, const Clocks& clocks, const std::vector<FocusSchedule>& schedules);
    // The session ended; its occurrence stays claimed.
    void dropSession();

private:
    // The file's bytes as they are on disk; none when there is no file to read.
    std::optional<QByteArray> readBytes() const;
    void read(const QTimeZone& zone);
    void write() const;

    QString m_path;
    Log* m_log;
    OccurrenceFile m_file;
    bool m_sessionKnown = false;
};

} // namespace tolvane
