#pragma once

#include <QString>

namespace tolvane::UserAccount {

// The login name of the user the process runs as (focus schedules may belong to one user).
QString currentLoginName();

} // namespace tolvane::UserAccount
