/*
 * Holds what the schedule editor has entered, with times as text, and turns it into a
 * FocusSchedule. of() fills the draft from a stored schedule or with defaults, check() tells
 * whether it may be saved, and build() makes the result. The times are parsed anew at each call,
 * so the preview, the overlap test and the built schedule follow the current text.
 */
#include "ui/focus/schedule_draft.h"

#include "base/text.h"
#include "model/format.h"
#include "store/state_store.h"

#include <cmath>

namespace tolvane {
namespace {

// Minutes of the day: 900 is 15:00 and 1020 is 17:00.
constexpr qint64 defaultStart = 900;
constexpr qint64 defaultEnd = 1020;

} // namespace

ScheduleDraft ScheduleDraft::of(const std::optional<FocusSchedule>& editing)
{
    ScheduleDraft draft;
    draft.editing = editing;
    if (!editing) {
        draft.start = Format::minutes(defaultStart);
        draft.end = Format::minutes(defaultEnd);
        return draft;
    }
    draft.label = editing->label;
    // The set sorts the days and drops repeats, so stored days 3, 1, 3 come back from build() as
    // 1, 3.
    draft.days = std::set<qint64>(editing->days.begin(), editing->days.end());
    draft.start = Format::minutes(editing->startMin);
    draft.end = Format::minutes(editing->endMin);
    draft.protection = editing->protection;
    draft.enabled = editing->enabled;
    return draft;
}

qint64 ScheduleDraft::startMin() const
{
    return TimeWindow::clamp(Format::parseMinutes(start));
}

qint64 ScheduleDraft::endMin() const
{
    return TimeWindow::clamp(Format::parseMinutes(end));
}

TimeWindow ScheduleDraft::window() const
{
    return TimeWindow(startMin(), endMin());
}

bool ScheduleDraft::overnight() const
{
    return window().isOvernight();
}

bool ScheduleDraft::valid() const
{
    return !days.empty() && !trimWhitespace(label).isEmpty();
}

std::optional<FocusSchedule> ScheduleDraft::overlapping(const std::vector<FocusSchedule>& stored) const
{
    if (!enabled)
        return std::nullopt;
    // The 0 goes into the id of a new schedule only, and that id is replaced just below; this copy
    // serves the comparison and is not stored.
    FocusSchedule draft = build(0);
    if (!editing)
        draft.id = QStringLiteral("draft");
    for (const FocusSchedule& other : stored) {
        // The stored form of the schedule being edited is passed over, or the draft would clash
        // with itself.
        if (!other.enabled || (editing && other.id == editing->id))
            continue;
        if (StateStore::schedulesOverlap(draft, other))
            return other;
    }
    return std::nullopt;
}

QString ScheduleDraft::previewText() const
{
    // Rounded to whole hours, halves upwards: 80 minutes show as 1 and 90 as 2.
    const auto hours = qint64(std::round(double(window().durationMinutes()) / 60.0));
    return QStringLiteral("下次触发窗口：") + Format::range(startMin(), endMin()) + QStringLiteral("，时长 ") +
           QString::number(hours) + QStringLiteral(" 小时");
}

QString ScheduleDraft::overnightNote() const
{
    if (!overnight())
        return {};
    return QStringLiteral("跨天生效 · 结束于次日 ") + Format::minutes(endMin());
}

std::optional<ScheduleDraftError> ScheduleDraft::check(const std::vector<FocusSchedule>& stored) const
{
    // Missing input is reported before an overlap when both apply.
    if (!valid())
        return ScheduleDraftError::Invalid;
    if (overlapping(stored))
        return ScheduleDraftError::Overlap;
    return std::nullopt;
}

FocusSchedule ScheduleDraft::build(qint64 nowMs) const
{
    FocusSchedule schedule;
    // An edited schedule keeps its id and user; a new one gets an id from the time.
    schedule.id = editing ? editing->id : QStringLiteral("s%1").arg(nowMs);
    schedule.days = std::vector<qint64>(days.begin(), days.end());
    schedule.startMin = startMin();
    schedule.endMin = endMin();
    schedule.label = trimWhitespace(label);
    schedule.protection = protection;
    schedule.enabled = enabled;
    if (editing)
        schedule.user = editing->user;
    return schedule;
}

QString ScheduleDraft::errorToast(ScheduleDraftError error)
{
    switch (error) {
    case ScheduleDraftError::Invalid:
        return QStringLiteral("请填写标题并选择生效星期");
    case ScheduleDraftError::Overlap:
        return QStringLiteral("定时规则时间重叠，无法保存");
    }
    return {};
}

} // namespace tolvane
