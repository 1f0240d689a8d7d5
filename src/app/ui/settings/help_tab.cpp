/*
 * Builds a fixed page of usage notes: one table of headings and their items is turned, top to
 * bottom, into labels and rule rows in a single column. All the work happens in the constructor.
 */
#include "ui/settings/help_tab.h"

#include "ui/kit/text_label.h"
#include "ui/kit/typo.h"
#include "ui/settings/rule_item.h"

#include <QVBoxLayout>

namespace tolvane {

HelpTab::HelpTab(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("helpTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const std::vector<std::pair<QString, QStringList>> groups{
        {QStringLiteral("专注"),
         {QStringLiteral("三种模式：番茄（工作 + 休息循环）、单次（自定义时长）、定时（到点自动开始）。"),
          QStringLiteral("主题标签最多 20 个；休息 / 快捷时长选项最多 5 个、至少 1 个，点铅笔编辑。"),
          QStringLiteral("反悔保护：开始 60 秒内可随时终止；严格模式需密码或支付罚金解除。")}},
        {QStringLiteral("黑名单"),
         {QStringLiteral("添加自动识别：含 * 为通配、含域名结构为域名、其余为关键字。"),
          QStringLiteral("可为规则设「例外」放行子域名；专注进行中黑名单只可添加、不可删除。"),
          QStringLiteral("「一键添加」按类别批量加入，可展开挑选个别域名。")}},
        {QStringLiteral("快捷键"),
         {QStringLiteral("Ctrl+1 / 2 / 3 / 4 切换 专注 / 黑名单 / 统计 / 设置；Ctrl+, 打开设置；Esc 关闭拦截墙。")}},
    };
    bool first = true;
    for (const auto& [heading, items] : groups) {
        auto* title = new TextLabel(heading, Typo::listTitle(), PaletteColor(&Palette::fg), this);
        // The first heading gets 4 px above it and later ones 10, since the column itself adds no
        // spacing between groups.
        title->setContentsMargins(0, first ? 4 : 10, 0, 4);
        column->addWidget(title);
        // The flag is true for each item but a group's last: three items give true, true, false,
        // and a lone item gives false.
        for (qsizetype i = 0; i < items.size(); ++i)
            column->addWidget(new RuleItem(std::nullopt, items[i], i + 1 < items.size(), this));
        first = false;
    }
}

} // namespace tolvane
