/*
 * Reads the stat files below /proc, for a process or for each of its threads, and splits what
 * follows the name into fields.
 */
#include "support/proc_stat.h"

#include <QDir>
#include <QFile>

namespace tolvane::test {
namespace {

QByteArrayList fieldsOf(const QString& statFile)
{
    QFile stat(statFile);
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    // The last parenthesis ends the name even if the name holds one: "12 (a) b) S 7" gives "S" and
    // "7".
    const qsizetype end = line.lastIndexOf(')');
    return end < 0 ? QByteArrayList() : line.mid(end + 2).split(' ');
}

} // namespace

QByteArrayList procStatFields(qint64 pid)
{
    return fieldsOf(QStringLiteral("/proc/%1/stat").arg(pid));
}

bool allThreadsStopped(qint64 pid)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    const QStringList threads = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // No threads listed means the process is gone, which must not pass for stopped.
    if (threads.isEmpty())
        return false;
    for (const QString& thread : threads) {
        if (fieldsOf(tasks.filePath(thread + QStringLiteral("/stat"))).value(0) != "T")
            return false;
    }
    return true;
}

} // namespace tolvane::test
