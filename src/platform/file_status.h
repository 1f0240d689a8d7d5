#pragma once

#include <optional>

#include <QString>

namespace tolvane::FileStatus {

struct Ownership {
    qint64 ownerUid = -1;
    // The permission bits including set-id and sticky bits.
    unsigned mode = 0;

    bool operator==(const Ownership&) const = default;
};

// The item itself, a final symbolic link not followed; no value when it cannot be examined.
std::optional<Ownership> ownership(const QString& path);

} // namespace tolvane::FileStatus
