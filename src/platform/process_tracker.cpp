#include "platform/process_tracker.h"

#include "platform/process_files.h"
#include "platform/system_error.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

namespace tolvane::ProcessTable {
namespace {

using namespace Files;
using namespace Naming;

// The last process id the kernel handed out, from "0.18 0.91 1.36 1/254 28712" (load averages, running
// and all tasks, last id). Ids are handed out in rising order until they wrap around.
std::optional<quint64> lastPidHandedOut(int loadavg)
{
    if (loadavg < 0)
        return std::nullopt;
    char buffer[256];
    const ssize_t count = ::pread(loadavg, buffer, sizeof buffer, 0);
    if (count <= 0)
        return std::nullopt;
    const QByteArrayView text = QByteArrayView(buffer, count).trimmed();
    const qsizetype slash = text.indexOf('/');
    const qsizetype space = text.indexOf(' ', slash);
    if (slash < 0 || space < 0)
        return std::nullopt;
    return decimal(part(text, space + 1));
}

// Whether the id is a process's and not one of its threads': /proc has a folder for each thread's id too,
// although it lists only the processes'.
bool leadsItsGroup(int proc, const char* name, qint64 pid)
{
    QByteArray status;
    if (!readFile(proc, name, "status", status, 16384))
        return false;
    const qsizetype at = status.indexOf("\nTgid:");
    if (at < 0)
        return false;
    const QByteArrayView rest = trimmed(part(status, at + 6, status.indexOf('\n', at + 1) - at - 6));
    return decimal(rest) == std::optional<quint64>(quint64(pid));
}

// The folder's listing from its start, on a descriptor of its own (closedir closes the one it lists).
DIR* listingOf(int folder)
{
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    DIR* listing = ::fdopendir(fd);
    if (!listing)
        ::close(fd);
    return listing;
}

quint64 ticksPerSecond()
{
    static const quint64 perSecond = quint64(std::max(1L, ::sysconf(_SC_CLK_TCK)));
    return perSecond;
}

// Start times in "stat" are clock ticks after the boot, on the clock that goes on through a suspend.
quint64 ticksSinceBoot()
{
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return quint64(now.tv_sec) * ticksPerSecond() + quint64(now.tv_nsec) * ticksPerSecond() / 1000000000u;
}

} // namespace

void Tracker::clear()
{
    m_proc.reset();
    m_loadavg.reset();
    m_known.clear();
    m_previousLastPid.reset();
    m_earlierLastPid.reset();
    m_readsSinceListing = 0;
}

bool Tracker::openFiles()
{
    if (!m_proc.isOpen())
        m_proc.reset(::open(QFile::encodeName(m_root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (m_proc.isOpen() && !m_loadavg.isOpen())
        m_loadavg.reset(::openat(m_proc.get(), "loadavg", O_RDONLY | O_CLOEXEC));
    return m_proc.isOpen();
}

std::optional<std::vector<Row>> Tracker::read(const Filter& filter, QString* error)
{
    if (!openFiles()) {
        if (error)
            *error = systemError(errno);
        clear();
        return std::nullopt;
    }
    const int proc = m_proc.get();
    // Taken before the lookups or the listing: a process that starts meanwhile has an id above it.
    const std::optional<quint64> lastPid = lastPidHandedOut(m_loadavg.get());
    const bool listing = needsListing(lastPid);
    DIR* folder = nullptr;
    if (listing && !(folder = listingOf(proc))) {
        if (error)
            *error = systemError(errno);
        clear();
        return std::nullopt;
    }
    const quint64 read = ++m_reads;
    std::vector<Row> rows;
    Buffers buffers;
    const Look look{.proc = proc, .filter = &filter, .rows = &rows, .buffers = &buffers};
    if (listing) {
        while (const dirent* entry = ::readdir(folder)) {
            if (const std::optional<qint64> pid = pidOf(entry->d_name))
                lookAt(look, entry->d_name, *pid, m_known[*pid], quint64(entry->d_ino));
        }
        ::closedir(folder);
    } else {
        // The processes known are still there, ended or changed, as their links tell; a new one has one of
        // the ids handed out since.
        forgetReused(proc, *lastPid);
        char name[24];
        for (auto& [pid, known] : m_known) {
            *std::to_chars(name, name + sizeof name - 1, pid).ptr = '\0';
            lookAt(look, name, pid, known, known.inode);
        }
        for (quint64 pid = *m_earlierLastPid + 1; pid <= *lastPid; ++pid) {
            if (m_known.contains(qint64(pid)))
                continue;
            *std::to_chars(name, name + sizeof name - 1, pid).ptr = '\0';
            struct stat found {};
            if (::fstatat(proc, name, &found, 0) == 0 && leadsItsGroup(proc, name, qint64(pid)))
                lookAt(look, name, qint64(pid), m_known[qint64(pid)], quint64(found.st_ino));
        }
    }
    m_readsSinceListing = listing ? 0 : m_readsSinceListing + 1;
    m_earlierLastPid = m_previousLastPid;
    m_previousLastPid = lastPid;
    // Both are opened again at the next read: whatever failed may work by then.
    if (!lastPid) {
        m_proc.reset();
        m_loadavg.reset();
    }
    std::erase_if(m_known, [read](const auto& each) { return each.second.seen != read; });
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.pid < b.pid; });
    return rows;
}

void Tracker::lookAt(const Look& look, const char* name, qint64 pid, Known& known, quint64 inode)
{
    const bool same = known.seen != 0 && known.inode == inode;
    known.inode = inode;
    if (!(same && (resting(look, pid, known) || stillCurrent(look, name, pid, known))) &&
        !learn(look, name, pid, known))
        return;
    known.seen = m_reads;
    if (known.foreign || !passes(*look.filter, known))
        return;
    if (std::optional<Row> row = readProcess(look.proc, name, pid, *look.filter, *look.buffers)) {
        if (Names seen = tested(*look.filter, *row); seen != known.names) {
            known.names = std::move(seen);
            known.tested = 0;
        }
        look.rows->push_back(std::move(*row));
    }
}

bool Tracker::needsListing(std::optional<quint64> lastPid) const
{
    // Ids that went down have wrapped around and may name new processes by the ids of ended ones.
    return !lastPid || !m_earlierLastPid || *lastPid < *m_earlierLastPid || *lastPid - *m_earlierLastPid > probeLimit ||
           m_readsSinceListing + 1 >= listingEvery;
}

void Tracker::forgetReused(int proc, quint64 lastPid)
{
    // Ids are handed out only when free: a process known under one since before has ended, and the
    // folder that has its id now is new. Without this a kernel thread, whose entry is never looked at,
    // would hide the process that took its id until the next listing.
    char name[24];
    for (quint64 pid = *m_earlierLastPid + 1; pid <= lastPid; ++pid) {
        const auto known = m_known.find(qint64(pid));
        if (known == m_known.end())
            continue;
        *std::to_chars(name, name + sizeof name - 1, pid).ptr = '\0';
        struct stat found {};
        if (::fstatat(proc, name, &found, 0) != 0 || quint64(found.st_ino) != known->second.inode)
            m_known.erase(known);
    }
}

bool Tracker::swept(qint64 pid) const
{
    return (quint64(pid) + m_reads) % listingEvery == 0;
}

bool Tracker::resting(const Look& look, qint64 pid, Known& known) const
{
    // One the filter keeps is read whole at every look anyway; the test costs no system call.
    if (known.unsettled || swept(pid) || m_reads - known.learnt < m_restingTurn ||
        (!known.foreign && passes(*look.filter, known)))
        return false;
    return (quint64(pid) + m_reads) % m_restingTurn != 0;
}

bool Tracker::stillCurrent(const Look& look, const char* name, qint64 pid, Known& known)
{
    if (known.kernelThread)
        return true;
    // Learnt for another filter user.
    if (known.foreign == watched(look, known))
        return false;
    if (known.foreign) {
        known.unsettled = known.unsettled && stillSettling(known.startTime);
        return sameOwner(look, name, known);
    }
    if (known.ended)
        return true;
    if (!sameExecutable(look, name, known))
        return false;
    // A process that execs its own executable again keeps its link and, often, its name: only its command
    // line tells, and the sweep reads that now and then. One still settling has it read again when it
    // renamed itself, and one without arguments yet (an exec half done) at every look.
    if ((known.unsettled && (known.argless || renamed(look, name, known))) || swept(pid))
        return relearnCommand(look, name, known);
    known.unsettled = known.unsettled && stillSettling(known.startTime);
    return true;
}

bool Tracker::sameExecutable(const Look& look, const char* name, const Known& known)
{
    if (!sameExecutableLink(look.proc, folderOf(name, known), known.executable))
        return false;
    // A link that cannot be read (a program whose file this user cannot read, or that is set-id, cannot be
    // traced) reads the same before and after an exec; the name, which every exec sets, is read instead.
    // Not for a zombie, which has no memory and execs no more.
    if (!linkTarget(known.executable).isEmpty() || known.names.taskName.isEmpty())
        return true;
    QByteArray comm;
    if (!readFile(look.proc, name, "comm", comm, 64))
        return false;
    return QByteArrayView(comm).chopped(comm.endsWith('\n') ? 1 : 0) == known.name;
}

bool Tracker::renamed(const Look& look, const char* name, Known& known)
{
    if (linkTarget(known.executable).isEmpty())
        return false;
    QByteArray comm;
    // Gone, most likely: the command line's read tells.
    if (!readFile(look.proc, name, "comm", comm, 64))
        return true;
    comm.chop(comm.endsWith('\n') ? 1 : 0);
    if (comm == known.name)
        return false;
    known.name = std::move(comm);
    return true;
}

bool Tracker::watched(const Look& look, const Known& known)
{
    return !look.filter->user || known.owner == *look.filter->user;
}

bool Tracker::sameOwner(const Look& look, const char* name, const Known& known)
{
    struct stat folder {};
    return ::fstatat(look.proc, name, &folder, 0) == 0 && quint64(folder.st_ino) == known.inode &&
           folder.st_uid == known.owner;
}

bool Tracker::relearnCommand(const Look& look, const char* name, Known& known)
{
    // Without arguments its name and state show, and those are learnt from "stat" with the rest.
    QByteArray cmdline;
    const QByteArrayView target = linkTarget(known.executable);
    if (!readCommandLine(look.proc, folderOf(name, known), cmdline, target, look.filter->testsCommand) ||
        withoutArguments(cmdline))
        return false;
    if (namesFor(look, name, cmdline, 0, known) != known.names) {
        // An exec or a new title may come with a new name, which tells a script or a title's program. Read
        // after the command line: an exec between the two shows as a change again at the next look.
        QByteArray comm;
        if (!readFile(look.proc, name, "comm", comm, 64))
            return false;
        comm.chop(comm.endsWith('\n') ? 1 : 0);
        // Where the link cannot be read, a new name is the sign of an exec: all is learnt again.
        if (comm != known.name && target.isEmpty())
            return false;
        known.name = std::move(comm);
        known.names = namesFor(look, name, cmdline, 0, known);
        known.tested = 0;
    }
    known.unsettled = stillSettling(known.startTime);
    return true;
}

Names Tracker::namesFor(const Look& look, const char* name, QByteArrayView cmdline, char state, Known& known)
{
    const QByteArrayView target = linkTarget(known.executable);
    Names names = namesOf(cmdline, known.name, state, target, look.filter->testsCommand);
    const QByteArrayView path = scriptPathOf(cmdline, known.name, target);
    if (path.isEmpty() || path != known.scriptPath) {
        known.scriptPath = path.toByteArray();
        QString own = scriptFileOf(look.proc, folderOf(name, known), path);
        known.scriptFile = own != names.script ? std::move(own) : QString();
    }
    names.scriptFile = known.scriptFile;
    return names;
}

Names Tracker::tested(const Filter& filter, Names names)
{
    if (!filter.testsCommand && names.program)
        names.command.clear();
    return names;
}

const char* Tracker::folderOf(const char* name, const Known& known)
{
    return known.thread.isEmpty() ? name : known.thread.constData();
}

bool Tracker::stillSettling(quint64 startTime) const
{
    return ticksSinceBoot() < startTime + quint64(m_settling.count()) * ticksPerSecond();
}

bool Tracker::passes(const Filter& filter, Known& known)
{
    if (!filter.names)
        return true;
    if (filter.namesGeneration == 0 || known.tested != filter.namesGeneration) {
        known.passes = filter.names(known.names);
        known.tested = filter.namesGeneration;
    }
    return known.passes;
}

bool Tracker::learn(const Look& look, const char* name, qint64 pid, Known& known)
{
    const int proc = look.proc;
    struct stat folder {};
    if (::fstatat(proc, name, &folder, 0) != 0)
        return false;
    known.inode = quint64(folder.st_ino);
    known.owner = quint32(folder.st_uid);
    known.foreign = !watched(look, known);
    known.learnt = m_reads;
    if (known.foreign)
        return learnForeign(proc, name, pid, known);
    // The link first, then the command line, then the name: an exec after any of them shows as a change
    // at the next look, never as stale names.
    known.executable = executableLink(proc, name);
    QByteArray stat, cmdline;
    const bool wholeCommand = look.filter->testsCommand;
    if (!readCommandLine(proc, name, cmdline, linkTarget(known.executable), wholeCommand) ||
        !readFile(proc, name, "stat", stat, 4096))
        return false;
    const std::optional<StatFields> fields = statFields(pid, stat);
    if (!fields)
        return false;
    known.thread.clear();
    if (cmdline.isEmpty() && leaderEnded(*fields))
        known.thread = liveThreadOf(proc, name, pid, known.executable, cmdline, wholeCommand);
    const bool argless = withoutArguments(cmdline);
    // Without arguments for a moment: an exec half done (the new image before its arguments) or an ending
    // process that has let go of its memory and is not yet a zombie. One seen so at two looks in a row and
    // still holding its memory was started without any (argv {NULL}) and settles like the rest.
    const bool passing = argless && fields->state != 'Z' &&
                         (fields->memory == 0 || !(known.argless && known.startTime == fields->startTime));
    known.name = fields->name.toByteArray();
    known.names = namesFor(look, name, cmdline, fields->state, known);
    known.tested = 0;
    known.startTime = fields->startTime;
    known.kernelThread = (fields->flags & kernelThreadFlag) != 0;
    // Its first thread is counted until the process is reaped: one that has ended while others run on
    // counts more.
    known.ended = fields->state == 'Z' && fields->threads <= 1;
    known.argless = argless;
    known.unsettled = !known.kernelThread && !known.ended && (passing || stillSettling(fields->startTime));
    return true;
}

bool Tracker::learnForeign(int proc, const char* name, qint64 pid, Known& known)
{
    QByteArray stat;
    if (!readFile(proc, name, "stat", stat, 4096))
        return false;
    const std::optional<StatFields> fields = statFields(pid, stat);
    if (!fields)
        return false;
    known.executable.clear();
    known.name.clear();
    known.names = {};
    known.scriptPath.clear();
    known.scriptFile.clear();
    known.thread.clear();
    known.tested = 0;
    known.startTime = fields->startTime;
    known.kernelThread = (fields->flags & kernelThreadFlag) != 0;
    known.ended = false;
    known.argless = false;
    // A young one may still come to belong to the filter's user (a login, a set-id program dropping its
    // rights before it execs).
    known.unsettled = !known.kernelThread && stillSettling(fields->startTime);
    return true;
}

} // namespace tolvane::ProcessTable
