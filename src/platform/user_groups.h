#pragma once

#include <QStringList>

namespace tolvane::UserGroups {

// What the account databases said of a user's groups. A lookup that could not be made whole (no descriptor
// left, no memory, a directory service that did not answer) is told apart from a user who has no account or
// belongs to no such group: it may have missed groups, never added one. As far as the system tells: when a
// source after the files (systemd's) answers, a user file that could not be opened reads as no account, so
// a caller out of descriptors must free some first.
struct Lookup {
    enum class Outcome { Complete, Incomplete, NoAccount };

    Outcome outcome = Outcome::Incomplete;
    // The names of the groups found (the primary group and the supplementary ones).
    QStringList names;

    bool operator==(const Lookup&) const = default;
};

Lookup groupNames(qint64 uid);

} // namespace tolvane::UserGroups
