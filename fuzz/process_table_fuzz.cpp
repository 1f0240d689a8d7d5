// The process table's text, as the monitor turns it into entries and matches watched names against it.
#include "enforcement/process_list.h"
#include "enforcement/utf8_text.h"
#include "fuzz_support.h"

using namespace tolvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Watched names on the first line, the table after it.
    const QByteArray input = fuzz::bytesOf(data, size);
    const qsizetype split = input.indexOf('\n');
    const QStringList names = QString::fromUtf8(input.left(qMax<qsizetype>(split, 0))).split(u',');
    const std::optional<QString> table = decodeUtf8Strictly(split < 0 ? input : input.mid(split + 1));
    if (!table)
        return 0;
    const std::vector<ProcessEntry> entries = ProcessList::parse(*table);
    const ProcessList::Matcher matcher(names);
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
