/*
 * Takes a snapshot of the processes in /proc, keeping nothing between calls. The unfiltered read()
 * passes an empty Filter to the filtered one, which walks the folder and leaves testing and
 * reading each process to Files::readProcess(). rowFrom() instead builds a row from contents
 * already in hand.
 */
#include "platform/process_table.h"

#include "platform/process_files.h"
#include "platform/system_error.h"

#include <algorithm>
#include <cerrno>

#include <dirent.h>

namespace tolvane::ProcessTable {

Row rowOf(qint64 pid, quint32 uid, quint64 startTime, Names names)
{
    Row row;
    // Assigns through the base, so only the Names part is replaced.
    static_cast<Names&>(row) = std::move(names);
    row.pid = pid;
    row.uid = uid;
    row.startTime = startTime;
    return row;
}

std::optional<Row> rowFrom(qint64 pid, QByteArrayView stat, QByteArrayView status, QByteArrayView cmdline,
                           QByteArrayView executable)
{
    const std::optional<Files::StatFields> fields = Files::statFields(pid, stat);
    const std::optional<quint32> uid = Files::realUid(status);
    if (!fields || !uid)
        return std::nullopt;
    return rowOf(pid, *uid, fields->startTime, Naming::namesOf(cmdline, fields->name, fields->state, executable));
}

std::optional<std::vector<Row>> read(QString* error)
{
    return read(Filter{}, error);
}

std::optional<std::vector<Row>> read(const Filter& filter, QString* error)
{
    DIR* folder = ::opendir("/proc");
    if (!folder) {
        if (error)
            *error = systemError(errno);
        return std::nullopt;
    }
    // Owned by `folder`: closedir() closes it too, so it must not be closed separately or used
    // after that.
    const int proc = ::dirfd(folder);
    std::vector<Row> rows;
    Files::Buffers buffers;
    while (const dirent* entry = ::readdir(folder)) {
        const std::optional<qint64> pid = Files::pidOf(entry->d_name);
        if (!pid)
            continue;
        if (std::optional<Row> row = Files::readProcess(proc, entry->d_name, *pid, filter, buffers))
            rows.push_back(std::move(*row));
    }
    ::closedir(folder);
    // readdir() promises no order, and the rows are due by rising pid.
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.pid < b.pid; });
    return rows;
}

} // namespace tolvane::ProcessTable
