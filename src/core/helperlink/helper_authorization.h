#pragma once

#include <QStringList>

// The daemon's peer check: only root and administrators may rewrite the hosts file.
namespace tolvane::HelperAuthorization {

// The groups whose members count as administrators.
QStringList adminGroups();
// Root, or a member of one of the administrator groups. Any failed lookup refuses.
bool isAdmin(qint64 uid);

} // namespace tolvane::HelperAuthorization
