/*
 * Turns change notices into delayed writes of the log it refers to: the timer that changed() arms
 * runs the same save() that callers and saveAtQuit() use, so the pending write and the last error
 * are handled in one place.
 */
#include "stats/stats_saver.h"

#include "log/log.h"
#include "stats/stats_log.h"

namespace tolvane {

StatsSaver::StatsSaver(const StatsLog& stats, QString path, TimerSource& timers, Log* log)
    : m_stats(stats)
    , m_path(std::move(path))
    , m_timer(timers.createTimer())
    , m_log(log)
{
}

void StatsSaver::changed()
{
    if (!m_timer->isActive())
        m_timer->start(delay, false, [this] { save(); });
}

std::optional<QString> StatsSaver::save()
{
    // Stopped before the write, so a change reported from onSaved arms a new one.
    m_timer->stop();
    std::optional<QString> error = m_stats.save(m_path);
    // A full disk would otherwise say the same with every event.
    if (error && error != m_lastError && m_log)
        m_log->error(QStringLiteral("could not save the statistics"), *error);
    m_lastError = error;
    if (!error && onSaved)
        onSaved();
    return error;
}

void StatsSaver::saveAtQuit()
{
    const std::optional<QString> error = save();
    // An error save() has not just logged before appears twice, there and here.
    if (error && m_log)
        m_log->error(QStringLiteral("quitting with statistics that could not be saved: what was counted since the "
                                    "last save is lost"),
                     *error);
}

} // namespace tolvane
