#pragma once

#include "model/stats.h"

#include <QDateTime>

namespace tolvane {

class StatsLog;

// The statistics summary of the state, as the screen shows it at `at`.
Stats statsSummary(const StatsLog& log, const QDateTime& at);

} // namespace tolvane
