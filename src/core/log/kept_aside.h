#pragma once

#include <QDateTime>
#include <QString>

namespace tolvane {

class Log;

// Moves a file that cannot be used aside (as moveBrokenFileAside does) and says so in the log: `subject`
// names what the file holds ("the app state"), `instead` what takes its place ("starting from the
// first-run state"), and `reason` why the file could not be used. No log, no lines.
void keepBrokenFileAside(const QString& path, const QString& subject, const QString& instead, const QString& reason,
                         Log* log, const QDateTime& now = QDateTime::currentDateTimeUtc());

} // namespace tolvane
