#pragma once

#include <functional>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tolvane {

// How the output of a child process is collected.
enum class ChildOutput {
    Separate,   // standard output and standard error apart
    Merged,     // both into one pipe, read as the output
    OutputOnly, // standard error into the null device
};

struct ChildOptions {
    ChildOutput channels = ChildOutput::Separate;
    // Written to the child's standard input, which is then closed; without input it reads the null device.
    QByteArray input;
    // "NAME=value" entries that replace or extend the inherited environment.
    QStringList environment;
    // Called with the child's pid once it runs; answering false kills it at once.
    std::function<bool(qint64 pid)> started;
};

struct ChildResult {
    bool started = false;
    // Why the program could not be started (only when not started).
    QString startError;
    // The exit code, or -1 when the child ended by a signal.
    int exitStatus = -1;
    QByteArray output;
    QByteArray error;

    bool succeeded() const { return started && exitStatus == 0; }
};

// Runs a program to its end on the calling thread, both pipes drained so the child can never block on
// a full pipe. Never throws; waits for as long as the child runs.
ChildResult runChild(const QString& program, const QStringList& arguments, const ChildOptions& options = {});

} // namespace tolvane
