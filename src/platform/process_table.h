#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include <QByteArray>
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
    // While this stays the same (and is not 0), a Tracker may keep the test's answer for a command line it
    // has tested before: the caller changes it whenever the test would answer differently.
    quint64 commandGeneration = 0;
};

// Every process readable now that the filter keeps, in the order of their pids; none when /proc cannot
// be listed, with the reason in `error`. A process that ends while it is read is left out.
std::optional<std::vector<Row>> read(QString* error = nullptr);
std::optional<std::vector<Row>> read(const Filter& filter, QString* error = nullptr);

// What the kernel says of its tasks: how many there are and the last process id it gave out. While both stay
// the same no process started or ended: a new one takes a new id, and one that is gone lowers the count.
struct TaskCensus {
    quint64 tasks = 0;
    quint64 lastPid = 0;

    bool operator==(const TaskCensus&) const = default;
};

// The table read again and again, as a poll does. What a process shows changes only when it starts,
// execs or ends, so each read looks at what tells that (the census, the listing when the census moved,
// and the executable links) and reads a process's files only when it is new or has changed; a process
// whose command line passes the filter is read whole as read() reads it. So the rows are those
// read(filter) gives, at a fraction of the cost. What it cannot see: a process that execs the same
// executable again, or rewrites its command line in place more than two seconds after it started, keeps
// the command line read before in the filter's eyes.
class Tracker {
public:
    // Programs that set their own title (a browser's helpers, servers' workers) do so at once after they
    // start: a process is read again at every look until it is this old.
    static constexpr std::chrono::seconds defaultSettling{2};

    explicit Tracker(std::chrono::seconds settling = defaultSettling)
        : m_settling(settling)
    {
    }

    std::optional<std::vector<Row>> read(const Filter& filter, QString* error = nullptr);
    // Forgets every process; the next read learns them again.
    void clear()
    {
        m_known.clear();
        m_census.reset();
        m_censusListedTwice = false;
    }
    std::size_t knownCount() const { return m_known.size(); }

private:
    struct Known {
        // The listing's inode number of the process folder: a pid given to a new process gets a new one.
        quint64 inode = 0;
        // The executable link's target, or the error reading it gave.
        QByteArray executable;
        QString command;
        quint64 seen = 0;
        // The filter generation whose command test `passes` answers.
        quint64 tested = 0;
        bool passes = false;
        // Nothing it shows can change.
        bool kernelThread = false;
        // Read again at every look: no command line yet (an exec half done, an ending process) or so
        // young that it may still set its title.
        bool unsettled = false;
    };

    bool stillCurrent(int proc, const char* name, const Known& known);
    static bool passes(const Filter& filter, Known& known);
    bool learn(int proc, const char* name, qint64 pid, Known& known);

    const std::chrono::seconds m_settling;
    std::unordered_map<qint64, Known> m_known;
    // As it was at the last listing; while it holds, /proc need not be listed, the dearest part of a look.
    std::optional<TaskCensus> m_census;
    bool m_censusListedTwice = false;
    quint64 m_reads = 0;
};

// The row of one process from the contents of its "stat", "status" and "cmdline" files; none when they do
// not describe a process.
std::optional<Row> rowFrom(qint64 pid, QByteArrayView stat, QByteArrayView status, QByteArrayView cmdline);

} // namespace tolvane::ProcessTable
