#include "helperlink/helper_authorization.h"

#include "platform/user_groups.h"

namespace tolvane::HelperAuthorization {

QStringList adminGroups()
{
    return {QStringLiteral("sudo"), QStringLiteral("wheel"), QStringLiteral("admin")};
}

bool isAdmin(qint64 uid)
{
    if (uid == 0)
        return true;
    if (uid < 0)
        return false;
    const std::optional<QStringList> groups = UserGroups::groupNames(uid);
    if (!groups)
        return false;
    for (const QString& name : adminGroups()) {
        if (groups->contains(name))
            return true;
    }
    return false;
}

} // namespace tolvane::HelperAuthorization
