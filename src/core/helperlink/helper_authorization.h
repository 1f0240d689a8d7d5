#pragma once

#include <QStringList>

// The daemon's peer check: only root and administrators may rewrite the hosts file.
namespace tolvane::HelperAuthorization {

enum class Verdict {
    Admin,
    NotAdmin,
    // The account databases could not be read whole: nothing is known of the user, who is neither
    // admitted nor refused.
    Unknown,
};

// The groups whose members count as administrators.
QStringList adminGroups();
// Root, or a member of one of the administrator groups. A user without an account is no administrator.
Verdict check(qint64 uid);
bool isAdmin(qint64 uid);

} // namespace tolvane::HelperAuthorization
