#pragma once

#include <QString>

// Where the platform layer's warnings go. The platform includes nothing of the core, so the core's log
// names itself the sink (log/log.cpp does so as the program starts); without a sink a warning goes to the
// system log alone.
namespace tolvane::PlatformLog {

using Sink = void (*)(const QString& message, const QString& detail);

// Safe from any thread.
void setSink(Sink sink);
void warn(const QString& message, const QString& detail);

} // namespace tolvane::PlatformLog
