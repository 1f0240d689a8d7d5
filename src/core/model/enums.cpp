/*
 * Maps the model's enum values to display text: Chinese labels and descriptions, English eyebrow
 * words for the views and a shortcut digit. The functions depend on their argument alone and share
 * no state, so they can be called in any order, and the enum's type picks the overload of label.
 * Enums with two values are told apart by one comparison, so whatever is not the tested value gets
 * the second text. The larger ones go through a switch that ends in an empty string when no case
 * matches.
 */
#include "model/enums.h"

namespace tolvane {

QString label(AppTheme theme)
{
    return theme == AppTheme::Dark ? QStringLiteral("暗色") : QStringLiteral("亮色");
}

AppTheme toggled(AppTheme theme)
{
    return theme == AppTheme::Dark ? AppTheme::Light : AppTheme::Dark;
}

QString label(ViewID view)
{
    switch (view) {
    case ViewID::Focus:
        return QStringLiteral("专注");
    case ViewID::Blocklist:
        return QStringLiteral("黑名单");
    case ViewID::Stats:
        return QStringLiteral("统计");
    case ViewID::Settings:
        return QStringLiteral("设置");
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer. With no
    // default case in the switch, a compiler's switch warning can point out a view that was added
    // without its text.
    return {};
}

QString desc(ViewID view)
{
    switch (view) {
    case ViewID::Focus:
        return QStringLiteral("一次只做一件事 · 把注意力留给真正重要的");
    case ViewID::Blocklist:
        return QStringLiteral("网页与应用黑名单管理");
    case ViewID::Stats:
        return QStringLiteral("拦截次数与专注时长趋势 · 示例数据");
    case ViewID::Settings:
        return QStringLiteral("严格模式 · 通知 · 拦截页文案");
    }
    return {};
}

QString eyebrow(ViewID view)
{
    switch (view) {
    case ViewID::Focus:
        return QStringLiteral("Focus");
    case ViewID::Blocklist:
        return QStringLiteral("Blocklist");
    case ViewID::Stats:
        return QStringLiteral("Telemetry");
    case ViewID::Settings:
        return QStringLiteral("Configuration");
    }
    return {};
}

QString shortcutDigit(ViewID view)
{
    // Derived from the enumerator's position: Focus is 0 and gives "1", Settings is 3 and gives
    // "4". Reordering ViewID changes these digits, and a tenth view would give two characters.
    return QString::number(int(view) + 1);
}

QString label(ProtectionLevel level)
{
    switch (level) {
    case ProtectionLevel::None:
        return QStringLiteral("关闭");
    case ProtectionLevel::Regret:
        return QStringLiteral("反悔");
    case ProtectionLevel::Strict:
        return QStringLiteral("严格");
    }
    return {};
}

QString label(FocusMode mode)
{
    switch (mode) {
    case FocusMode::Pomodoro:
        return QStringLiteral("番茄工作法");
    case FocusMode::Oneoff:
        return QStringLiteral("单次专注");
    case FocusMode::Schedule:
        return QStringLiteral("定时专注");
    }
    return {};
}

// A shorter text than label gives for the same mode, 番茄 instead of 番茄工作法; a new mode needs a case
// in both.
QString tabLabel(FocusMode mode)
{
    switch (mode) {
    case FocusMode::Pomodoro:
        return QStringLiteral("番茄");
    case FocusMode::Oneoff:
        return QStringLiteral("单次");
    case FocusMode::Schedule:
        return QStringLiteral("定时");
    }
    return {};
}

QString label(FocusState state)
{
    switch (state) {
    case FocusState::Idle:
        return QStringLiteral("空闲");
    case FocusState::Running:
        return QStringLiteral("专注中");
    case FocusState::Break:
        return QStringLiteral("休息中");
    }
    return {};
}

QString label(RuleType type)
{
    switch (type) {
    case RuleType::Domain:
        return QStringLiteral("域名");
    case RuleType::Wildcard:
        return QStringLiteral("通配");
    case RuleType::Keyword:
        return QStringLiteral("关键字");
    }
    return {};
}

QString label(BlocklistTab tab)
{
    return tab == BlocklistTab::Websites ? QStringLiteral("网页") : QStringLiteral("应用");
}

} // namespace tolvane
