#pragma once

#include <QString>

namespace tolvane {

// Creates the folder and any missing parents; the folder itself, when it is new, is readable by its
// owner only (0700). An existing folder is left as it is. Returns whether the folder exists afterwards.
bool ensurePrivateDirectory(const QString& path);

} // namespace tolvane
