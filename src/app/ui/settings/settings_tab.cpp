/*
 * Gives each settings tab its title. The switch has no default, so a compiler that checks enum
 * switches can point out a tab added without one.
 */
#include "ui/settings/settings_tab.h"

namespace tolvane {

QString label(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::General:
        return QStringLiteral("通用");
    case SettingsTab::Rules:
        return QStringLiteral("黑名单规则");
    case SettingsTab::Shortcuts:
        return QStringLiteral("快捷键");
    case SettingsTab::Help:
        return QStringLiteral("使用说明");
    case SettingsTab::About:
        return QStringLiteral("关于");
    }
    return {};
}

} // namespace tolvane
