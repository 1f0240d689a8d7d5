/*
 * Names the process's effective user through a reentrant account lookup, with the environment as
 * fallback.
 */
#include "platform/user_account.h"

#include <pwd.h>
#include <unistd.h>

namespace tolvane::UserAccount {

QString loginName()
{
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    // A missing record also returns 0, leaving found null; pw_name points into buffer, so it is
    // converted before returning.
    if (getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return qEnvironmentVariable("USER");
}

} // namespace tolvane::UserAccount
