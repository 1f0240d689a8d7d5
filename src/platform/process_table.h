#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace tolvane::ProcessTable {

// What a process is started as and runs: the part of its row that a filter tests. Where its first thread
// has ended while others run on, as a thread that runs on shows it.
struct Names {
    // The command line as "ps -o command" prints it: the arguments joined by spaces, control characters
    // as "?"; a process without arguments (a kernel thread) as its name in brackets.
    QString command;
    // The name it was started by (its first argument) whole, spaces and all, control characters as "?";
    // none for a process without arguments (a kernel thread, a zombie). A title written over the
    // arguments as one string gives only its part that names the file it runs (or the kernel's name of
    // the process), and the empty text when no part does: what follows is arguments.
    std::optional<QString> program;
    // The last component of the file it runs (its executable link) without " (deleted)", and for a
    // program run from memory without "memfd:"; empty when the link cannot be read.
    QString file;
    // The file name of the script it runs, when it was started through "#!": the kernel puts the script's
    // path after the interpreter and that line's option (after each interpreter and option in turn where
    // the interpreter is a script too), and names the process after the script, not after the file it
    // runs. Empty otherwise.
    QString script;
    // Where the executable link cannot be read: the kernel's name of the process ("comm": the name of the
    // file it was started from, cut to its first 15 bytes, unless the process renamed itself). Empty
    // otherwise, and for a process without memory (a kernel thread, a zombie).
    QString taskName;
    // The name of the script's own file where the script was started through a link of another name (the
    // link followed from the process's working folder); empty otherwise.
    QString scriptFile;

    bool operator==(const Names&) const = default;
};

// One process as /proc describes it.
struct Row : Names {
    qint64 pid = 0;
    // The real user.
    quint32 uid = 0;
    // Clock ticks after boot; with the pid it names one process even after the pid has been reused.
    quint64 startTime = 0;

    bool operator==(const Row&) const = default;
};

// Which processes a read keeps. The files of a process that a test leaves out are read no further, so a
// poll that only acts on a few processes pays little for the rest.
struct Filter {
    // Only processes of this user (their real user; the effective one is looked at first).
    std::optional<quint32> user;
    // Only processes whose names pass.
    std::function<bool(const Names& names)> names;
    // While this stays the same (and is not 0), a Tracker may keep the test's answer for names it has
    // tested before: the caller changes it whenever the test would answer differently.
    quint64 namesGeneration = 0;
    // Whether the test looks at the command of a process with arguments. Where it does not, a Tracker
    // gives it none (an empty text) for such a process and reads a long command line only as far as the
    // other names need.
    bool testsCommand = true;
};

// Every process readable now that the filter keeps, in the order of their pids; none when /proc cannot
// be listed, with the reason in `error`. A process that ends while it is read is left out.
std::optional<std::vector<Row>> read(QString* error = nullptr);
std::optional<std::vector<Row>> read(const Filter& filter, QString* error = nullptr);

Row rowOf(qint64 pid, quint32 uid, quint64 startTime, Names names);

// The row of one process from the contents of its "stat", "status" and "cmdline" files and its executable
// link's target; none when they do not describe a process. The script's own file name is not known from
// them.
std::optional<Row> rowFrom(qint64 pid, QByteArrayView stat, QByteArrayView status, QByteArrayView cmdline,
                           QByteArrayView executable = {});

} // namespace tolvane::ProcessTable
