#include "platform/boot_id.h"

#include <QFile>

namespace tolvane::BootId {

QString current()
{
    // A UUID and a line break; anything longer is not what the kernel writes there.
    constexpr qint64 maxBytes = 64;
    QFile file(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.read(maxBytes)).trimmed();
}

} // namespace tolvane::BootId
