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
namespace {

// A "#!" line is read from the file's first 256 bytes: an interpreter's path or option is no longer.
constexpr qsizetype interpreterLineBytes = 255;
// The kernel follows five "#!" lines at most: four interpreters that are scripts and five options may
// stand before the path of the script started.
constexpr int maxInterpreterArguments = 9;
// A path given to exec, the script's, is shorter than PATH_MAX.
constexpr qsizetype maxPathBytes = 4095;
// How far after the first argument a script's path ends at the latest: the interpreters and options
// before it, and the path, each with its NUL.
constexpr qsizetype scriptSpan = maxInterpreterArguments * (interpreterLineBytes + 1) + maxPathBytes + 1;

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

QByteArrayView lastComponent(QByteArrayView path)
{
    return part(path, path.lastIndexOf('/') + 1);
}

QByteArrayView fileOf(QByteArrayView target)
{
    // The kernel marks the link of a file removed since it was started.
    const QByteArrayView deleted = " (deleted)";
    if (target.endsWith(deleted))
        target.chop(deleted.size());
    return lastComponent(target);
}

// A program run from memory (memfd_create) shows as "memfd:" and the name it was given.
QByteArrayView withoutMemoryPrefix(QByteArrayView name)
{
    const QByteArrayView memory = "memfd:";
    return name.startsWith(memory) ? name.sliced(memory.size()) : name;
}

// Whether the kernel named the process after a file of this name: it keeps the name's first bytes.
bool namedAfter(QByteArrayView taskName, QByteArrayView fileName)
{
    return !taskName.isEmpty() && !fileName.isEmpty() &&
           taskName == fileName.first(std::min(fileName.size(), taskNameBytes));
}

// The program within a title written over the arguments as one string: the shortest part before a space
// (or the whole) that ends in the name of the file it runs or the one the kernel named it after. A path
// with spaces and no arguments is such a part whole; "editor --open /home/u/notes/x.txt" gives "editor".
// One pass: each part's last component begins after the last "/" before its end.
QByteArrayView programInTitle(QByteArrayView title, QByteArrayView file, QByteArrayView taskName)
{
    qsizetype component = 0;
    for (qsizetype at = 0; at <= title.size(); ++at) {
        if (at == title.size() || title[at] == ' ') {
            const QByteArrayView name = title.sliced(component, at - component);
            if ((!name.isEmpty() && name == file) || namedAfter(taskName, name))
                return title.first(at);
        } else if (title[at] == '/') {
            component = at + 1;
        }
    }
    return {};
}

// The kernel starts a "#!" script as: the interpreter, that line's option if it has one, the script's path,
// the arguments; and names the process after the script, not after the interpreter it runs. An interpreter
// that is a script itself is started so in turn, so the path follows as many interpreters and options as
// the chain has, each from a "#!" line (at most interpreterLineBytes), five lines at most. The path is the
// first of them that names the file the kernel named the process after: what follows it is the script's
// arguments, and a program the kernel named after its own file runs no script, whatever they are called. A
// program that renames itself after a file it is given (as Wine does after the Windows program it runs)
// looks the same and is taken for that file: leaving it alone would leave every "#!" script alone too.
QByteArrayView scriptPathIn(QByteArrayView afterProgram, QByteArrayView taskName)
{
    QByteArrayView rest = afterProgram;
    for (int argument = 0; argument <= maxInterpreterArguments && !rest.isEmpty(); ++argument) {
        const qsizetype end = rest.indexOf('\0');
        const QByteArrayView path = end < 0 ? rest : rest.first(end);
        if (path.size() <= maxPathBytes && namedAfter(taskName, lastComponent(path)))
            return path;
        // Neither an interpreter nor an option: no script's path follows.
        if (end < 0 || path.isEmpty() || path.size() > interpreterLineBytes)
            break;
        rest = rest.sliced(end + 1);
    }
    return {};
}

ssize_t readExecutableLink(int proc, const char* name, char (&target)[4096])
{
    return ::readlinkat(proc, FilePath(name, "exe").get(), target, sizeof target);
}

} // namespace

QByteArrayView part(QByteArrayView view, qsizetype from, qsizetype count)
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

bool withoutArguments(QByteArrayView cmdline)
{
    return std::all_of(cmdline.begin(), cmdline.end(), [](char c) { return c == '\0'; });
}

QByteArrayView scriptPathOf(QByteArrayView cmdline, QByteArrayView name, QByteArrayView executable)
{
    while (cmdline.endsWith('\0'))
        cmdline.chop(1);
    const qsizetype end = cmdline.indexOf('\0');
    // Only against the file it runs can the kernel's name tell a script; where that file is not known, the
    // kernel's name is matched itself.
    if (end < 0 || executable.isEmpty() || namedAfter(name, fileOf(executable)))
        return {};
    return scriptPathIn(cmdline.sliced(end + 1), name);
}

Names namesOf(QByteArrayView cmdline, QByteArrayView name, char state, QByteArrayView executable, bool withCommand)
{
    // An empty file is a process without memory: a kernel thread, a zombie or one that is ending. One
    // started without arguments has a single empty one.
    const bool hasArguments = !cmdline.isEmpty();
    while (cmdline.endsWith('\0'))
        cmdline.chop(1);
    const QByteArrayView file = fileOf(executable);
    Names names{{}, std::nullopt, QString::fromUtf8(withoutMemoryPrefix(file)), {}, {}, {}};
    if (executable.isEmpty() && hasArguments)
        names.taskName = printable(withoutMemoryPrefix(name));
    // Without a program the command is what names it.
    if (withCommand || cmdline.isEmpty())
        names.command = commandOf(cmdline, name, state);
    if (cmdline.isEmpty())
        return names;
    const qsizetype end = cmdline.indexOf('\0');
    if (end < 0) {
        // One string: the program's path alone, or a title that the arguments were written into.
        names.program =
            printable(cmdline.contains(' ') ? programInTitle(cmdline, withoutMemoryPrefix(file), name) : cmdline);
    } else {
        names.program = printable(cmdline.first(end));
        names.script = printable(lastComponent(scriptPathOf(cmdline, name, executable)));
    }
    return names;
}

bool namedWithin(QByteArrayView cmdline, QByteArrayView executable)
{
    const qsizetype end = cmdline.indexOf('\0');
    if (end < 0)
        return false;
    const QByteArrayView rest = cmdline.sliced(end + 1);
    // Only where the file it runs is known can it run a script (scriptPathOf).
    return !withoutArguments(rest) && (executable.isEmpty() || rest.size() >= scriptSpan);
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
    Names names = namesOf(cmdline, name, state, executable);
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
