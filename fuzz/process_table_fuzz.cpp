// The process table's text, as the monitor turns it into entries and matches watched names against it;
// the same bytes as a process's "cmdline" file, with the first two names as its kernel name and the file it
// runs, as the monitor reads them from /proc, whole and only as far as the names need; and as a "stat" file.
#include "base/utf8_text.h"
#include "enforcement/process_list.h"
#include "enforcement/process_monitor.h"
#include "fuzz_support.h"
#include "platform/process_files.h"
#include "platform/process_names.h"

using namespace tolvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Watched names on the first line, the table after it.
    const QByteArray input = fuzz::bytesOf(data, size);
    const qsizetype split = input.indexOf('\n');
    const QStringList names = QString::fromUtf8(input.left(qMax<qsizetype>(split, 0))).split(u',');
    const QByteArray rest = split < 0 ? input : input.mid(split + 1);
    const ProcessList::Matcher matcher(names);
    const ProcessTable::Names files =
        ProcessTable::Naming::namesOf(rest, names.value(0).toUtf8().left(15), 'S', names.value(1).toUtf8());
    // The name it was started by is the command line's beginning: never a part after an argument.
    fuzz::check(!files.program || files.command.startsWith(*files.program),
                "a program that does not begin the command");
    (void)matcher.firstMatch(ProcessMonitor::entryOf(files));
    // Where the first bytes of a command line are said to tell the names, they tell those of the whole:
    // here the input with a long argument and itself again after it, cut at points about where the names end.
    const QByteArray name = names.value(0).toUtf8().left(15);
    const QByteArray executable = names.value(1).toUtf8();
    const QByteArray longer = rest + QByteArray(1, '\0') + QByteArray(8192, 'a') + QByteArray(1, '\0') + rest;
    const ProcessTable::Names whole = ProcessTable::Naming::namesOf(longer, name, 'S', executable, false);
    for (const qsizetype cut : {qsizetype(1), rest.size(), rest.size() + 6400, rest.size() + 6402, longer.size() / 2}) {
        const QByteArrayView prefix = QByteArrayView(longer).first(std::clamp<qsizetype>(cut, 0, longer.size()));
        if (ProcessTable::Naming::namedWithin(prefix, executable))
            fuzz::check(ProcessTable::Naming::namesOf(prefix, name, 'S', executable, false) == whole,
                        "first bytes that tell other names than the whole");
    }
    if (const std::optional<ProcessTable::Files::StatFields> stat = ProcessTable::Files::statFields(42, rest))
        (void)ProcessTable::Files::leaderEnded(*stat);
    const std::optional<QString> table = decodeUtf8Strictly(rest);
    if (!table)
        return 0;
    const std::vector<ProcessEntry> entries = ProcessList::parse(*table);
    for (const ProcessEntry& entry : entries) {
        fuzz::check(entry.pid >= 0 && !entry.command.isEmpty(), "an entry without pid or command");
        (void)entry.executable();
        (void)entry.executableFolders();
        const std::optional<qsizetype> first = matcher.firstMatch(entry);
        fuzz::check(!first || (*first >= 0 && *first < names.size()), "a match outside the watch list");
        if (first)
            fuzz::check(ProcessList::matches(entry, names[*first]), "the first match does not match alone");
    }
    return 0;
}
