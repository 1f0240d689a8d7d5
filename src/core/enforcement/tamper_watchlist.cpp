/*
 * Builds the list of watched program names from a tamper policy and tests a process against such
 * names. watchlist joins the groups that the policy switches on, and tool walks a list of names,
 * asking isTool about each in turn. Nothing is kept between calls.
 */
#include "enforcement/tamper_watchlist.h"

#include "base/text.h"

namespace tolvane::TamperWatchlist {

QStringList taskManagers()
{
    return {QStringLiteral("Activity Monitor"),
            QStringLiteral("活动监视器"),
            QStringLiteral("htop"),
            QStringLiteral("top"),
            QStringLiteral("btop"),
            QStringLiteral("Terminal"),
            QStringLiteral("iTerm2"),
            QStringLiteral("Warp"),
            QStringLiteral("gnome-system-monitor"),
            QStringLiteral("plasma-systemmonitor"),
            QStringLiteral("ksysguard"),
            QStringLiteral("gnome-terminal-server"),
            QStringLiteral("konsole"),
            QStringLiteral("xterm")};
}

QStringList timeSettings()
{
    return {QStringLiteral("System Settings"),      QStringLiteral("系统设置"),    QStringLiteral("System Preferences"),
            QStringLiteral("系统偏好设置"),         QStringLiteral("Date & Time"), QStringLiteral("日期与时间"),
            QStringLiteral("gnome-control-center"), QStringLiteral("timedatectl")};
}

QStringList installers()
{
    return {QStringLiteral("Installer"),       QStringLiteral("安装器"),   QStringLiteral("softwareupdate"),
            QStringLiteral("App Store"),       QStringLiteral("Homebrew"), QStringLiteral("gnome-software"),
            QStringLiteral("plasma-discover"), QStringLiteral("synaptic")};
}

QStringList watchlist(const TamperPolicy& policy)
{
    QStringList names;
    // With no group switched on the list stays empty, and tool then finds nothing.
    if (policy.blockTaskManager)
        names += taskManagers();
    if (policy.blockTimeChange)
        names += timeSettings();
    if (policy.blockInstallers)
        names += installers();
    return names;
}

bool isTool(const ProcessEntry& entry, const QString& name)
{
    const QString wanted = trimSpacesAndTabs(name).toLower();
    // A blank name would equal any field the entry leaves empty, and so match unrelated processes.
    if (wanted.isEmpty())
        return false;
    // Only the wanted name is trimmed, and fields are compared whole: " HTOP " becomes "htop",
    // which equals the file "htop" but not "htop2".
    for (const QString& each : {entry.executable(), entry.file, entry.script, entry.scriptFile, entry.taskName}) {
        if (wanted == each.toLower())
            return true;
    }
    return false;
}

std::optional<QString> tool(const ProcessEntry& entry, const QStringList& names)
{
    for (const QString& name : names) {
        // The answer keeps the list's own spelling, not the trimmed lower-case form that was
        // compared.
        if (isTool(entry, name))
            return name;
    }
    return std::nullopt;
}

} // namespace tolvane::TamperWatchlist
