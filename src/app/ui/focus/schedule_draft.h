#pragma once

#include "model/focus_schedule.h"
#include "model/time_window.h"

#include <optional>
#include <set>
#include <vector>

#include <QString>

namespace tolvane {

// Why the schedule drawer refuses to save.
enum class ScheduleDraftError { Invalid, Overlap };

// The schedule drawer's short-lived state and what it derives from it. Times are the texts as typed;
// every derived minute is wrapped into the day, so a typed "25:00" means 01:00 everywhere.
struct ScheduleDraft {
    std::optional<FocusSchedule> editing;
    QString label;
    std::set<qint64> days{1, 2, 3, 4, 5};
    QString start;
    QString end;
    ProtectionLevel protection = ProtectionLevel::Regret;
    bool enabled = true;

    // A new schedule from 15:00 to 17:00 on weekdays, or the values of the edited one.
    static ScheduleDraft of(const std::optional<FocusSchedule>& editing);

    qint64 startMin() const;
    qint64 endMin() const;
    TimeWindow window() const;
    bool overnight() const;
    bool valid() const;
    // The first enabled stored schedule, other than the edited one, that shares a weekday and a minute.
    std::optional<FocusSchedule> overlapping(const std::vector<FocusSchedule>& stored) const;
    QString previewText() const;
    // The note under the times of a window that runs past midnight; empty otherwise.
    QString overnightNote() const;
    // The schedule to store, or why it cannot be; `nowMs` names a new one. Edited ones keep id and user.
    std::optional<ScheduleDraftError> check(const std::vector<FocusSchedule>& stored) const;
    FocusSchedule build(qint64 nowMs) const;

    static QString errorToast(ScheduleDraftError error);
};

} // namespace tolvane
