#include "platform/user_groups.h"

#include <vector>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace tolvane::UserGroups {

std::optional<QStringList> groupNames(qint64 uid)
{
    if (uid < 0)
        return std::nullopt;
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(uid_t(uid), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        return std::nullopt;
    // The list may be long (directory services); grow the buffer until it fits rather than refusing.
    int count = 64;
    std::vector<gid_t> groups;
    for (int attempt = 0; attempt < 8; ++attempt) {
        groups.resize(size_t(count));
        int wanted = count;
        if (getgrouplist(found->pw_name, found->pw_gid, groups.data(), &wanted) >= 0) {
            groups.resize(size_t(wanted));
            break;
        }
        if (wanted <= count)
            return std::nullopt;
        count = wanted;
        groups.clear();
    }
    if (groups.empty())
        return std::nullopt;
    QStringList names;
    std::vector<char> groupBuffer(16384);
    for (gid_t gid : groups) {
        group record{};
        group* result = nullptr;
        if (getgrgid_r(gid, &record, groupBuffer.data(), groupBuffer.size(), &result) == 0 && result && result->gr_name)
            names.append(QString::fromLocal8Bit(result->gr_name));
    }
    return names;
}

} // namespace tolvane::UserGroups
