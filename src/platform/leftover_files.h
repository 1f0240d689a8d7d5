#pragma once

#include <QString>
#include <QStringList>

namespace tolvane::LeftoverFiles {

// Removes the temporary files that a replacement of one of `names` left in `folder` when the process
// was killed mid-write: ".<name>.<1 to 7 letters or digits>", regular files of this process's user only.
// Returns the paths removed. Nothing may be replacing those files meanwhile.
QStringList removeTemporaries(const QString& folder, const QStringList& names);

} // namespace tolvane::LeftoverFiles
