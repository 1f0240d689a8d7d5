#pragma once

#include <QString>

namespace tolvane::SystemLog {

enum class Priority { Debug, Info, Error };

// The system-log copy of a log entry: syslog(3) with the bundle identifier as ident, so journald
// keeps it with the program's name.
void write(Priority priority, const QString& message);

} // namespace tolvane::SystemLog
