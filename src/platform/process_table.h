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

// The table read again and again, as a poll does. What a process shows changes only when it starts,
// execs or ends, so each read looks at what tells that (the ids handed out since the last reads, the
// executable links, and now and then the listing of /proc) and reads a process's files only when it is
// new or has changed; a process whose command line passes the filter is read whole as read() reads it. So
// the rows are those read(filter) gives, at a fraction of the cost. What it cannot see: a process that
// execs the same executable again, or rewrites its command line in place more than two seconds after it
// started, keeps the command line read before in the filter's eyes.
class Tracker {
public:
    // Programs that set their own title (a browser's helpers, servers' workers) do so at once after they
    // start: a process is read again at every look until it is this old.
    static constexpr std::chrono::seconds defaultSettling{2};
    // Up to this many ids handed out since the look before last are looked up one by one; more, and /proc
    // is listed, which costs as much as looking up a few dozen.
    static constexpr quint64 probeLimit = 24;
    // /proc is listed at least at every this many reads: a kernel thread that ended is forgotten only then,
    // as nothing else about it is looked at.
    static constexpr quint64 listingEvery = 64;

    explicit Tracker(std::chrono::seconds settling = defaultSettling)
        : m_settling(settling)
    {
    }

    std::optional<std::vector<Row>> read(const Filter& filter, QString* error = nullptr);
    // Forgets every process; the next read learns them again.
    void clear()
    {
        m_known.clear();
        m_previousLastPid.reset();
        m_earlierLastPid.reset();
        m_readsSinceListing = 0;
    }
    std::size_t knownCount() const { return m_known.size(); }

private:
    struct Known {
        // The listing's inode number of the process folder: a pid given to a new process gets a new one.
        quint64 inode = 0;
        // The executable link's target, or the error reading it gave.
        QByteArray executable;
        QString command;
        quint64 startTime = 0;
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

    bool needsListing(std::optional<quint64> lastPid) const;
    // Whether what is known of the process holds; one still settling has its command line read again.
    bool stillCurrent(int proc, const char* name, Known& known);
    // A settling process's title may change, not its start; false when it must be learnt whole again.
    bool relearnCommand(int proc, const char* name, Known& known);
    bool stillSettling(quint64 startTime) const;
    static bool passes(const Filter& filter, Known& known);
    bool learn(int proc, const char* name, qint64 pid, Known& known);

    const std::chrono::seconds m_settling;
    std::unordered_map<qint64, Known> m_known;
    // The last id handed out at the previous read and the one before. A read looks up the ids above the
    // earlier one: each new id is looked for at two reads, as an id is handed out a moment before its
    // process can be found.
    std::optional<quint64> m_previousLastPid;
    std::optional<quint64> m_earlierLastPid;
    quint64 m_readsSinceListing = 0;
    quint64 m_reads = 0;
};

// The row of one process from the contents of its "stat", "status" and "cmdline" files; none when they do
// not describe a process.
std::optional<Row> rowFrom(qint64 pid, QByteArrayView stat, QByteArrayView status, QByteArrayView cmdline);

} // namespace tolvane::ProcessTable
