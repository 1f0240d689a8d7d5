#pragma once

#include <QString>

namespace tolvane::UserAccount {

// The login name of the user the process runs as (from the account database, else $USER).
QString loginName();

} // namespace tolvane::UserAccount
