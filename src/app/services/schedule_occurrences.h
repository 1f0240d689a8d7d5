#pragma once

#include <optional>
#include <vector>

#include <QDate>
#include <QDateTime>
#include <QString>

namespace tolvane {

class Log;
struct FocusSchedule;

// The window occurrences in which a schedule has already started a session, and the scheduled session
// running now. A session the user stopped early, or one that ran to the end of its window, is not
// started again in the same occurrence, also after a relaunch or with the clock set back; a restored
// session ends with its own occurrence. Kept in a small file of its own beside the state file.
class ScheduleOccurrences {
public:
    // One occurrence as the schedule poll tells them apart: the local date on which it began and the
    // window it had, so a window changed by an edit is another occurrence.
    struct Key {
        QDate date;
        qint64 startMinute = 0;
        qint64 lengthMinutes = 0;

        static Key of(const FocusSchedule& schedule, const QDate& date);

        bool operator==(const Key&) const = default;
    };

    // The running scheduled session: the occurrence it runs in, when it started and when it ends, also
    // on the boot clock of the boot named, which a relaunch in that boot counts on.
    struct Session {
        QString scheduleId;
        Key occurrence;
        QDateTime startedAt;
        QDateTime end;
        QString bootId;
        std::optional<double> bootEnd;

        bool operator==(const Session&) const = default;
    };

    // Occurrences older than this many days before today are forgotten: nothing reaches them any more.
    static constexpr qint64 keptDays = 8;

    // Reads the file (also the older form that held one date per schedule); a missing or unreadable
    // one holds nothing.
    ScheduleOccurrences(QString path, Log* log);

    bool isClaimed(const QString& scheduleId, const Key& occurrence) const;
    const std::optional<Session>& session() const { return m_session; }

    // Notes that the session runs in its occurrence (at its start, or after an edit moved it) and writes
    // the file at once. Schedules no longer in `schedules` and old occurrences are forgotten.
    void holdSession(const Session& session, const QDate& today, const std::vector<FocusSchedule>& schedules);
    // The session ended; its occurrence stays claimed.
    void dropSession();

private:
    struct Claim {
        QString scheduleId;
        Key occurrence;
        bool anyWindow = false; // from the older file: every window of that date

        bool operator==(const Claim&) const = default;
    };

    void read();
    void write() const;

    QString m_path;
    Log* m_log;
    std::vector<Claim> m_claims;
    std::optional<Session> m_session;
};

} // namespace tolvane
