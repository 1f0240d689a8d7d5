#include "platform/file_status.h"

#include <sys/stat.h>

namespace tolvane::FileStatus {

std::optional<Ownership> ownership(const QString& path)
{
    struct stat info {};
    if (::lstat(path.toUtf8().constData(), &info) != 0)
        return std::nullopt;
    return Ownership{qint64(info.st_uid), unsigned(info.st_mode & 07777)};
}

} // namespace tolvane::FileStatus
