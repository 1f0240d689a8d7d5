/*
 * Finds the path of a test program and reads a process's state from /proc.
 */
#include "first_thread_ends.h"

#include <QByteArray>
#include <QFile>

namespace tolvane::test {

QString firstThreadEndsProgram()
{
    const QString copy = qEnvironmentVariable("TOLVANE_FIRST_THREAD_ENDS");
    return copy.isEmpty() ? QStringLiteral(TOLVANE_FIRST_THREAD_ENDS) : copy;
}

bool showsAsZombie(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The process name may itself hold a ')', so the state is read after the last one.
    return line.mid(line.lastIndexOf(')') + 1).startsWith(" Z ");
}

} // namespace tolvane::test
