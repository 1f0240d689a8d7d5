#include "ui/blocklist/add_rule_form.h"

#include "base/text.h"
#include "enforcement/blocked_hosts.h"
#include "model/constants.h"
#include "model/rule_detection.h"

namespace tolvane {

QString AddRuleForm::storedPattern() const
{
    return RuleDetection::reduceToHost(pattern);
}

bool AddRuleForm::valid() const
{
    if (tab == BlocklistTab::Apps)
        return !trimWhitespace(appName).isEmpty() && !trimWhitespace(processName).isEmpty();
    return !storedPattern().isEmpty();
}

std::optional<QString> AddRuleForm::refusal() const
{
    if (tab != BlocklistTab::Websites || !valid() || RuleDetection::hasAsciiForm(storedPattern()))
        return std::nullopt;
    return QStringLiteral("无法添加：该域名没有对应的 ASCII 形式，浏览器与 hosts 文件都无法拦截它，请检查拼写。");
}

QString AddRuleForm::preview() const
{
    if (refusal())
        return QStringLiteral("无法转换为 ASCII 域名，不能拦截");
    if (tab == BlocklistTab::Websites) {
        const QString stored = storedPattern();
        // A domain the hosts file cannot hold (a "_" in it, say) is blocked in the browser alone.
        if (RuleDetection::detect(stored) == RuleType::Domain && !stored.isEmpty() &&
            BlockedHosts::forPatterns({stored}).isEmpty())
            return RuleDetection::preview(stored) + QStringLiteral("（hosts 文件无法写入该域名，仅由浏览器扩展拦截）");
        return RuleDetection::preview(stored);
    }
    const QString process = trimWhitespace(processName);
    return process.isEmpty() ? QStringLiteral("输入进程名后显示匹配预览") : QStringLiteral("进程名匹配：") + process;
}

QStringList AddRuleForm::suggestions() const
{
    const QString q = trimWhitespace(processName).toLower();
    QStringList list;
    if (q.isEmpty())
        return list;
    for (const QString& entry : Constants::suggestedProcesses()) {
        const QString lowered = entry.toLower();
        if (lowered.contains(q) && lowered != q)
            list.append(entry);
        if (list.size() == maxSuggestions)
            break;
    }
    return list;
}

std::optional<BlocklistItem> AddRuleForm::item(bool withExceptions) const
{
    if (!valid() || refusal())
        return std::nullopt;
    if (tab == BlocklistTab::Apps)
        return BlocklistItem::app(AppRule::create(trimWhitespace(appName), trimWhitespace(processName)));
    const QString stored = storedPattern();
    return BlocklistItem::website(
        WebsiteRule::create(stored, RuleDetection::detect(stored), std::nullopt, true, 0,
                            withExceptions ? RuleDetection::parseExceptions(exceptions) : QStringList()));
}

} // namespace tolvane
