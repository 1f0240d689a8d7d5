#include "platform/process_table.h"

#include "platform/process_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <dirent.h>

namespace tolvane::ProcessTable {

std::optional<Row> rowFrom(qint64 pid, QByteArrayView stat, QByteArrayView status, QByteArrayView cmdline,
                           QByteArrayView executable)
{
    const std::optional<Files::StatFields> fields = Files::statFields(pid, stat);
    const std::optional<quint32> uid = Files::realUid(status);
    if (!fields || !uid)
        return std::nullopt;
    Row row;
    static_cast<Names&>(row) = Files::namesOf(cmdline, fields->name, fields->state, executable);
    row.pid = pid;
    row.uid = *uid;
    row.startTime = fields->startTime;
    return row;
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
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return std::nullopt;
    }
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
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.pid < b.pid; });
    return rows;
}

} // namespace tolvane::ProcessTable
