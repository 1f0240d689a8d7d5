#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

namespace tolvane {

class Log;

// How the log names one data file that cannot be used: `subject`, what it holds ("the app state"), and
// `instead`, what takes its place ("starting from the first-run state").
struct KeptAsideWording {
    QStringView subject;
    QStringView instead;
};

// Moves a file that cannot be used aside (as moveBrokenFileAside does) and says so in the log, in the
// file's wording, with `reason`, why it could not be used. No log, no lines.
void keepBrokenFileAside(const QString& path, const KeptAsideWording& wording, const QString& reason, Log* log,
                         const QDateTime& now = QDateTime::currentDateTimeUtc());

} // namespace tolvane
