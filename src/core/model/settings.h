#pragma once

#include "model/enums.h"
#include "model/locale.h"
#include "model/notify_policy.h"
#include "model/tamper_policy.h"
#include "model/unlock_policy.h"

#include <optional>

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace tolvane {

namespace SettingsDefaults {
QString wallMessage();
QString wallSubtitle();
} // namespace SettingsDefaults

struct Settings {
    bool launchAtLogin = false;
    bool sound = true;
    bool notifications = true;
    ProtectionLevel protectionDefault = ProtectionLevel::Regret;
    QString wallMessage = SettingsDefaults::wallMessage();
    QString wallSubtitle = SettingsDefaults::wallSubtitle();
    bool forcedFocus = false;
    // Read only to migrate a clear password of an older state file; always written empty.
    QString unlockPassword;
    qint64 penalty = 10;
    bool lockBlacklist = false;
    Locale locale = systemDefaultLocale();
    NotifyPolicy notifyPolicy;
    UnlockPolicy unlockPolicy;
    TamperPolicy tamperPolicy;

    // The stored policy, normalised, with the master switch taken from `notifications`.
    NotifyPolicy effectiveNotifyPolicy() const;
    // Strict mode whose unlock asks for the password: without a password a forced session could never
    // be unlocked, so while this holds the password must exist.
    bool strictModeNeedsPassword() const;

    static std::optional<Settings> fromJson(const QJsonValue& json);
    QJsonObject toJson() const;

    bool operator==(const Settings&) const = default;
};

} // namespace tolvane
