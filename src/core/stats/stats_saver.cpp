#include "stats/stats_saver.h"

#include "stats/stats_log.h"

namespace tolvane {

StatsSaver::StatsSaver(const StatsLog& log, QString path, TimerSource& timers)
    : m_log(log)
    , m_path(std::move(path))
    , m_timer(timers.createTimer())
{
}

void StatsSaver::changed()
{
    if (!m_timer->isActive())
        m_timer->start(delay, false, [this] { save(); });
}

void StatsSaver::save()
{
    m_timer->stop();
    m_log.save(m_path);
}

} // namespace tolvane
