// Configuration, focus themes and the weekly focus schedules of the store.
#include "store/state_store.h"

#include "base/text.h"
#include "model/constants.h"

#include <algorithm>

namespace tolvane {
namespace {

bool listsDay(const FocusSchedule& schedule, qint64 day)
{
    return std::find(schedule.days.begin(), schedule.days.end(), day) != schedule.days.end();
}

// Weekday number of a local date: 0 = Sunday ... 6 = Saturday.
qint64 weekdayNumber(const QDate& date)
{
    return date.dayOfWeek() % 7;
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
    if (m_state.themes.size() >= Constants::maxThemes) {
        showToast(QStringLiteral("主题最多 %1 个").arg(Constants::maxThemes));
        return;
    }
    if (m_state.themes.contains(trimmed))
        return;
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

bool StateStore::isInWindow(const FocusSchedule& schedule, const QDateTime& at, const QTimeZone& zone)
{
    if (!schedule.enabled)
        return false;
    const QDateTime local = at.toTimeZone(zone);
    const qint64 day = weekdayNumber(local.date());
    const qint64 minute = local.time().hour() * 60 + local.time().minute();
    const TimeWindow window = schedule.window();
    if (window.isAllDay())
        return listsDay(schedule, day);
    if (window.contains(minute) && listsDay(schedule, day))
        return true;
    // The part after midnight belongs to the day on which the window began.
    if (window.isOvernight() && minute < window.endMin)
        return listsDay(schedule, (day + 6) % 7);
    return false;
}

// Computed on local dates and times, so a daylight-saving change never shifts the start by an hour.
std::optional<QDateTime> StateStore::nextStart(const FocusSchedule& schedule, const QDateTime& after,
                                               const QTimeZone& zone)
{
    if (schedule.days.empty())
        return std::nullopt;
    const TimeWindow window = schedule.window();
    const qint64 startMinute = window.isAllDay() ? 0 : window.startMin;
    const QDate today = after.toTimeZone(zone).date();
    for (int offset = 0; offset <= 7; ++offset) {
        const QDate date = today.addDays(offset);
        if (!date.isValid() || !listsDay(schedule, weekdayNumber(date)))
            continue;
        QDateTime start(date, QTime(int(startMinute / 60), int(startMinute % 60)), zone);
        if (!start.isValid()) // the start falls into a spring-forward gap: take the first moment after it
            start = date.startOfDay(zone).addSecs(startMinute * 60);
        if (start.isValid() && start > after)
            return start;
    }
    return std::nullopt;
}

qint64 StateStore::durationMinutes(const FocusSchedule& schedule)
{
    return schedule.window().durationMinutes();
}

bool StateStore::schedulesOverlap(const FocusSchedule& a, const FocusSchedule& b)
{
    const bool shareDay = std::any_of(a.days.begin(), a.days.end(), [&](qint64 day) { return listsDay(b, day); });
    return shareDay && a.window().overlaps(b.window());
}

std::optional<FocusSchedule> StateStore::activeSchedule() const
{
    const QDateTime moment = now();
    for (const FocusSchedule& schedule : m_state.focusSchedules) {
        if (schedule.belongs(m_currentUser) && isInWindow(schedule, moment, m_zone))
            return schedule;
    }
    return std::nullopt;
}

std::optional<StateStore::NextSchedule> StateStore::nextSchedule() const
{
    const QDateTime moment = now();
    std::optional<NextSchedule> best;
    for (const FocusSchedule& schedule : m_state.focusSchedules) {
        if (!schedule.enabled || !schedule.belongs(m_currentUser))
            continue;
        const std::optional<QDateTime> at = nextStart(schedule, moment, m_zone);
        if (at && (!best || *at < best->at))
            best = NextSchedule{schedule, *at};
    }
    return best;
}

} // namespace tolvane
