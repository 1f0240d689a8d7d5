// Configuration, focus themes and the weekly focus schedules of the store.
#include "store/state_store.h"

#include "base/text.h"
#include "model/constants.h"
#include "schedule/local_calendar.h"

#include <algorithm>

namespace tolvane {
namespace {

// Changes the theme, view, settings, focus themes and focus schedules in the state, and works out
// when schedules run. Writes go through mutate. The timing helpers take the moment and the zone as
// arguments and leave the weekly arithmetic to the calendar functions, while activeSchedules and
// nextSchedule supply the clock, the store's zone and the current user. This day lookup serves the
// overlap check.
bool listsDay(const FocusSchedule& schedule, qint64 day)
{
    return std::find(schedule.days.begin(), schedule.days.end(), day) != schedule.days.end();
}

} // namespace

void StateStore::setTheme(AppTheme theme)
{
    mutate([&](AppState& s) { s.theme = theme; });
}

void StateStore::toggleTheme()
{
    mutate([](AppState& s) { s.theme = toggled(s.theme); });
}

void StateStore::navigate(ViewID view)
{
    mutate([&](AppState& s) { s.view = view; });
}

// The callback edits the settings in place while mutate runs. It must not be empty, as calling an
// empty std::function throws.
void StateStore::setSettings(const std::function<void(Settings&)>& change)
{
    mutate([&](AppState& s) { change(s.settings); });
}

void StateStore::setFocusConfig(const std::function<void(FocusConfig&)>& change)
{
    mutate([&](AppState& s) { change(s.focusConfig); });
}

void StateStore::addTheme(const QString& label)
{
    const QString trimmed = trimWhitespace(label);
    if (trimmed.isEmpty())
        return;
    // Checked before the duplicate test, so a full list shows this toast even for a label it
    // already holds.
    if (m_state.themes.size() >= Constants::maxThemes) {
        showToast(QStringLiteral("主题最多 %1 个").arg(Constants::maxThemes));
        return;
    }
    if (m_state.themes.contains(trimmed))
        return;
    // A new theme is also selected; a label already listed returned above and leaves the selection
    // alone.
    mutate([&](AppState& s) {
        s.themes.append(trimmed);
        s.focusConfig.theme = trimmed;
    });
    showToast(QStringLiteral("已添加主题"));
}

void StateStore::removeTheme(const QString& label)
{
    mutate([&](AppState& s) {
        s.themes.removeAll(label);
        // The label is already gone from the list here, so the fallback is the first remaining
        // theme, or an empty string when none is left.
        if (s.focusConfig.theme == label)
            s.focusConfig.theme = s.themes.value(0);
    });
}

void StateStore::addSchedule(const FocusSchedule& schedule)
{
    mutate([&](AppState& s) { s.focusSchedules.push_back(schedule); });
    showToast(QStringLiteral("已添加定时专注规则"));
}

void StateStore::updateSchedule(const FocusSchedule& schedule)
{
    mutate([&](AppState& s) {
        auto it = std::find_if(s.focusSchedules.begin(), s.focusSchedules.end(),
                               [&](const FocusSchedule& candidate) { return candidate.id == schedule.id; });
        // Replaces the whole schedule but keeps its place in the list, which matters because
        // activeSchedule picks by list order.
        if (it != s.focusSchedules.end())
            *it = schedule;
    });
    showToast(QStringLiteral("已更新定时专注规则"));
}

void StateStore::removeSchedule(const QString& id)
{
    mutate([&](AppState& s) {
        std::erase_if(s.focusSchedules, [&](const FocusSchedule& schedule) { return schedule.id == id; });
    });
    showToast(QStringLiteral("已删除定时专注规则"));
}

void StateStore::toggleSchedule(const QString& id)
{
    mutate([&](AppState& s) {
        auto it = std::find_if(s.focusSchedules.begin(), s.focusSchedules.end(),
                               [&](const FocusSchedule& schedule) { return schedule.id == id; });
        if (it != s.focusSchedules.end())
            it->enabled = !it->enabled;
    });
}

// The enabled flag is tested here but not in nextStart or occurrence, so callers of those two must
// check it themselves where it matters.
bool StateStore::isInWindow(const FocusSchedule& schedule, const QDateTime& at, const QTimeZone& zone)
{
    return schedule.enabled && weeklyWindowActive(schedule.days, schedule.window(), LocalMoment::of(at, zone));
}

std::optional<QDateTime> StateStore::nextStart(const FocusSchedule& schedule, const QDateTime& after,
                                               const QTimeZone& zone)
{
    return weeklyNextOccurrenceStart(schedule.days, schedule.window(), after, zone);
}

std::optional<WindowOccurrence> StateStore::occurrence(const FocusSchedule& schedule, const QDateTime& at,
                                                       const QTimeZone& zone)
{
    return weeklyOccurrenceAt(schedule.days, schedule.window(), at, zone);
}

// Inside an occurrence the end is that occurrence's end, however late the start: a 22:00 to 23:00
// window entered at 22:40 still ends at 23:00. Outside one, the full window length runs from the
// given moment, so the same schedule started at 10:00 ends at 11:00.
QDateTime StateStore::scheduledEnd(const FocusSchedule& schedule, const QDateTime& at, const QTimeZone& zone)
{
    const std::optional<WindowOccurrence> current = occurrence(schedule, at, zone);
    const QDateTime end = current ? current->end : at.addSecs(durationMinutes(schedule) * 60);
    // Keeps a start just before the window closes from giving a session of almost no length; the
    // end may then lie past the window.
    return std::max(end, at.addSecs(minimumScheduledSeconds));
}

qint64 StateStore::scheduledSeconds(const FocusSchedule& schedule, const QDateTime& at, const QTimeZone& zone)
{
    return at.secsTo(scheduledEnd(schedule, at, zone));
}

qint64 StateStore::durationMinutes(const FocusSchedule& schedule)
{
    return schedule.window().durationMinutes();
}

// Needs both a shared day and overlapping windows, so a schedule without days overlaps nothing.
// The enabled flags and owners are not considered.
bool StateStore::schedulesOverlap(const FocusSchedule& a, const FocusSchedule& b)
{
    const bool shareDay = std::any_of(a.days.begin(), a.days.end(), [&](qint64 day) { return listsDay(b, day); });
    return shareDay && a.window().overlaps(b.window());
}

std::optional<FocusSchedule> StateStore::activeSchedule() const
{
    const std::vector<FocusSchedule> active = activeSchedules();
    if (active.empty())
        return std::nullopt;
    // When several schedules are active, the one listed first wins.
    return active.front();
}

bool StateStore::scheduleInEffect(const FocusSchedule& schedule, const QDateTime& at, const QTimeZone& zone) const
{
    const FocusSession& session = m_state.focusSession;
    // A running session started by this schedule keeps it in effect, even if its window has passed
    // or it has since been disabled. This must come before the window test, which would reject
    // both cases.
    if (session.isActive() && session.source == FocusSource::Schedule && session.scheduleId == schedule.id)
        return true;
    if (!schedule.belongs(m_currentUser) || !isInWindow(schedule, at, zone))
        return false;
    // The callback is optional; while none is set, no occurrence counts as used.
    return !(occurrenceUsed && occurrenceUsed(schedule, at));
}

// Does not ask occurrenceUsed, so it can list a schedule that scheduleInEffect turns down. The
// clock is read once so that all schedules are judged at the same moment.
std::vector<FocusSchedule> StateStore::activeSchedules() const
{
    const QDateTime moment = now();
    std::vector<FocusSchedule> result;
    for (const FocusSchedule& schedule : m_state.focusSchedules) {
        if (schedule.belongs(m_currentUser) && isInWindow(schedule, moment, m_zone))
            result.push_back(schedule);
    }
    return result;
}

std::optional<StateStore::NextSchedule> StateStore::nextSchedule() const
{
    const QDateTime moment = now();
    std::optional<NextSchedule> best;
    for (const FocusSchedule& schedule : m_state.focusSchedules) {
        // Needed here because nextStart ignores the enabled flag.
        if (!schedule.enabled || !schedule.belongs(m_currentUser))
            continue;
        const std::optional<QDateTime> at = nextStart(schedule, moment, m_zone);
        // The strict comparison keeps the schedule listed first on a tie: if two both start at
        // 09:00, the earlier entry is returned.
        if (at && (!best || *at < best->at))
            best = NextSchedule{schedule, *at};
    }
    return best;
}

} // namespace tolvane
