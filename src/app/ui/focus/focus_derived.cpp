/*
 * Turns a copy of the store's state into flags and seconds, from which the header slot and the
 * stop controls are then chosen. of() fills them; headerTrailing() and controlRow() only read
 * them.
 */
#include "ui/focus/focus_derived.h"

#include "base/saturating.h"
#include "model/constants.h"

#include <algorithm>

namespace tolvane {

FocusDerived FocusDerived::of(const AppState& state)
{
    FocusDerived d;
    d.fs = state.focusSession;
    d.cfg = state.focusConfig;
    d.running = d.fs.state == FocusState::Running;
    d.breaking = d.fs.state == FocusState::Break;
    d.idle = d.fs.state == FocusState::Idle;
    d.hardLocked = (d.fs.forced || d.fs.protection == ProtectionLevel::Strict) && !d.idle;
    if (d.fs.protection == ProtectionLevel::Regret && d.running)
        d.coolRemain = std::max<qint64>(0, Saturating::sub(Constants::regretWindowSec, d.fs.elapsedSec));
    d.penalty = state.settings.penalty;
    return d;
}

HeaderTrailing FocusDerived::headerTrailing() const
{
    if (running && coolRemain > 0)
        return HeaderTrailing::RegretBadge;
    if (idle && cfg.mode != FocusMode::Schedule)
        return HeaderTrailing::StartButton;
    return HeaderTrailing::Nothing;
}

ControlRow FocusDerived::controlRow() const
{
    if (!running)
        return {};
    // coolRemain is above 0 only in a running regret session, so a forced session under any other
    // protection has its stop disabled from the start.
    if (fs.forced)
        return {true, coolRemain > 0, true};
    return {true, fs.protection != ProtectionLevel::Strict, false};
}

qint64 FocusDerived::startSeconds(const FocusConfig& config)
{
    // Schedule mode takes the one-off minutes too; 25 minutes give 1500 seconds.
    const qint64 minutes = config.mode == FocusMode::Pomodoro ? config.pomodoroMinutes : config.oneoffMinutes;
    return Saturating::mul(minutes, 60);
}

} // namespace tolvane
