#pragma once

#include "platform/file_descriptor.h"
#include "platform/process_table.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

namespace tolvane::ProcessTable {

namespace Files {
struct Buffers;
}

// The table read again and again, as a poll does. What a process shows changes only when it starts,
// execs or ends, so each read looks at what tells that (the ids handed out since the last reads, the
// executable links or, where a link cannot be read, the names every exec sets, and now and then the
// listing of /proc) and reads a process's files only when it is new or has changed; a process whose names
// pass the filter is read whole as read() reads it. Another user's process costs a look at its folder,
// whose owner tells when it comes to belong to the filter's user; its command line is never read. So the
// rows are those read(filter) gives, at a fraction of the cost. What it sees late: a process of the
// filter's user that execs the same executable again under the same name, or rewrites its command line in
// place without renaming itself, keeps the names read before in the filter's eyes until its next sweep, at
// most `listingEvery` reads later; and a settled process that execs in place is seen up to
// `defaultRestingTurn` reads late.
class Tracker {
public:
    // Programs that set their own title (a browser's helpers, servers' workers) do so at once after they
    // start, and those that rename themselves with it do that at once too: a process's name is looked at
    // again at every look until it is this old, and its command line read again when the name changed.
    static constexpr std::chrono::seconds defaultSettling{2};
    // Up to this many ids handed out since the look before last are looked up one by one; more, and /proc
    // is listed, which costs as much as looking up a few dozen.
    static constexpr quint64 probeLimit = 24;
    // /proc is listed at least at every this many reads: a kernel thread that ended is forgotten only then
    // or when its id is handed out again, as nothing else about it is looked at. The filter user's settled
    // processes have their command lines read again once in this many reads, in turns by their ids (the
    // sweep), so that no read does it for all of them.
    static constexpr quint64 listingEvery = 64;
    // A process past its settling, learnt more than this many reads ago and left out by the filter is looked
    // at in one read of this many (in turns by its id): most processes of a desktop sit unchanged for hours,
    // and each look costs a system call. So an exec in place of such a process shows up to this many reads
    // late; a process that starts, and one within its first reads, is looked at in every read.
    static constexpr quint64 defaultRestingTurn = 4;

    // `root` is where the process folders and "loadavg" are: /proc but in tests.
    explicit Tracker(std::chrono::seconds settling = defaultSettling, QString root = QStringLiteral("/proc"),
                     quint64 restingTurn = defaultRestingTurn)
        : m_settling(settling)
        , m_root(std::move(root))
        , m_restingTurn(std::max<quint64>(restingTurn, 1))
    {
    }

    std::optional<std::vector<Row>> read(const Filter& filter, QString* error = nullptr);
    // Forgets every process; the next read learns them again.
    void clear();
    std::size_t knownCount() const { return m_known.size(); }

private:
    struct Known {
        // The listing's inode number of the process folder: a pid given to a new process gets a new one.
        quint64 inode = 0;
        // The executable link's target, or the error reading it gave.
        QByteArray executable;
        // The name in "stat", which every exec sets: where the link cannot be read, it tells of an exec.
        QByteArray name;
        Names names;
        quint64 startTime = 0;
        // The owner of the process folder when it was learnt.
        quint32 owner = 0;
        quint64 seen = 0;
        // The read that last learnt it.
        quint64 learnt = 0;
        // The filter generation whose test `passes` answers.
        quint64 tested = 0;
        bool passes = false;
        // Nothing it shows can change.
        bool kernelThread = false;
        // A zombie whose threads have all ended: it shows nothing new either, until its id is given again.
        bool ended = false;
        // No command line when it was learnt.
        bool argless = false;
        // Read again at every look: no command line for a moment (an exec half done, an ending process)
        // or so young that it may still set its title.
        bool unsettled = false;
        // Another user's than the filter's: never acted on, so only its folder is looked at, which tells
        // when it ends or comes to belong to the filter's user.
        bool foreign = false;
        // The path of the "#!" script it runs as it was started, and the name of the file it leads to when
        // that is another.
        QByteArray scriptPath;
        QString scriptFile;
        // Where its first thread has ended, the folder of the thread it is read through (see
        // Files::liveThreadOf): its link and command line are that thread's. Empty otherwise.
        QByteArray thread;
    };

    // How one read looks at the processes it knows, and what it gathers.
    struct Look {
        int proc = -1;
        const Filter* filter = nullptr;
        std::vector<Row>* rows = nullptr;
        Files::Buffers* buffers = nullptr;
    };

    // Opens the root and its "loadavg" where they are not open yet; false when the root cannot be.
    bool openFiles();
    // Looks at the process in this read: learns it again where it is new or has changed, and adds its row
    // where the filter keeps it.
    void lookAt(const Look& look, const char* name, qint64 pid, Known& known, quint64 inode);
    bool needsListing(std::optional<quint64> lastPid) const;
    // Forgets the processes known under the ids handed out since the look before last that another
    // process (or thread) holds now, or nothing.
    void forgetReused(int proc, quint64 lastPid);
    // Whether the process's settled command line is read again in this read.
    bool swept(qint64 pid) const;
    // Whether the process sits out this read: see defaultRestingTurn.
    bool resting(const Look& look, qint64 pid, Known& known) const;
    // Whether what is known of the process holds; one still settling, or swept, has its command line
    // read again.
    bool stillCurrent(const Look& look, const char* name, qint64 pid, Known& known);
    // Whether no exec shows: the link is the same or, where it cannot be read, the name.
    static bool sameExecutable(const Look& look, const char* name, const Known& known);
    // Whether the process renamed itself since the name was read, which a title set with the name
    // comes with; the new name is kept. Where the link cannot be read, sameExecutable() has looked.
    static bool renamed(const Look& look, const char* name, Known& known);
    static bool watched(const Look& look, const Known& known);
    // Whether another user's process still is, and belongs to the same user.
    static bool sameOwner(const Look& look, const char* name, const Known& known);
    // A settling process's title may change, not its start; false when it must be learnt whole again.
    bool relearnCommand(const Look& look, const char* name, Known& known);
    // The names of a command line; the script's own file name is looked up again only for a new path.
    static Names namesFor(const Look& look, const char* name, QByteArrayView cmdline, char state, Known& known);
    // The names as the filter's test sees them (see Filter::testsCommand).
    static Names tested(const Filter& filter, Names names);
    // The folder its link and command line are read from.
    static const char* folderOf(const char* name, const Known& known);
    bool stillSettling(quint64 startTime) const;
    static bool passes(const Filter& filter, Known& known);
    bool learn(const Look& look, const char* name, qint64 pid, Known& known);
    // Another user's process: whether it is a kernel thread, and when it started.
    bool learnForeign(int proc, const char* name, qint64 pid, Known& known);

    const std::chrono::seconds m_settling;
    const QString m_root;
    const quint64 m_restingTurn;
    // The root and its "loadavg", open from one read to the next rather than opened at each: a poll reads
    // twice a second. Both are opened again after a read that could not read "loadavg".
    FileDescriptor m_proc;
    FileDescriptor m_loadavg;
    std::unordered_map<qint64, Known> m_known;
    // The last id handed out at the previous read and the one before. A read looks up the ids above the
    // earlier one: each new id is looked for at two reads, as an id is handed out a moment before its
    // process can be found.
    std::optional<quint64> m_previousLastPid;
    std::optional<quint64> m_earlierLastPid;
    quint64 m_readsSinceListing = 0;
    quint64 m_reads = 0;
};

} // namespace tolvane::ProcessTable
