#pragma once

#include "store/unlock_flow.h"

#include <optional>

#include <QString>

namespace tolvane {

// Which parts of the unlock-challenge block show for a flow at a moment, and their texts. With no
// flow nothing shows, not even the status line.
struct ChallengeLayout {
    bool visible = false;
    bool password = false;
    bool phrase = false; // the phrase box and the copy field below it
    int phraseTopPadding = 0;
    bool delay = false;
    bool waiting = false; // time is left: "还需等待" with the seconds, else "等待已结束"
    QString delaySeconds; // "13 秒"
    QString status;
    bool statusIsError = false;

    static ChallengeLayout of(const std::optional<UnlockFlow>& flow, double now);

    bool operator==(const ChallengeLayout&) const = default;
};

// The confirmation buttons of the unlock dialogs are live once no waiting time is left; the typed
// texts are checked by the store on the press.
bool unlockReady(const std::optional<UnlockFlow>& flow, double now);

} // namespace tolvane
