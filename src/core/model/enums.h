/*
 * Defines the closed sets of choices the model is built from and, for each enum, a table pairing
 * its values with lower-case words. The tables are specialisations of EnumCases, so generic code
 * can find the words from the enum's type alone. They are compile-time constants and separate from
 * the display texts, which come from the label functions declared at the end. Changing a label
 * therefore leaves the words alone.
 */
#pragma once

#include "base/enum_cases.h"

#include <QString>

namespace tolvane {

enum class AppTheme { Dark, Light };
// The order matters: shortcutDigit numbers the views by position, so a view inserted in the middle
// shifts the digits after it.
enum class ViewID { Focus, Blocklist, Stats, Settings };
enum class ProtectionLevel { None, Regret, Strict };
enum class FocusMode { Pomodoro, Oneoff, Schedule };
// Idle is the value a session's isActive and isHardLocked test against; a state added here counts
// as active in both.
enum class FocusState { Idle, Running, Break };
enum class FocusPhase { Focus, Break };
enum class FocusSource { Manual, Schedule };
enum class RuleType { Domain, Wildcard, Keyword };
enum class BlocklistTab { Websites, Apps };
enum class BlockKind { Website, App };

// The row count is part of the table's type, so a new enumerator needs its own row and a raised
// count.
template <>
struct EnumCases<AppTheme> {
    static constexpr EnumTable<AppTheme, 2> values{{{AppTheme::Dark, "dark"}, {AppTheme::Light, "light"}}};
};
template <>
struct EnumCases<ViewID> {
    static constexpr EnumTable<ViewID, 4> values{{{ViewID::Focus, "focus"},
                                                  {ViewID::Blocklist, "blocklist"},
                                                  {ViewID::Stats, "stats"},
                                                  {ViewID::Settings, "settings"}}};
};
template <>
struct EnumCases<ProtectionLevel> {
    static constexpr EnumTable<ProtectionLevel, 3> values{
        {{ProtectionLevel::None, "none"}, {ProtectionLevel::Regret, "regret"}, {ProtectionLevel::Strict, "strict"}}};
};
template <>
struct EnumCases<FocusMode> {
    static constexpr EnumTable<FocusMode, 3> values{
        {{FocusMode::Pomodoro, "pomodoro"}, {FocusMode::Oneoff, "oneoff"}, {FocusMode::Schedule, "schedule"}}};
};
template <>
struct EnumCases<FocusState> {
    static constexpr EnumTable<FocusState, 3> values{
        {{FocusState::Idle, "idle"}, {FocusState::Running, "running"}, {FocusState::Break, "break"}}};
};
// "focus" and "break" are also words of other tables here ("break" for FocusState, "focus" for
// ViewID), so a word has a meaning only together with the enum it is read as.
template <>
struct EnumCases<FocusPhase> {
    static constexpr EnumTable<FocusPhase, 2> values{{{FocusPhase::Focus, "focus"}, {FocusPhase::Break, "break"}}};
};
template <>
struct EnumCases<FocusSource> {
    static constexpr EnumTable<FocusSource, 2> values{
        {{FocusSource::Manual, "manual"}, {FocusSource::Schedule, "schedule"}}};
};
template <>
struct EnumCases<RuleType> {
    static constexpr EnumTable<RuleType, 3> values{
        {{RuleType::Domain, "domain"}, {RuleType::Wildcard, "wildcard"}, {RuleType::Keyword, "keyword"}}};
};
template <>
struct EnumCases<BlocklistTab> {
    static constexpr EnumTable<BlocklistTab, 2> values{
        {{BlocklistTab::Websites, "websites"}, {BlocklistTab::Apps, "apps"}}};
};
template <>
struct EnumCases<BlockKind> {
    static constexpr EnumTable<BlockKind, 2> values{{{BlockKind::Website, "website"}, {BlockKind::App, "app"}}};
};

QString label(AppTheme theme);
AppTheme toggled(AppTheme theme);

QString label(ViewID view);
QString desc(ViewID view);
QString eyebrow(ViewID view);
QString shortcutDigit(ViewID view);

QString label(ProtectionLevel level);
QString label(FocusMode mode);
QString tabLabel(FocusMode mode);
QString label(FocusState state);
QString label(RuleType type);
QString label(BlocklistTab tab);

} // namespace tolvane
