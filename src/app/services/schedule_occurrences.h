#pragma once

#include <map>
#include <vector>

#include <QDate>
#include <QString>

namespace tolvane {

class Log;
struct FocusSchedule;

// The window occurrences for which a schedule has already started a session, by schedule id. A session
// the user stopped early, or one that ran to the end of its window, is not started again in the same
// occurrence, also after a relaunch: the record is kept in a small file of its own beside the state file.
class ScheduleOccurrences {
public:
    // Reads the file; a missing or unreadable one holds nothing.
    ScheduleOccurrences(QString path, Log* log);

    bool isClaimed(const QString& scheduleId, const QDate& occurrence) const;
    // Notes that the schedule started (or holds) a session in the occurrence, and writes the file at once.
    // Schedules no longer in `schedules` are forgotten.
    void claim(const QString& scheduleId, const QDate& occurrence, const std::vector<FocusSchedule>& schedules);

private:
    QString m_path;
    Log* m_log;
    std::map<QString, QDate> m_claimed;
};

} // namespace tolvane
