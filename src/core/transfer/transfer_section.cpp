/*
 * Supplies the display name and the explanatory line of an export section, and two shared section
 * lists. The full list is drawn from the EnumCases table, so a section entered there joins it,
 * while the configuration list is written out by hand.
 */
#include "transfer/transfer_section.h"

namespace tolvane {

// Also quoted within the UnreadablePart message of TransferError.
QString label(TransferSection section)
{
    switch (section) {
    case TransferSection::Settings:
        return QStringLiteral("偏好设置");
    case TransferSection::FocusConfig:
        return QStringLiteral("专注配置");
    case TransferSection::Blocklist:
        return QStringLiteral("黑名单");
    case TransferSection::Schedules:
        return QStringLiteral("定时规则");
    case TransferSection::Stats:
        return QStringLiteral("统计数据");
    }
    return {};
}

QString detail(TransferSection section)
{
    switch (section) {
    case TransferSection::Settings:
        return QStringLiteral("外观、通知、严格模式与拦截页文案");
    case TransferSection::FocusConfig:
        return QStringLiteral("番茄 / 单次时长与主题标签");
    case TransferSection::Blocklist:
        return QStringLiteral("网页与应用规则、分组、例外");
    case TransferSection::Schedules:
        return QStringLiteral("定时专注规则");
    case TransferSection::Stats:
        return QStringLiteral("拦截与专注记录，导入时合并而非覆盖");
    }
    return {};
}

const std::vector<TransferSection>& TransferSections::all()
{
    // Built once, at the first call, and then handed out by reference. Transfer::make takes its
    // canonical order from this list.
    static const std::vector<TransferSection> sections = [] {
        const auto cases = allCases<TransferSection>();
        return std::vector<TransferSection>(cases.begin(), cases.end());
    }();
    return sections;
}

const std::vector<TransferSection>& TransferSections::configuration()
{
    // A new configuration section has to be added here too, in canonical order.
    static const std::vector<TransferSection> sections{TransferSection::Settings, TransferSection::FocusConfig,
                                                       TransferSection::Blocklist, TransferSection::Schedules};
    return sections;
}

} // namespace tolvane
