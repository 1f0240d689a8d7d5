#include "platform/process_table.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>

namespace tolvane::ProcessTable {
namespace {

// A command line is read up to this size; the executable and its first arguments come first.
constexpr qsizetype maxCommandBytes = 256 * 1024;

// A part of the view, clamped to it.
QByteArrayView part(QByteArrayView view, qsizetype from, qsizetype count = -1)
{
    from = std::clamp<qsizetype>(from, 0, view.size());
    const qsizetype left = view.size() - from;
    return view.sliced(from, count < 0 ? left : std::min(count, left));
}

QByteArrayView trimmed(QByteArrayView view)
{
    while (!view.isEmpty() && (view.front() == ' ' || view.front() == '\t'))
        view = view.sliced(1);
    while (!view.isEmpty() && (view.back() == ' ' || view.back() == '\t'))
        view.chop(1);
    return view;
}

bool readAt(int folder, const char* path, QByteArray& into, qsizetype limit)
{
    const int fd = ::openat(folder, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    into.resize(0);
    char buffer[4096];
    bool ok = true;
    while (into.size() < limit) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            ok = false;
        if (count <= 0)
            break;
        into.append(buffer, qsizetype(std::min<qsizetype>(count, limit - into.size())));
    }
    ::close(fd);
    return ok;
}

std::optional<quint64> decimal(QByteArrayView text)
{
    if (text.isEmpty() || text.size() > 19)
        return std::nullopt;
    quint64 value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + quint64(c - '0');
    }
    return value;
}

// The first number of the "Uid:" line. A process's name, the only text it chooses in the file, comes
// with its line breaks escaped, so it cannot forge that line.
std::optional<quint32> realUid(QByteArrayView status)
{
    const QByteArrayView key = "Uid:";
    qsizetype at = 0;
    if (!status.startsWith(key)) {
        at = status.indexOf("\nUid:");
        if (at < 0)
            return std::nullopt;
        ++at;
    }
    const QByteArrayView rest = part(status, at + key.size());
    qsizetype begin = 0;
    while (begin < rest.size() && (rest[begin] == ' ' || rest[begin] == '\t'))
        ++begin;
    qsizetype end = begin;
    while (end < rest.size() && rest[end] >= '0' && rest[end] <= '9')
        ++end;
    const std::optional<quint64> uid = decimal(part(rest, begin, end - begin));
    if (!uid || *uid > 0xffffffffu)
        return std::nullopt;
    return quint32(*uid);
}

// What ps prints for bytes it will not show as they are.
QString printable(QByteArrayView bytes)
{
    QString text = QString::fromUtf8(bytes);
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u < 0xa0))
            c = u'?';
    }
    return text;
}

QString commandOf(QByteArrayView cmdline, QByteArrayView name, char state)
{
    while (cmdline.endsWith('\0'))
        cmdline.chop(1);
    if (cmdline.isEmpty()) {
        QString shown = u'[' + printable(name) + u']';
        if (state == 'Z')
            shown += QStringLiteral(" <defunct>");
        return shown;
    }
    QByteArray joined = cmdline.toByteArray();
    joined.replace('\0', ' ');
    return printable(joined);
}

// The fields of a "stat" file that the table uses.
struct StatFields {
    QByteArrayView name;
    char state = 0;
    quint64 flags = 0;
    quint64 startTime = 0;
};

// The kernel's PF_KTHREAD flag of a task.
constexpr quint64 kernelThreadFlag = 0x00200000;

std::optional<StatFields> statFields(qint64 pid, QByteArrayView stat)
{
    // "pid (name) state ppid ...": the name may hold spaces and ")", so the fields follow its last ")".
    const qsizetype open = stat.indexOf('(');
    const qsizetype close = stat.lastIndexOf(')');
    if (open < 0 || close < open)
        return std::nullopt;
    if (decimal(trimmed(part(stat, 0, open))) != std::optional<quint64>(quint64(pid)))
        return std::nullopt;
    StatFields result;
    result.name = part(stat, open + 1, close - open - 1);
    const QByteArrayView fields = part(stat, close + 1);
    // Field 3 is the state, field 22 the start time.
    int field = 2;
    for (qsizetype at = 0; at < fields.size();) {
        while (at < fields.size() && (fields[at] == ' ' || fields[at] == '\n'))
            ++at;
        qsizetype end = at;
        while (end < fields.size() && fields[end] != ' ' && fields[end] != '\n')
            ++end;
        if (end == at)
            break;
        ++field;
        if (field == 3)
            result.state = fields[at];
        if (field == 9)
            result.flags = decimal(part(fields, at, end - at)).value_or(0);
        if (field == 22) {
            const std::optional<quint64> startTime = decimal(part(fields, at, end - at));
            if (!startTime)
                return std::nullopt;
            result.startTime = *startTime;
            return result;
        }
        at = end;
    }
    return std::nullopt;
}

bool withoutArguments(QByteArrayView cmdline)
{
    return std::all_of(cmdline.begin(), cmdline.end(), [](char c) { return c == '\0'; });
}

