#pragma once

#include <QString>
#include <QStringList>

namespace tolvane::LeftoverFiles {

// Removes the temporary files that a replacement of one of `names` left in `folder` when the process
// was killed mid-write: ".<name>.<1 to 7 letters or digits>", regular files of this process's user only.
// For the program's own folder, where nobody else keeps files. Returns the paths removed. Nothing may be
// replacing those files meanwhile.
QStringList removeTemporaries(const QString& folder, const QStringList& names);
// The same for a file in a folder shared with others: only the temporary files named as this program
// names them there (TemporaryName), regular files of this process's user.
QStringList removeOwnTemporaries(const QString& folder, const QString& name);

} // namespace tolvane::LeftoverFiles
