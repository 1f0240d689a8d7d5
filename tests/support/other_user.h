#pragma once

#include <optional>

#include <sys/types.h>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace tolvane::test {

// The user the tests run programs as to meet what an ordinary user meets.
constexpr uid_t nobodyUid = 65534;

// Why this process cannot start a program as another user; none as root with setpriv installed.
std::optional<QString> whyNoOtherUser();

// The command prefix that runs a program as `uid`, in the group of the same number and no other.
QStringList asUser(uid_t uid = nobodyUid);

// Copies of what another user must run or read, in a folder of their own below /tmp that every user may
// enter and only this one change, removed with the object. The build may lie below a folder closed to other
// users (root's home, a mktemp -d), where they cannot reach the originals.
class ReachableCopies {
public:
    ReachableCopies();

    // Copies `file` under its own name or `name`, readable by all and executable as it was, and returns
    // the copy's path; empty when it could not be copied. Executables added together lie side by side,
    // where each finds the others as it would beside itself in the build.
    QString add(const QString& file, const QString& name = {});
    // The path of `name` in the folder, for what the test makes there itself (a socket another user
    // connects to).
    QString place(const QString& name) const;

private:
    QTemporaryDir m_dir{QStringLiteral("/tmp/tolvane-copies-XXXXXX")};
};

} // namespace tolvane::test
