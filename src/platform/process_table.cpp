#include "platform/process_table.h"

#include "platform/child_process.h"

namespace tolvane::ProcessTable {

std::optional<QByteArray> read(QString* error)
{
    // A UTF-8 locale makes ps print non-ASCII names as they are instead of as "?".
    const ChildResult child =
        runChild(QStringLiteral("/bin/ps"), {QStringLiteral("-axo"), QStringLiteral("pid,command")},
                 {.channels = ChildOutput::OutputOnly, .input = {}, .environment = {QStringLiteral("LC_ALL=C.UTF-8")}});
    if (!child.started) {
        if (error)
            *error = child.startError;
        return std::nullopt;
    }
    return child.output;
}

} // namespace tolvane::ProcessTable
