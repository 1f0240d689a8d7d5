#include "platform/process_files.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane::ProcessTable::Files {
namespace {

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

// Whether the kernel named the process after a file of this name: it keeps the name's first bytes.
bool namedAfter(QByteArrayView taskName, QByteArrayView fileName)
{
    return !taskName.isEmpty() && !fileName.isEmpty() &&
           taskName == fileName.first(std::min(fileName.size(), taskNameBytes));
}

// The program within a title written over the arguments as one string: the shortest part before a space
// (or the whole) that ends in the name of the file it runs or the one the kernel named it after. A path
// with spaces and no arguments is such a part whole; "editor --open /home/u/notes/x.txt" gives "editor".
QByteArrayView programInTitle(QByteArrayView title, QByteArrayView file, QByteArrayView taskName)
{
    qsizetype end = title.indexOf(' ');
    for (;;) {
        const QByteArrayView candidate = end < 0 ? title : title.first(end);
        const QByteArrayView name = lastComponent(candidate);
        if ((!name.isEmpty() && name == file) || namedAfter(taskName, name))
            return candidate;
        if (end < 0)
            return {};
        end = title.indexOf(' ', end + 1);
    }
}

// The kernel starts a "#!" script as: the interpreter, at most one option from that line, the script's
// path, the arguments; and names the process after the script. A program given a file of its own name
// "finds" itself, which changes nothing.
QByteArrayView scriptOf(QByteArrayView afterProgram, QByteArrayView taskName)
{
    QByteArrayView rest = afterProgram;
    for (int argument = 0; argument < 2 && !rest.isEmpty(); ++argument) {
        const qsizetype end = rest.indexOf('\0');
        const QByteArrayView name = lastComponent(end < 0 ? rest : rest.first(end));
        if (namedAfter(taskName, name))
            return name;
        if (end < 0)
            break;
        rest = rest.sliced(end + 1);
    }
    return {};
}

ssize_t readExecutableLink(int proc, const char* name, char (&target)[4096])
{
    char path[sizeof(dirent::d_name) + 8];
    std::snprintf(path, sizeof path, "%s/exe", name);
    return ::readlinkat(proc, path, target, sizeof target);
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
    char path[sizeof(dirent::d_name) + 16];
    std::snprintf(path, sizeof path, "%s/%s", pid, name);
    return readAt(proc, path, into, limit);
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

Names namesOf(QByteArrayView cmdline, QByteArrayView name, char state, QByteArrayView executable)
{
    while (cmdline.endsWith('\0'))
        cmdline.chop(1);
    const QByteArrayView file = fileOf(executable);
    Names names{commandOf(cmdline, name, state), std::nullopt, QString::fromUtf8(file), {}, {}};
    if (cmdline.isEmpty())
        return names;
    const qsizetype end = cmdline.indexOf('\0');
    if (end < 0) {
        // One string: the program's path alone, or a title that the arguments were written into.
        names.program = printable(cmdline.contains(' ') ? programInTitle(cmdline, file, name) : cmdline);
    } else {
        names.program = printable(cmdline.first(end));
        names.script = printable(scriptOf(cmdline.sliced(end + 1), name));
    }
    if (executable.isEmpty())
        names.taskName = printable(name);
    return names;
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

std::optional<Row> readProcess(int proc, const char* name, qint64 pid, const Filter& filter, Buffers& buffers)
{
    // The folder belongs to the process's effective user: one look skips other users' processes
    // without reading anything.
    struct stat owner {};
    if (filter.user && (::fstatat(proc, name, &owner, 0) != 0 || owner.st_uid != *filter.user))
        return std::nullopt;
    const QByteArray executable = executableLink(proc, name);
    // A process that is gone by the time one of its files is opened is no longer in the table. The
    // command line before the name: a name read after an exec is told by the next look's command line.
    if (!readFile(proc, name, "cmdline", buffers.cmdline, maxCommandBytes) ||
        !readFile(proc, name, "stat", buffers.stat, 4096))
        return std::nullopt;
    if (filter.names) {
        const std::optional<StatFields> fields = statFields(pid, buffers.stat);
        if (!fields || !filter.names(namesOf(buffers.cmdline, fields->name, fields->state, linkTarget(executable))))
            return std::nullopt;
    }
    if (!readFile(proc, name, "status", buffers.status, 16384))
        return std::nullopt;
    std::optional<Row> row = rowFrom(pid, buffers.stat, buffers.status, buffers.cmdline, linkTarget(executable));
    if (!row || (filter.user && row->uid != *filter.user))
        return std::nullopt;
    return row;
}

} // namespace tolvane::ProcessTable::Files
