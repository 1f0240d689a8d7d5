#pragma once

#include "protection/unlock_challenge.h"

#include <optional>

#include <QString>

namespace tolvane {

// The early-unlock attempt in progress, shared by every screen that shows it.
struct UnlockFlow {
    UnlockChallenge challenge;
    std::optional<QString> error;
    std::optional<double> shownRemaining; // whole seconds of waiting time, as last published

    // The last refusal when there is one, else the challenge's own status line.
    QString status(double now) const { return error ? *error : challenge.describe(now); }

    bool operator==(const UnlockFlow&) const = default;
};

} // namespace tolvane
