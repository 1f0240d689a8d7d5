#pragma once

#include <QByteArray>
#include <QString>

namespace tolvane::test {

// The two marked lines of one blocked name, as the hosts file holds them: IPv4 and IPv6, each with the
// name's fully qualified form.
inline QByteArray blockLines(const QString& host)
{
    const QByteArray name = host.toUtf8();
    return "127.0.0.1 " + name + " " + name + ". # Radeved Udi\n::1 " + name + " " + name + ". # Radeved Udi\n";
}

} // namespace tolvane::test