bool readFile(int proc, const char* pid, const char* name, QByteArray& into, qsizetype limit)
{
    char path[sizeof(dirent::d_name) + 16];
    std::snprintf(path, sizeof path, "%s/%s", pid, name);
    return readAt(proc, path, into, limit);
}

std::optional<qint64> pidOf(const char* name)
{
    const std::optional<quint64> pid = decimal(QByteArrayView(name));
    if (!pid || *pid == 0 || *pid > 0x7fffffffu)
        return std::nullopt;
    return qint64(*pid);
}

struct Buffers {
    QByteArray stat, status, cmdline;
};

// The last process id the kernel handed out, from "0.18 0.91 1.36 1/254 28712" (load averages, running
// and all tasks, last id). Ids are handed out in rising order until they wrap around.
std::optional<quint64> lastPidHandedOut()
{
    const int fd = ::open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    char buffer[256];
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (count <= 0)
        return std::nullopt;
    const QByteArrayView text = QByteArrayView(buffer, count).trimmed();
    const qsizetype slash = text.indexOf('/');
    const qsizetype space = text.indexOf(' ', slash);
    if (slash < 0 || space < 0)
        return std::nullopt;
    return decimal(part(text, space + 1));
}

// One process as read() reads it; none when the filter leaves it out or it ended meanwhile.
std::optional<Row> readProcess(int proc, const char* name, qint64 pid, const Filter& filter, Buffers& buffers)
{
    // The folder belongs to the process's effective user: one look skips other users' processes
    // without reading anything.
    struct stat owner {};
    if (filter.user && (::fstatat(proc, name, &owner, 0) != 0 || owner.st_uid != *filter.user))
        return std::nullopt;
    // A process that is gone by the time one of its files is opened is no longer in the table.
    if (!readFile(proc, name, "cmdline", buffers.cmdline, maxCommandBytes))
        return std::nullopt;
    bool statRead = false;
    if (filter.command) {
        // Only a process without arguments needs its name from "stat" to be shown.
        QByteArrayView shownName;
        char state = 0;
        if (withoutArguments(buffers.cmdline)) {
            if (!readFile(proc, name, "stat", buffers.stat, 4096))
                return std::nullopt;
            statRead = true;
            if (const std::optional<StatFields> fields = statFields(pid, buffers.stat)) {
                shownName = fields->name;
                state = fields->state;
            }
        }
        if (!filter.command(commandOf(buffers.cmdline, shownName, state)))
            return std::nullopt;
    }
    if ((!statRead && !readFile(proc, name, "stat", buffers.stat, 4096)) ||
        !readFile(proc, name, "status", buffers.status, 16384))
        return std::nullopt;
    std::optional<Row> row = rowFrom(pid, buffers.stat, buffers.status, buffers.cmdline);
    if (!row || (filter.user && row->uid != *filter.user))
        return std::nullopt;
    return row;
}

// The target of the process's executable link, or the error that reading it gave (a process of another
// user, a kernel thread, a zombie). Costs no file to open. Returns the size, or -1 with the error in
// `target`.
ssize_t readExecutableLink(int proc, const char* name, char (&target)[4096])
{
    char path[sizeof(dirent::d_name) + 8];
    std::snprintf(path, sizeof path, "%s/exe", name);
    const ssize_t size = ::readlinkat(proc, path, target, sizeof target);
    if (size < 0)
        std::snprintf(target, sizeof target, "%d", errno);
    return size;
}

QByteArray executableLink(int proc, const char* name)
{
    char target[4096];
    const ssize_t size = readExecutableLink(proc, name, target);
    if (size < 0)
        return QByteArray(1, '\0') + QByteArray(target);
    return QByteArray(target, qsizetype(size));
}

bool sameExecutableLink(int proc, const char* name, const QByteArray& known)
{
    char target[4096];
    const ssize_t size = readExecutableLink(proc, name, target);
    if (size < 0)
        return known.startsWith('\0') && known.sliced(1) == QByteArrayView(target);
    return QByteArrayView(target, size) == known;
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

std::optional<Row> rowFrom(qint64 pid, QByteArrayView stat, QByteArrayView status, QByteArrayView cmdline)
{
    const std::optional<StatFields> fields = statFields(pid, stat);
    const std::optional<quint32> uid = realUid(status);
    if (!fields || !uid)
        return std::nullopt;
    return Row{pid, *uid, fields->startTime, commandOf(cmdline, fields->name, fields->state)};
}

std::optional<std::vector<Row>> read(QString* error)
{
    return read(Filter{}, error);
}

std::optional<std::vector<Row>> read(const Filter& filter, QString* error)
{
    DIR* folder = ::opendir("/proc");
    if (!folder) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return std::nullopt;
    }
    const int proc = ::dirfd(folder);
    std::vector<Row> rows;
    Buffers buffers;
    while (const dirent* entry = ::readdir(folder)) {
        const std::optional<qint64> pid = pidOf(entry->d_name);
        if (!pid)
            continue;
        if (std::optional<Row> row = readProcess(proc, entry->d_name, *pid, filter, buffers))
            rows.push_back(std::move(*row));
    }
    ::closedir(folder);
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.pid < b.pid; });
    return rows;
}

