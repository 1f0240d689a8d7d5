#pragma once

#include "base/enum_cases.h"

#include <map>
#include <optional>

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace tolvane {

enum class NotifyEvent { SessionStart, SessionEnd, Blocked, Tamper, UnlockFailed };

template <>
struct EnumCases<NotifyEvent> {
    static constexpr EnumTable<NotifyEvent, 5> values{{{NotifyEvent::SessionStart, "sessionStart"},
                                                       {NotifyEvent::SessionEnd, "sessionEnd"},
                                                       {NotifyEvent::Blocked, "blocked"},
                                                       {NotifyEvent::Tamper, "tamper"},
                                                       {NotifyEvent::UnlockFailed, "unlockFailed"}}};
};

QString label(NotifyEvent event);

namespace NotifyConstants {
inline constexpr double defaultBlockedInterval = 60;
inline constexpr double minBlockedInterval = 1;
inline constexpr double maxBlockedInterval = 3600;
} // namespace NotifyConstants

struct NotifyPolicy {
    bool enabled = true;
    double blockedInterval = NotifyConstants::defaultBlockedInterval; // seconds between two blocked notices
    std::map<NotifyEvent, bool> events;                               // an event without an entry is on

    // The event's own switch; `enabled` is not consulted.
    bool isOn(NotifyEvent event) const;
    // Interval clamped into its bounds and one entry per event.
    NotifyPolicy normalized() const;

    static std::optional<NotifyPolicy> fromJson(const QJsonValue& json);
    QJsonObject toJson() const;

    bool operator==(const NotifyPolicy&) const = default;
};

} // namespace tolvane
