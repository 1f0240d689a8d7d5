/*
 * Defines the set of icons and the table that pairs each with its stored text. The enum value
 * serves as an array index for the icon geometry, while the text is what the two conversion
 * functions declared here exchange. Enum, table and drawings have to be extended together.
 */
#pragma once

#include "base/enum_cases.h"

#include <optional>

#include <QString>

namespace tolvane {

// The 26 icons of the vector icon set; the raw value of each is its case name.
enum class IconID {
    // Values count up from 0 in declaration order. Give no case an explicit value that leaves a
    // gap, since the geometry table has exactly as many slots as the case table has entries.
    Radar,
    Blocklist,
    Focus,
    Stats,
    Settings,
    Plus,
    Stack,
    Search,
    Close,
    Play,
    Stop,
    Trash,
    Command,
    Sun,
    Moon,
    Calendar,
    Clock,
    Check,
    ChevronRight,
    ChevronLeft,
    Target,
    Edit,
    Lock,
    Unlock,
    Wallet,
    Alert,
};

template <>
struct EnumCases<IconID> {
    // The size is written out, so a new icon needs both an entry and a higher number. A 27th case
    // left out here would have value 26, fail the geometry's test 26 < 26 and come back with no
    // layers. The texts start in lower case, unlike the enumerators, and changing one changes
    // which names are recognised.
    static constexpr EnumTable<IconID, 26> values{{{IconID::Radar, "radar"},
                                                   {IconID::Blocklist, "blocklist"},
                                                   {IconID::Focus, "focus"},
                                                   {IconID::Stats, "stats"},
                                                   {IconID::Settings, "settings"},
                                                   {IconID::Plus, "plus"},
                                                   {IconID::Stack, "stack"},
                                                   {IconID::Search, "search"},
                                                   {IconID::Close, "close"},
                                                   {IconID::Play, "play"},
                                                   {IconID::Stop, "stop"},
                                                   {IconID::Trash, "trash"},
                                                   {IconID::Command, "command"},
                                                   {IconID::Sun, "sun"},
                                                   {IconID::Moon, "moon"},
                                                   {IconID::Calendar, "calendar"},
                                                   {IconID::Clock, "clock"},
                                                   {IconID::Check, "check"},
                                                   {IconID::ChevronRight, "chevronRight"},
                                                   {IconID::ChevronLeft, "chevronLeft"},
                                                   {IconID::Target, "target"},
                                                   {IconID::Edit, "edit"},
                                                   {IconID::Lock, "lock"},
                                                   {IconID::Unlock, "unlock"},
                                                   {IconID::Wallet, "wallet"},
                                                   {IconID::Alert, "alert"}}};
};

// The case name, e.g. "chevronLeft".
QString rawValue(IconID icon);
// Exactly the 26 case names, case-sensitive; anything else is no icon.
std::optional<IconID> iconFromRawValue(QStringView raw);

} // namespace tolvane
