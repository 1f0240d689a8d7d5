#pragma once

#include "model/app_state.h"

namespace tolvane {

// What the trailing slot of the focus header shows.
enum class HeaderTrailing { Nothing, RegretBadge, StartButton };

// The stop controls of a running session. Absent during a break and while idle.
struct ControlRow {
    bool shown = false;
    bool stopEnabled = false;
    bool unlockButtons = false; // the password and penalty buttons, always enabled when shown

    bool operator==(const ControlRow&) const = default;
};

// The values the focus screen derives from the store's state; computed afresh at every refresh.
struct FocusDerived {
    FocusSession fs;
    FocusConfig cfg;
    bool running = false;
    bool breaking = false;
    bool idle = true;
    bool hardLocked = false;
    qint64 coolRemain = 0; // seconds left of the regret window of a running regret session
    qint64 penalty = 0;

    static FocusDerived of(const AppState& state);

    HeaderTrailing headerTrailing() const;
    ControlRow controlRow() const;
    // The configured length of the mode in seconds, saturating for hand-edited huge minutes.
    static qint64 startSeconds(const FocusConfig& config);
};

} // namespace tolvane
