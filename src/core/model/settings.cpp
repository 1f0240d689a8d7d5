/*
 * Loads and saves the application settings as one JSON object and derives two answers from them:
 * the notification policy in force and whether a password must exist. Loading takes a default for
 * each missing key and normalises the notification and unlock policies, so later code starts from
 * normalised values.
 */
#include "model/settings.h"

#include "base/keyed_reader.h"

#include <algorithm>

namespace tolvane {

QString SettingsDefaults::wallMessage()
{
    return QStringLiteral("访问已被拦截");
}

QString SettingsDefaults::wallSubtitle()
{
    return QStringLiteral("你把它放进黑名单，是为了先完成手头重要的事。");
}

NotifyPolicy Settings::effectiveNotifyPolicy() const
{
    NotifyPolicy policy = notifyPolicy.normalized();
    // Overrides the policy's own switch in both directions: with notifications true, a stored
    // policy whose enabled is false still comes out enabled.
    policy.enabled = notifications;
    return policy;
}

bool Settings::strictModeNeedsPassword() const
{
    const auto& mechanisms = unlockPolicy.mechanisms;
    // Both conditions have to hold: a Password mechanism without forcedFocus gives false, and so
    // does forcedFocus with other mechanisms only.
    return forcedFocus &&
           std::find(mechanisms.begin(), mechanisms.end(), UnlockMechanism::Password) != mechanisms.end();
}

std::optional<Settings> Settings::fromJson(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    const KeyedReader reader(json.toObject());
    // A default-built object supplies the fallbacks, so the member initialisers in the header
    // remain their only source. Its locale comes from the system's languages at the time of
    // loading.
    const Settings defaults;
    Settings s;
    s.launchAtLogin = reader.value("launchAtLogin", defaults.launchAtLogin);
    s.sound = reader.value("sound", defaults.sound);
    s.notifications = reader.value("notifications", defaults.notifications);
    s.protectionDefault = reader.value("protectionDefault", defaults.protectionDefault);
    s.wallMessage = reader.value("wallMessage", defaults.wallMessage);
    s.wallSubtitle = reader.value("wallSubtitle", defaults.wallSubtitle);
    s.forcedFocus = reader.value("forcedFocus", defaults.forcedFocus);
    s.unlockPassword = reader.value("unlockPassword", defaults.unlockPassword);
    s.penalty = reader.value("penalty", defaults.penalty);
    s.lockBlacklist = reader.value("lockBlacklist", defaults.lockBlacklist);
    s.locale = reader.value("locale", defaults.locale);
    // A stored blockedInterval of 0 is held as 1 from here on, and events without an entry get
    // one. The tamper policy below is taken without this step.
    s.notifyPolicy = reader.value("notifyPolicy", defaults.notifyPolicy).normalized();
    s.unlockPolicy = reader.value("unlockPolicy", defaults.unlockPolicy).normalized();
    s.tamperPolicy = reader.value("tamperPolicy", defaults.tamperPolicy);
    return s;
}

QJsonObject Settings::toJson() const
{
    // The keys have to match those in fromJson(): one renamed on a single side would make its
    // setting fall back to the default at the next load.
    return KeyedWriter()
        .set("launchAtLogin", launchAtLogin)
        .set("sound", sound)
        .set("notifications", notifications)
        .set("protectionDefault", protectionDefault)
        .set("wallMessage", wallMessage)
        .set("wallSubtitle", wallSubtitle)
        .set("forcedFocus", forcedFocus)
        .set("unlockPassword", QString())
        .set("penalty", penalty)
        .set("lockBlacklist", lockBlacklist)
        .set("locale", locale)
        .set("notifyPolicy", notifyPolicy)
        .set("unlockPolicy", unlockPolicy)
        .set("tamperPolicy", tamperPolicy)
        .object();
}

} // namespace tolvane
