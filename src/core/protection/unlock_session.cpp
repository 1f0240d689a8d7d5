#include "protection/unlock_session.h"

#include <algorithm>
#include <cmath>

namespace tolvane {

UnlockSession::UnlockSession(double ttl, MonotonicSource monotonic, WallClock now)
    : m_ttl(ttl)
    , m_monotonic(std::move(monotonic))
    , m_now(std::move(now))
{
}

void UnlockSession::unlock()
{
    m_expiresAt = m_monotonic() + m_ttl;
}

void UnlockSession::lock()
{
    m_expiresAt.reset();
}

bool UnlockSession::isUnlocked() const
{
    return m_expiresAt && m_monotonic() < *m_expiresAt;
}

double UnlockSession::remaining() const
{
    if (!m_expiresAt)
        return 0;
    return std::max(0.0, *m_expiresAt - m_monotonic());
}

std::optional<QDateTime> UnlockSession::expiresAtDate() const
{
    if (!isUnlocked())
        return std::nullopt;
    return m_now().addMSecs(qint64(std::llround(remaining() * 1000)));
}

} // namespace tolvane
