/*
 * Derives lock, regret and progress figures from a session's stored fields and converts the
 * session to and from JSON. The figures are computed on each call and change nothing, so they are
 * only as current as the fields.
 */
#include "model/focus_session.h"

#include "base/keyed_reader.h"
#include "model/constants.h"

#include <algorithm>

namespace tolvane {

bool FocusSession::isHardLocked() const
{
    // The state test covers both reasons: a forced session that is idle is not locked, while one
    // on a break still is.
    return (forced || protection == ProtectionLevel::Strict) && state != FocusState::Idle;
}

qint64 FocusSession::regretRemaining() const
{
    if (protection != ProtectionLevel::Regret || state != FocusState::Running)
        return 0;
    // Wrapping arithmetic: a decoded elapsedSec near the 64-bit limit may give any result, but no UB.
    const qint64 left = qint64(quint64(Constants::regretWindowSec) - quint64(elapsedSec));
    // With a window of 60 and 75 seconds elapsed, the unsigned difference wraps and reads back as
    // -15, which becomes 0.
    return std::max<qint64>(0, left);
}

double FocusSession::progress() const
{
    // A break is measured by what remains, a focus phase by what has elapsed: 75 left of 300 gives
    // 0.75, and 375 of 1500 gives 0.25. Converting to double before subtracting avoids integer
    // overflow, and the tests for a positive length avoid dividing by zero.
    if (phase == FocusPhase::Break)
        return breakSec > 0 ? (double(breakSec) - double(remainingSec)) / double(breakSec) : 0.0;
    return totalSec > 0 ? double(elapsedSec) / double(totalSec) : 0.0;
}

std::optional<FocusSession> FocusSession::fromJson(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    const KeyedReader reader(json.toObject());
    const FocusSession d;
    FocusSession s;
    s.state = reader.value("state", d.state);
    s.phase = reader.value("phase", d.phase);
    s.mode = reader.value("mode", d.mode);
    s.totalSec = reader.value("totalSec", d.totalSec);
    s.remainingSec = reader.value("remainingSec", d.remainingSec);
    s.elapsedSec = reader.value("elapsedSec", d.elapsedSec);
    s.breakSec = reader.value("breakSec", d.breakSec);
    s.protection = reader.value("protection", d.protection);
    s.theme = reader.value("theme", d.theme);
    s.source = reader.value("source", d.source);
    s.scheduleId = reader.value("scheduleId", d.scheduleId);
    s.forced = reader.value("forced", d.forced);
    s.locked = reader.value("locked", d.locked);
    s.tampered = reader.value("tampered", d.tampered);
    s.pomodoroCount = reader.value("pomodoroCount", d.pomodoroCount);
    return s;
}

QJsonObject FocusSession::toJson() const
{
    KeyedWriter writer;
    // The keys live in this shared template; fromJson must read the same ones.
    writeMembers(writer);
    return writer.object();
}

} // namespace tolvane
