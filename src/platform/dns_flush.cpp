/*
 * Builds the command from a fixed path, checking at each call that the program there is
 * executable.
 */
#include "platform/dns_flush.h"

#include <QFileInfo>

namespace tolvane::DnsFlush {

std::optional<QString> command()
{
    static const QString program = QStringLiteral("/usr/bin/resolvectl");
    if (!QFileInfo(program).isExecutable())
        return std::nullopt;
    return program + QStringLiteral(" flush-caches");
}

} // namespace tolvane::DnsFlush
