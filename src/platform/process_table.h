#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QByteArrayView>
#include <QString>

namespace tolvane::ProcessTable {

// One process as /proc describes it.
struct Row {
    qint64 pid = 0;
    // The real user.
    quint32 uid = 0;
    // Clock ticks after boot; with the pid it names one process even after the pid has been reused.
    quint64 startTime = 0;
    // The command line as "ps -o command" prints it: the arguments joined by spaces, control characters
    // as "?"; a process without arguments (a kernel thread) as its name in brackets.
    QString command;

    bool operator==(const Row&) const = default;
};

// Which processes a read keeps. The files of a process that a test leaves out are read no further, so a
// poll that only acts on a few processes pays little for the rest.
struct Filter {
    // Only processes of this user (their real user; the effective one is looked at first).
    std::optional<quint32> user;
    // Only processes whose command line passes.
    std::function<bool(const QString& command)> command;
};

// Every process readable now that the filter keeps, in the order of their pids; none when /proc cannot
// be listed, with the reason in `error`. A process that ends while it is read is left out.
std::optional<std::vector<Row>> read(QString* error = nullptr);
std::optional<std::vector<Row>> read(const Filter& filter, QString* error = nullptr);

// The row of one process from the contents of its "stat", "status" and "cmdline" files; none when they do
// not describe a process.
std::optional<Row> rowFrom(qint64 pid, QByteArrayView stat, QByteArrayView status, QByteArrayView cmdline);

} // namespace tolvane::ProcessTable
