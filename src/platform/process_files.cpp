#include "platform/process_files.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tolvane::ProcessTable::Files {

using namespace Naming;

namespace {

// Appends what the descriptor gives, up to `limit` bytes in all. Each read asks for twice what the last one
// did: a long command line takes a few reads, not one for every 4 KiB.
bool appendFrom(int fd, QByteArray& into, qsizetype limit, qsizetype chunk)
{
    for (; into.size() < limit; chunk = std::min(chunk * 2, limit)) {
        const qsizetype had = into.size();
        const qsizetype wanted = std::min(chunk, limit - had);
        into.resize(had + wanted);
        const ssize_t count = ::read(fd, into.data() + had, std::size_t(wanted));
        const int error = errno;
        into.resize(had + std::max<qsizetype>(count, 0));
        if (count < 0 && error == EINTR)
            continue;
        if (count <= 0)
            return count == 0;
    }
    return true;
}

// "<folder>/<file>", on the stack: a look builds one for each file of each process it looks at. Cut short
// where it would not fit, as a name in /proc never is.
class FilePath {
public:
    FilePath(const char* folder, const char* file)
    {
        char* end = m_text + sizeof m_text - 1;
        char* at = append(m_text, end, folder);
        at = append(at, end, "/");
        *append(at, end, file) = '\0';
    }
    const char* get() const { return m_text; }

private:
    static char* append(char* at, char* end, const char* text)
    {
        const std::size_t count = std::min(std::strlen(text), std::size_t(end - at));
        std::memcpy(at, text, count);
        return at + count;
    }

    char m_text[sizeof(dirent::d_name) + 16];
};

// The kernel writes a small file of a process ("stat", "status", "comm") whole into the first read that asks
// for as much: one read does, where one that gives less has given all of it.
constexpr qsizetype smallFileBytes = 16 * 1024;

bool readOnce(int fd, QByteArray& into, qsizetype limit)
{
    into.resize(limit);
    ssize_t count;
    do
        count = ::read(fd, into.data(), std::size_t(limit));
    while (count < 0 && errno == EINTR);
    into.resize(std::max<qsizetype>(count, 0));
    return count >= 0;
}

int openAt(int folder, const char* path)
{
    // Without waiting: the owner of a process may take a lease on its files where the kernel allows that
    // in /proc, and an open that waits for it waits the lease-break time (45 s), all enforcement with it.
    return ::openat(folder, path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}

ssize_t readExecutableLink(int proc, const char* name, char (&target)[4096])
{
    return ::readlinkat(proc, FilePath(name, "exe").get(), target, sizeof target);
}

} // namespace

QByteArrayView trimmed(QByteArrayView view)
{
    while (!view.isEmpty() && (view.front() == ' ' || view.front() == '\t'))
        view = view.sliced(1);
    while (!view.isEmpty() && (view.back() == ' ' || view.back() == '\t'))
        view.chop(1);
    return view;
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

std::optional<qint64> pidOf(const char* name)
{
    const std::optional<quint64> pid = decimal(QByteArrayView(name));
    if (!pid || *pid == 0 || *pid > 0x7fffffffu)
        return std::nullopt;
    return qint64(*pid);
}

bool readFile(int proc, const char* pid, const char* name, QByteArray& into, qsizetype limit)
{
    const int fd = openAt(proc, FilePath(pid, name).get());
    if (fd < 0)
        return false;
    into.resize(0);
    const bool ok = limit <= smallFileBytes ? readOnce(fd, into, limit) : appendFrom(fd, into, limit, 4096);
    ::close(fd);
    return ok;
}

bool readCommandLine(int proc, const char* folder, QByteArray& into, QByteArrayView executable, bool wholeCommand)
{
    const int fd = openAt(proc, FilePath(folder, "cmdline").get());
    if (fd < 0)
        return false;
    into.resize(0);
    const qsizetype first = wholeCommand ? maxCommandBytes : namedCommandBytes;
    bool ok = appendFrom(fd, into, first, wholeCommand ? 4096 : first);
    // The rest only where the names go on beyond the first bytes.
    if (ok && into.size() == first && first < maxCommandBytes && !namedWithin(into, executable))
        ok = appendFrom(fd, into, maxCommandBytes, first);
    ::close(fd);
    return ok;
}

// A process's name, the only text it chooses in the file, comes with its line breaks escaped, so it
// cannot forge that line.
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
    // Field 3 is the state, field 9 the flags, field 20 the threads, field 22 the start time.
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
        if (field == 20)
            result.threads = decimal(part(fields, at, end - at)).value_or(0);
        if (field == 22) {
            const std::optional<quint64> startTime = decimal(part(fields, at, end - at));
            if (!startTime)
                return std::nullopt;
            result.startTime = *startTime;
        }
        if (field == 23) {
            result.memory = decimal(part(fields, at, end - at)).value_or(0);
            break;
        }
        at = end;
    }
    if (field < 22)
        return std::nullopt;
    return result;
}

