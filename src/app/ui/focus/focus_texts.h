#pragma once

#include "model/focus_schedule.h"
#include "model/focus_session.h"

#include <optional>

#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace tolvane::FocusTexts {

// Running session.
QString regretBadge(qint64 coolRemain);
QString lockBanner(bool forced);
QString ringCaption(bool breaking);
QString tamperNotice();
QString breakNotice(qint64 remainingSec);
// Upper-cased, as the panel shows it.
QString sessionTitle(FocusMode mode, const QString& theme);
// Only for a pomodoro session that completed at least one.
std::optional<QString> pomodoroTally(const FocusSession& session);
QString penaltyButton(qint64 penalty);

// Dialogs.
QString confirmStop(qint64 elapsedSec);
QString penaltyLine(qint64 penalty);
QString payButton(qint64 penalty);

// Idle panel and schedules.
QString presetChip(qint64 minutes);
QString oneoffLimit();
// 0 = Sunday ... 6 = Saturday, of the date in that zone.
int weekday(const QDateTime& at, const QTimeZone& zone);
// The schedule, the weekday of its next start `at` and the local time it starts then.
QString nextSchedule(const FocusSchedule& schedule, const QDateTime& at, const QTimeZone& zone);
QString activeSchedule(const FocusSchedule& schedule);
// Shortest decimal form that reads back as the same number, always with a fractional part: 1.0, 1.5.
QString decimalHours(double hours);
QString scheduleSubtitle(const FocusSchedule& schedule);
QString protectionSubtitle(ProtectionLevel level);

} // namespace tolvane::FocusTexts
