#pragma once

#include "model/enums.h"

#include <optional>

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace tolvane {

// The running or idle focus session; the default value is the idle session.
struct FocusSession {
    FocusState state = FocusState::Idle;
    FocusPhase phase = FocusPhase::Focus;
    FocusMode mode = FocusMode::Pomodoro;
    qint64 totalSec = 1500;
    qint64 remainingSec = 1500;
    qint64 elapsedSec = 0;
    qint64 breakSec = 300;
    ProtectionLevel protection = ProtectionLevel::Regret;
    QString theme = QStringLiteral("学习");
    FocusSource source = FocusSource::Manual;
    std::optional<QString> scheduleId;
    bool forced = false;
    bool locked = false;
    bool tampered = false;
    qint64 pomodoroCount = 0;

    bool isActive() const { return state != FocusState::Idle; }
    // Forced or strict and not idle; `locked` is not consulted.
    bool isHardLocked() const;
    // Seconds left of the regret window while a regret session runs its focus phase, else 0.
    qint64 regretRemaining() const;
    // Fraction of the current phase that has passed; not clamped.
    double progress() const;

    static std::optional<FocusSession> fromJson(const QJsonValue& json);
    QJsonObject toJson() const;
    // The members of its JSON form, for a KeyedWriter or a KeyedTextWriter: a running session is saved
    // every second.
    template <class Writer>
    void writeMembers(Writer& writer) const
    {
        writer.set("state", state)
            .set("phase", phase)
            .set("mode", mode)
            .set("totalSec", totalSec)
            .set("remainingSec", remainingSec)
            .set("elapsedSec", elapsedSec)
            .set("breakSec", breakSec)
            .set("protection", protection)
            .set("theme", theme)
            .set("source", source)
            .set("scheduleId", scheduleId)
            .set("forced", forced)
            .set("locked", locked)
            .set("tampered", tampered)
            .set("pomodoroCount", pomodoroCount);
    }

    bool operator==(const FocusSession&) const = default;
};

} // namespace tolvane
