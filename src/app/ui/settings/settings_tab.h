#pragma once

#include "base/enum_cases.h"

#include <QString>

namespace tolvane {

// The five tabs of the settings screen, in the order of the tab control.
enum class SettingsTab { General, Rules, Shortcuts, Help, About };

template <>
struct EnumCases<SettingsTab> {
    static constexpr EnumTable<SettingsTab, 5> values{{{SettingsTab::General, "general"},
                                                       {SettingsTab::Rules, "rules"},
                                                       {SettingsTab::Shortcuts, "shortcuts"},
                                                       {SettingsTab::Help, "help"},
                                                       {SettingsTab::About, "about"}}};
};

QString label(SettingsTab tab);

} // namespace tolvane
