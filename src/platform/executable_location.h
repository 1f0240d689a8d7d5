#pragma once

#include <QString>

namespace tolvane::ExecutableLocation {

// The absolute path of the running program's executable file; empty when the system cannot tell.
QString runningExecutable();

// Whether `path` names a regular file this user may execute.
bool isExecutableFile(const QString& path);

} // namespace tolvane::ExecutableLocation
