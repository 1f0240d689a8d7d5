#pragma once

#include "platform/process_names.h"
#include "platform/process_table.h"

#include <optional>

#include <sys/types.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The files /proc keeps for one process, read and taken apart: what the one-shot read and the tracker
// share. Each function takes the /proc folder's descriptor and the process's folder name.
namespace tolvane::ProcessTable::Files {

// A command line is read up to this size; the executable and its first arguments come first.
constexpr qsizetype maxCommandBytes = 256 * 1024;
// Where the command is not wanted, a command line is read this far first: the names usually lie within.
constexpr qsizetype namedCommandBytes = 16 * 1024;
// The kernel's PF_KTHREAD flag of a task.
constexpr quint64 kernelThreadFlag = 0x00200000;

// The fields of a "stat" file that the table uses.
struct StatFields {
    QByteArrayView name;
    char state = 0;
    quint64 flags = 0;
    // Its threads; a first thread that has ended counts until the last one ends.
    quint64 threads = 0;
    quint64 startTime = 0;
    // The size of its memory; 0 once an ending process has let go of it (and for a kernel thread).
    quint64 memory = 0;
};

struct Buffers {
    QByteArray stat, status, cmdline;
};

QByteArrayView trimmed(QByteArrayView view);
std::optional<quint64> decimal(QByteArrayView text);
std::optional<qint64> pidOf(const char* name);

bool readFile(int proc, const char* pid, const char* name, QByteArray& into, qsizetype limit);
// The "cmdline" file of the folder; without `wholeCommand` only as far as the names but the command need
// (see Naming::namedWithin), given the executable link's target.
bool readCommandLine(int proc, const char* folder, QByteArray& into, QByteArrayView executable, bool wholeCommand);
std::optional<StatFields> statFields(qint64 pid, QByteArrayView stat);
// The first number of the "Uid:" line.
std::optional<quint32> realUid(QByteArrayView status);

// The name of the file a script's path leads to from the process's working folder (or its root, for a
// path from "/"), links followed; empty when it cannot be found.
QString scriptFileOf(int proc, const char* pid, QByteArrayView path);
// The target, or a NUL and the number of the error that reading it gave (a process of another user or
// one that cannot be traced, a kernel thread, a zombie): two reads give the same text when nothing
// changed. Costs no file to open.
QByteArray executableLink(int proc, const char* name);
// Whether the link reads as executableLink() read it before; allocates nothing.
bool sameExecutableLink(int proc, const char* name, const QByteArray& known);
// The target within what executableLink() gives; empty for an error.
QByteArrayView linkTarget(const QByteArray& link);

// Naming::namesOf() with the script's own file name, for the process of that folder.
Names namesOf(int proc, const char* pid, QByteArrayView cmdline, QByteArrayView name, char state,
              QByteArrayView executable);

// Whether the process's first thread has ended while others run on: the kernel shows it as a zombie, with
// neither an executable link nor a command line, until its last thread ends.
bool leaderEnded(const StatFields& fields);
// For such a process, the folder of a thread that runs on ("<pid>/task/<tid>"), with that thread's
// executable link (as executableLink() gives it) and command line read into `executable` and `cmdline`,
// which show what the process runs; empty, and the two left as they were, when no thread has a command
// line.
QByteArray liveThreadOf(int proc, const char* name, qint64 pid, QByteArray& executable, QByteArray& cmdline,
                        bool wholeCommand);

// One process as read() reads it; none when the filter leaves it out or it ended meanwhile.
std::optional<Row> readProcess(int proc, const char* name, qint64 pid, const Filter& filter, Buffers& buffers);

} // namespace tolvane::ProcessTable::Files
