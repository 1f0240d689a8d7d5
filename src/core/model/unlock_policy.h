#pragma once

#include "base/enum_cases.h"

#include <optional>
#include <vector>

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace tolvane {

enum class UnlockMechanism { Password, Text, Delay };

template <>
struct EnumCases<UnlockMechanism> {
    static constexpr EnumTable<UnlockMechanism, 3> values{
        {{UnlockMechanism::Password, "password"}, {UnlockMechanism::Text, "text"}, {UnlockMechanism::Delay, "delay"}}};
};

QString label(UnlockMechanism mechanism);
QString detail(UnlockMechanism mechanism);

namespace UnlockConstants {
inline constexpr qint64 minDelaySeconds = 5;
inline constexpr qint64 maxDelaySeconds = 600;
inline constexpr qint64 minTextWords = 3;
inline constexpr qint64 maxTextWords = 30;
inline constexpr qint64 failuresBeforeCooldown = 3;
inline constexpr double cooldownSeconds = 30;
inline constexpr double failureWindow = 300;
inline constexpr qint64 maxTrackedAttempts = 50;
// The 88 words the unlock phrase is drawn from ("取舍" stands twice, as entries 76 and 77).
const QStringList& words();
} // namespace UnlockConstants

struct UnlockPolicy {
    std::vector<UnlockMechanism> mechanisms{UnlockMechanism::Password};
    qint64 delaySeconds = 30;
    qint64 textWords = 6;

    // Mechanisms in canonical order without repeats (password alone when none), numbers clamped.
    UnlockPolicy normalized() const;

    static std::optional<UnlockPolicy> fromJson(const QJsonValue& json);
    QJsonObject toJson() const;

    bool operator==(const UnlockPolicy&) const = default;
};

} // namespace tolvane