std::optional<std::vector<Row>> Tracker::read(const Filter& filter, QString* error)
{
    DIR* folder = ::opendir("/proc");
    if (!folder) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        clear();
        return std::nullopt;
    }
    const int proc = ::dirfd(folder);
    const quint64 read = ++m_reads;
    std::vector<Row> rows;
    Buffers buffers;
    const auto look = [&](const char* name, qint64 pid, Known& known, quint64 inode) {
        const bool same = known.seen != 0 && known.inode == inode;
        known.inode = inode;
        if (!(same && stillCurrent(proc, name, known)) && !learn(proc, name, pid, known))
            return;
        known.seen = read;
        if (!passes(filter, known))
            return;
        if (std::optional<Row> row = readProcess(proc, name, pid, filter, buffers)) {
            if (row->command != known.command) {
                known.command = row->command;
                known.tested = 0;
            }
            rows.push_back(std::move(*row));
        }
    };
    // Taken before the lookups or the listing: a process that starts meanwhile has an id above it.
    const std::optional<quint64> lastPid = lastPidHandedOut();
    if (needsListing(lastPid)) {
        while (const dirent* entry = ::readdir(folder)) {
            if (const std::optional<qint64> pid = pidOf(entry->d_name))
                look(entry->d_name, *pid, m_known[*pid], quint64(entry->d_ino));
        }
        m_readsSinceListing = 0;
    } else {
        // The processes known are still there, ended or changed, as their links tell; a new one has one of
        // the ids handed out since.
        char name[24];
        for (auto& [pid, known] : m_known) {
            *std::to_chars(name, name + sizeof name - 1, pid).ptr = '\0';
            look(name, pid, known, known.inode);
        }
        for (quint64 pid = *m_earlierLastPid + 1; pid <= *lastPid; ++pid) {
            if (m_known.contains(qint64(pid)))
                continue;
            *std::to_chars(name, name + sizeof name - 1, pid).ptr = '\0';
            struct stat found {};
            if (::fstatat(proc, name, &found, 0) == 0 && leadsItsGroup(proc, name, qint64(pid)))
                look(name, qint64(pid), m_known[qint64(pid)], quint64(found.st_ino));
        }
        ++m_readsSinceListing;
    }
    m_earlierLastPid = m_previousLastPid;
    m_previousLastPid = lastPid;
    ::closedir(folder);
    std::erase_if(m_known, [read](const auto& each) { return each.second.seen != read; });
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.pid < b.pid; });
    return rows;
}

bool Tracker::needsListing(std::optional<quint64> lastPid) const
{
    // Ids that went down have wrapped around and may name new processes by the ids of ended ones.
    return !lastPid || !m_earlierLastPid || *lastPid < *m_earlierLastPid || *lastPid - *m_earlierLastPid > probeLimit ||
           m_readsSinceListing + 1 >= listingEvery;
}

bool Tracker::stillCurrent(int proc, const char* name, Known& known)
{
    if (known.kernelThread)
        return true;
    if (!sameExecutableLink(proc, name, known.executable))
        return false;
    return !known.unsettled || relearnCommand(proc, name, known);
}

bool Tracker::relearnCommand(int proc, const char* name, Known& known)
{
    // Without arguments its name and state show, and those are learnt from "stat" with the rest.
    QByteArray cmdline;
    if (!readFile(proc, name, "cmdline", cmdline, maxCommandBytes) || withoutArguments(cmdline))
        return false;
    QString command = commandOf(cmdline, {}, 0);
    if (command != known.command) {
        known.command = std::move(command);
        known.tested = 0;
    }
    known.unsettled = stillSettling(known.startTime);
    return true;
}

bool Tracker::stillSettling(quint64 startTime) const
{
    return ticksSinceBoot() < startTime + quint64(m_settling.count()) * ticksPerSecond();
}

bool Tracker::passes(const Filter& filter, Known& known)
{
    if (!filter.command)
        return true;
    if (filter.commandGeneration == 0 || known.tested != filter.commandGeneration) {
        known.passes = filter.command(known.command);
        known.tested = filter.commandGeneration;
    }
    return known.passes;
}

bool Tracker::learn(int proc, const char* name, qint64 pid, Known& known)
{
    // The link first: an exec after it shows as a change at the next look, never as a stale command line.
    known.executable = executableLink(proc, name);
    QByteArray stat, cmdline;
    if (!readFile(proc, name, "stat", stat, 4096) || !readFile(proc, name, "cmdline", cmdline, maxCommandBytes))
        return false;
    const std::optional<StatFields> fields = statFields(pid, stat);
    if (!fields)
        return false;
    known.command = commandOf(cmdline, fields->name, fields->state);
    known.tested = 0;
    known.startTime = fields->startTime;
    known.kernelThread = (fields->flags & kernelThreadFlag) != 0;
    known.unsettled = !known.kernelThread &&
                      ((withoutArguments(cmdline) && fields->state != 'Z') || stillSettling(fields->startTime));
    return true;
}

} // namespace tolvane::ProcessTable
