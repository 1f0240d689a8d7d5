#include "helperlink/helper_authorization.h"

#include <gtest/gtest.h>

namespace tolvane::test {
namespace {

using Verdict = HelperAuthorization::Verdict;

struct Caller {
    const char* name;
    qint64 uid;
    Verdict verdict;
};

// A user the databases do not know is refused, as one they know outside the administrator groups: only a
// lookup that could not be made leaves the verdict open. Administrators other than root need accounts of
// their own, which the daemon's tests give it in a namespace of its own.
TEST(HelperAuthorizationTest, RootIsAdmittedAndUsersWithoutAnAdministratorGroupAreNot)
{
    const std::vector<Caller> callers{
        {"root", 0, Verdict::Admin},
        {"an unknown peer", -1, Verdict::NotAdmin},
        {"a uid without an account", 4242, Verdict::NotAdmin},
        {"nobody", 65534, Verdict::NotAdmin},
    };
    for (const Caller& caller : callers)
        EXPECT_EQ(HelperAuthorization::check(caller.uid), caller.verdict) << caller.name;
}

} // namespace
} // namespace tolvane::test
