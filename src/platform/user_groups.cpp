#include "platform/user_groups.h"

#include <cerrno>
#include <optional>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace tolvane::UserGroups {
namespace {

using Outcome = Lookup::Outcome;

// Records of directory services can be long; a buffer that is too small is grown up to this size.
constexpr std::size_t maxRecordBytes = 1 << 20;

// The errors by which the account functions say that they could not read a database, as opposed to
// finding nothing in it.
bool isResourceError(int error)
{
    return error == EMFILE || error == ENFILE || error == ENOMEM || error == EAGAIN || error == EIO;
}

// Calls a reentrant lookup (getpwuid_r, getgrgid_r) with a buffer grown while it is too small; whether a
// record was found, or no value when the lookup failed.
template <typename Record, typename Call>
std::optional<bool> lookUp(Record& record, std::vector<char>& buffer, Call call)
{
    for (;;) {
        Record* found = nullptr;
        const int error = call(&record, buffer.data(), buffer.size(), &found);
        if (error == 0)
            return found != nullptr;
        if (error != ERANGE || buffer.size() >= maxRecordBytes)
            return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
}

// The ids of the user's groups. getgrouplist reports no error of its own: a source it could not read is
// left out, so the error it left in errno is what tells an incomplete list.
std::optional<std::vector<gid_t>> groupIds(const char* user, gid_t primary)
{
    int count = 64;
    std::vector<gid_t> groups;
    for (int attempt = 0; attempt < 8; ++attempt) {
        groups.resize(std::size_t(count));
        int wanted = count;
        errno = 0;
        const int listed = getgrouplist(user, primary, groups.data(), &wanted);
        if (isResourceError(errno))
            return std::nullopt;
        if (listed >= 0) {
            groups.resize(std::size_t(wanted));
            return groups;
        }
        if (wanted <= count)
            return std::nullopt;
        count = wanted;
    }
    return std::nullopt;
}

} // namespace

Lookup groupNames(qint64 uid)
{
    if (uid < 0)
        return {Outcome::NoAccount, {}};
    passwd entry{};
    std::vector<char> buffer(16384);
    const std::optional<bool> hasAccount =
        lookUp(entry, buffer, [uid](passwd* record, char* data, std::size_t size, passwd** found) {
            return getpwuid_r(uid_t(uid), record, data, size, found);
        });
    if (!hasAccount)
        return {Outcome::Incomplete, {}};
    if (!*hasAccount || !entry.pw_name)
        return {Outcome::NoAccount, {}};
    const std::optional<std::vector<gid_t>> listed = groupIds(entry.pw_name, entry.pw_gid);
    Lookup lookup{listed ? Outcome::Complete : Outcome::Incomplete, {}};
    // Whatever happened to the list, the primary group is the user's.
    const std::vector<gid_t> groups = listed && !listed->empty() ? *listed : std::vector<gid_t>{entry.pw_gid};
    std::vector<char> groupBuffer(16384);
    for (gid_t gid : groups) {
        group record{};
        const std::optional<bool> named =
            lookUp(record, groupBuffer, [gid](group* item, char* data, std::size_t size, group** found) {
                return getgrgid_r(gid, item, data, size, found);
            });
        if (!named)
            lookup.outcome = Outcome::Incomplete;
        // A group id without a record has no name to match.
        else if (*named && record.gr_name)
            lookup.names.append(QString::fromLocal8Bit(record.gr_name));
    }
    return lookup;
}

} // namespace tolvane::UserGroups
