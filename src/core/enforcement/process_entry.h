#pragma once

#include <QString>
#include <QStringList>

namespace tolvane {

// One line of the process table.
struct ProcessEntry {
    qint64 pid = 0;
    // The full command line as the table shows it: the executable's path and the arguments.
    QString command;
    // When the process started (clock ticks after boot); 0 until the monitor has looked the process up.
    // With the pid it names one process even after the pid has been reused.
    quint64 startTime = 0;

    // The last path component of the executable's path.
    QString executable() const;
    // The folder names along the executable's path, outermost first (arguments never count).
    QStringList executableFolders() const;

    // The executable's path within a command line; inside an application bundle the executable's name
    // (which may hold spaces) without the bundle's path.
    static QString executablePath(const QString& command);

    bool operator==(const ProcessEntry&) const = default;
};

} // namespace tolvane
