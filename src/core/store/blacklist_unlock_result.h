#pragma once

namespace tolvane {

// How the store answered a request to lift the blocklist's password lock. Only a wrong password was
// actually judged; the other refusals checked nothing.
enum class BlacklistUnlockResult {
    Unlocked,
    WrongPassword,
    Unavailable, // the credentials could not be read
    CoolingDown, // refused unchecked while the attempt tracker cools down
};

} // namespace tolvane
