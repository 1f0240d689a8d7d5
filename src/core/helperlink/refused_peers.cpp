/*
 * Remembers recent refusals by uid in a bounded map. Lookups ignore expired entries without
 * deleting them; entries are removed only when a new uid meets a full map.
 */
#include "helperlink/refused_peers.h"

#include <algorithm>

namespace tolvane {

bool RefusedPeers::remembers(qint64 uid, Clock::time_point now) const
{
    const auto found = m_refusedAt.find(uid);
    return found != m_refusedAt.end() && now - found->second < memory;
}

void RefusedPeers::remember(qint64 uid, Clock::time_point now)
{
    if (m_refusedAt.size() >= capacity && !m_refusedAt.contains(uid))
        makeRoom(now);
    // A uid already present gets the new time and needs no room.
    m_refusedAt[uid] = now;
}

void RefusedPeers::makeRoom(Clock::time_point now)
{
    std::erase_if(m_refusedAt, [now](const auto& entry) { return now - entry.second >= memory; });
    if (m_refusedAt.size() < capacity)
        return;
    // Nothing had expired, so the oldest refusal gives way. The map is full here, so there is an
    // element to find.
    const auto oldest = std::min_element(m_refusedAt.begin(), m_refusedAt.end(),
                                         [](const auto& a, const auto& b) { return a.second < b.second; });
    m_refusedAt.erase(oldest);
}

} // namespace tolvane
