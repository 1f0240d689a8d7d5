// The hosts file as the user or the system left it, in any encoding, plus a block list: rendering keeps
// every unmarked line byte for byte, the marked lines parse back to the list, and rendering again changes
// nothing.
#include "enforcement/hostname_validator.h"
#include "enforcement/hosts_file.h"
#include "fuzz_support.h"

using namespace tolvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The existing file, a NUL byte, then the hosts to block one per line.
    const QByteArray input = fuzz::bytesOf(data, size);
    const qsizetype split = input.indexOf('\0');
    const QByteArray existing = split < 0 ? input : input.left(split);
    QStringList hosts;
    if (split >= 0) {
        for (const QString& name : QString::fromUtf8(input.mid(split + 1)).split(u'\n', Qt::SkipEmptyParts)) {
            // Only valid names ever reach a render.
            if (HostnameValidator::isValid(name))
                hosts.append(name);
        }
    }

    (void)HostsFile::blockedHosts(existing);
    const QByteArray rendered = HostsFile::render(existing, hosts);
    fuzz::check(HostsFile::blockedHosts(rendered) == hosts, "the marked lines do not parse back to the hosts");
    fuzz::check(HostsFile::entriesIntact(hosts, rendered), "a rendered host is not intact");
    fuzz::check(HostsFile::render(rendered, hosts) == rendered, "rendering twice changes the file");

    const QByteArray cleared = HostsFile::render(existing, {});
    fuzz::check(HostsFile::blockedHosts(cleared).isEmpty(), "a cleared file keeps marked lines");
    fuzz::check(rendered.startsWith(cleared), "the block does not follow the unmarked lines");
    // Every unmarked line, blank ones too, in its order, each ended by a line feed.
    const QByteArray mark = HostsFile::marker().toUtf8();
    QList<QByteArray> lines = existing.split('\n');
    if (existing.isEmpty() || existing.endsWith('\n'))
        lines.removeLast();
    QByteArray unmarked;
    for (const QByteArray& line : lines) {
        if (!line.contains(mark))
            unmarked += line + '\n';
    }
    fuzz::check(cleared == unmarked, "an unmarked line was not kept byte for byte");
    return 0;
}
