/*
 * Decides from a uid whether its user is an administrator, by comparing the user's group names
 * with a fixed list. isAdmin turns both NotAdmin and Unknown into false.
 */
#include "helperlink/helper_authorization.h"

#include "platform/user_groups.h"

namespace tolvane::HelperAuthorization {

QStringList adminGroups()
{
    return {QStringLiteral("sudo"), QStringLiteral("wheel"), QStringLiteral("admin")};
}

Verdict check(qint64 uid)
{
    // Root is admitted before the group lookup, so its verdict doesn't depend on the account
    // databases.
    if (uid == 0)
        return Verdict::Admin;
    if (uid < 0)
        return Verdict::NotAdmin;
    const UserGroups::Lookup groups = UserGroups::groupNames(uid);
    if (groups.outcome == UserGroups::Lookup::Outcome::NoAccount)
        return Verdict::NotAdmin;
    for (const QString& name : adminGroups()) {
        if (groups.names.contains(name))
            return Verdict::Admin;
    }
    // A lookup cut short may have missed the very group that admits the user.
    return groups.outcome == UserGroups::Lookup::Outcome::Complete ? Verdict::NotAdmin : Verdict::Unknown;
}

bool isAdmin(qint64 uid)
{
    return check(uid) == Verdict::Admin;
}

} // namespace tolvane::HelperAuthorization
