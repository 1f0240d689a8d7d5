#pragma once

#include <optional>
#include <utility>

#include <QString>
#include <QStringList>

namespace tolvane {

// One line of the process table.
struct ProcessEntry {
    ProcessEntry() = default;
    // A table line gives the first three; /proc also tells the program and the file.
    ProcessEntry(qint64 pid, QString command, quint64 startTime, std::optional<QString> program = std::nullopt,
                 QString file = {})
        : pid(pid)
        , command(std::move(command))
        , startTime(startTime)
        , program(std::move(program))
        , file(std::move(file))
    {
    }

    qint64 pid = 0;
    // The full command line as the table shows it: the executable's path and the arguments.
    QString command;
    // When the process started (clock ticks after boot); 0 until the monitor has looked the process up.
    // With the pid it names one process even after the pid has been reused.
    quint64 startTime = 0;
    // The name it was started by (its first argument) whole, where the table tells it from the arguments;
    // none for a table line, and for a process without arguments, whose executable path is read off the
    // command.
    std::optional<QString> program;
    // The last component of the file the process runs; empty when it is not known.
    QString file;
    // The file name of the script it runs when it was started through "#!"; empty otherwise.
    QString script;
    // The name of the script's own file, where it was started through a link of another name.
    QString scriptFile;
    // Where the file it runs is not known: the kernel's name of the process, the name of the file it was
    // started from cut to its first 15 bytes; empty otherwise.
    QString taskName;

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
