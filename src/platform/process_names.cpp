#include "platform/process_names.h"

#include <algorithm>

namespace tolvane::ProcessTable::Naming {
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

} // namespace

QByteArrayView part(QByteArrayView view, qsizetype from, qsizetype count)
{
    from = std::clamp<qsizetype>(from, 0, view.size());
    const qsizetype left = view.size() - from;
    return view.sliced(from, count < 0 ? left : std::min(count, left));
}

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

QByteArrayView lastComponent(QByteArrayView path)
{
    return part(path, path.lastIndexOf('/') + 1);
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

} // namespace tolvane::ProcessTable::Naming
