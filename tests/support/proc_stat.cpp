#include "support/proc_stat.h"

#include <QFile>

namespace tolvane::test {

QByteArrayList procStatFields(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    const qsizetype end = line.lastIndexOf(')');
    return end < 0 ? QByteArrayList() : line.mid(end + 2).split(' ');
}

} // namespace tolvane::test
