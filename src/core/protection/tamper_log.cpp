#include "protection/tamper_log.h"

#include "base/identifiers.h"

#include <algorithm>

namespace tolvane {

TamperLog::TamperLog(WallClock now)
    : m_now(std::move(now))
{
}

TamperEvent TamperLog::record(TamperType type, std::optional<QString> detail)
{
    TamperEvent event{newUuidText(), type, m_now(), std::move(detail)};
    const std::lock_guard guard(m_lock);
    m_events.push_back(event);
    while (m_events.size() > maxEvents)
        m_events.pop_front();
    return event;
}

std::vector<TamperEvent> TamperLog::recent() const
{
    const std::lock_guard guard(m_lock);
    return {m_events.rbegin(), m_events.rend()};
}

std::size_t TamperLog::count() const
{
    const std::lock_guard guard(m_lock);
    return m_events.size();
}

std::size_t TamperLog::count(TamperType type) const
{
    const std::lock_guard guard(m_lock);
    return std::size_t(std::count_if(m_events.begin(), m_events.end(),
                                     [type](const TamperEvent& event) { return event.type == type; }));
}

std::optional<TamperEvent> TamperLog::last() const
{
    const std::lock_guard guard(m_lock);
    if (m_events.empty())
        return std::nullopt;
    return m_events.back();
}

void TamperLog::clear()
{
    const std::lock_guard guard(m_lock);
    m_events.clear();
}

std::map<TamperType, std::size_t> TamperLog::summary() const
{
    const std::lock_guard guard(m_lock);
    std::map<TamperType, std::size_t> result;
    for (const TamperEvent& event : m_events)
        ++result[event.type];
    return result;
}

} // namespace tolvane