QString scriptFileOf(int proc, const char* pid, QByteArrayView path)
{
    if (path.isEmpty())
        return {};
    // From the process's own folder or root, never through a link into /proc (/dev/fd/3 would name this
    // process's descriptor, not the script's).
    const bool absolute = path.startsWith('/');
    char base[sizeof(dirent::d_name) + 8];
    std::snprintf(base, sizeof base, "%s/%s", pid, absolute ? "root" : "cwd");
    const int from = ::openat(proc, base, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (from < 0)
        return {};
    open_how how{};
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_NO_MAGICLINKS | (absolute ? RESOLVE_IN_ROOT : 0);
    const QByteArray terminated = path.toByteArray();
    const long script = ::syscall(SYS_openat2, from, terminated.constData(), &how, sizeof how);
    ::close(from);
    if (script < 0)
        return {};
    char link[40];
    std::snprintf(link, sizeof link, "/proc/self/fd/%ld", script);
    char target[4096];
    const ssize_t size = ::readlink(link, target, sizeof target);
    ::close(int(script));
    if (size <= 0)
        return {};
    return printable(lastComponent(QByteArrayView(target, size)));
}

QByteArray executableLink(int proc, const char* name)
{
    char target[4096];
    const ssize_t size = readExecutableLink(proc, name, target);
    if (size < 0)
        return QByteArray(1, '\0') + QByteArray::number(errno);
    return QByteArray(target, qsizetype(size));
}

bool sameExecutableLink(int proc, const char* name, const QByteArray& known)
{
    char target[4096];
    const ssize_t size = readExecutableLink(proc, name, target);
    if (size >= 0)
        return QByteArrayView(target, size) == known;
    char number[16];
    const char* end = std::to_chars(number, number + sizeof number, errno).ptr;
    return known.startsWith('\0') && known.sliced(1) == QByteArrayView(number, end - number);
}

QByteArrayView linkTarget(const QByteArray& link)
{
    return link.startsWith('\0') ? QByteArrayView() : QByteArrayView(link);
}

Names namesOf(int proc, const char* pid, QByteArrayView cmdline, QByteArrayView name, char state,
              QByteArrayView executable)
{
    Names names = Naming::namesOf(cmdline, name, state, executable);
    if (!names.script.isEmpty()) {
        QString own = scriptFileOf(proc, pid, scriptPathOf(cmdline, name, executable));
        if (own != names.script)
            names.scriptFile = std::move(own);
    }
    return names;
}

bool leaderEnded(const StatFields& fields)
{
    return fields.state == 'Z' && fields.threads > 1 && (fields.flags & kernelThreadFlag) == 0;
}

QByteArray liveThreadOf(int proc, const char* name, qint64 pid, QByteArray& executable, QByteArray& cmdline,
                        bool wholeCommand)
{
    char path[sizeof(dirent::d_name) + 8];
    std::snprintf(path, sizeof path, "%s/task", name);
    const int fd = ::openat(proc, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {};
    DIR* tasks = ::fdopendir(fd);
    if (!tasks) {
        ::close(fd);
        return {};
    }
    QByteArray found;
    QByteArray link, arguments;
    while (const dirent* entry = ::readdir(tasks)) {
        const std::optional<qint64> tid = pidOf(entry->d_name);
        if (!tid || *tid == pid)
            continue;
        const QByteArray folder = QByteArray(path) + '/' + entry->d_name;
        // The link first, as for a process: an exec after it shows as a change at the next look.
        link = executableLink(proc, folder.constData());
        // A thread that is ending has let go of the memory and shows no command line.
        if (readCommandLine(proc, folder.constData(), arguments, linkTarget(link), wholeCommand) &&
            !arguments.isEmpty()) {
            found = folder;
            executable = std::move(link);
            cmdline = std::move(arguments);
            break;
        }
    }
    ::closedir(tasks);
    return found;
}

std::optional<Row> readProcess(int proc, const char* name, qint64 pid, const Filter& filter, Buffers& buffers)
{
    // The folder belongs to the process's effective user: one look skips other users' processes
    // without reading anything.
    struct stat owner {};
    if (filter.user && (::fstatat(proc, name, &owner, 0) != 0 || owner.st_uid != *filter.user))
        return std::nullopt;
    QByteArray executable = executableLink(proc, name);
    // A process that is gone by the time one of its files is opened is no longer in the table. The
    // command line before the name: a name read after an exec is told by the next look's command line.
    if (!readFile(proc, name, "cmdline", buffers.cmdline, maxCommandBytes) ||
        !readFile(proc, name, "stat", buffers.stat, 4096))
        return std::nullopt;
    const std::optional<StatFields> fields = statFields(pid, buffers.stat);
    if (!fields)
        return std::nullopt;
    QByteArray thread;
    if (buffers.cmdline.isEmpty() && leaderEnded(*fields))
        thread = liveThreadOf(proc, name, pid, executable, buffers.cmdline, true);
    Names names = namesOf(proc, thread.isEmpty() ? name : thread.constData(), buffers.cmdline, fields->name,
                          fields->state, linkTarget(executable));
    if (filter.names && !filter.names(names))
        return std::nullopt;
    if (!readFile(proc, name, "status", buffers.status, 16384))
        return std::nullopt;
    const std::optional<quint32> uid = realUid(buffers.status);
    if (!uid || (filter.user && *uid != *filter.user))
        return std::nullopt;
    return rowOf(pid, *uid, fields->startTime, std::move(names));
}

} // namespace tolvane::ProcessTable::Files
