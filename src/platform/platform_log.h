#pragma once

#include <QString>

// Where the platform layer's warnings go. The platform includes nothing of the core, so each program names
// the core's log the sink as it starts (Log::takePlatformWarnings); without a sink a warning goes to the
// system log alone.
namespace tolvane::PlatformLog {

using Sink = void (*)(const QString& message, const QString& detail);

// Safe from any thread.
void setSink(Sink sink);
void warn(const QString& message, const QString& detail);

} // namespace tolvane::PlatformLog
