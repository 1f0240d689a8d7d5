#include "ui/blocklist/add_rule_form.h"

#include "base/text.h"
#include "enforcement/blocked_hosts.h"
#include "model/constants.h"
#include "model/rule_detection.h"

namespace tolvane {
namespace {

// A name in another script without an ASCII form would block nothing.
bool refused(const ClassifiedPattern& pattern)
{
    return !pattern.stored.isEmpty() && !pattern.ascii;
}

QString refusalText()
{
    return QStringLiteral("无法添加：该域名没有对应的 ASCII 形式，浏览器与 hosts 文件都无法拦截它，请检查拼写。");
}

} // namespace

QString AddRuleForm::storedPattern() const
{
    return RuleDetection::classify(pattern).stored;
}

bool AddRuleForm::valid() const
{
    if (tab == BlocklistTab::Apps)
        return !trimWhitespace(appName).isEmpty() && !trimWhitespace(processName).isEmpty();
    return !storedPattern().isEmpty();
}

std::optional<QString> AddRuleForm::refusal() const
{
    if (tab != BlocklistTab::Websites || !refused(RuleDetection::classify(pattern)))
        return std::nullopt;
    return refusalText();
}

QString AddRuleForm::preview() const
{
    if (tab == BlocklistTab::Websites) {
        const ClassifiedPattern classified = RuleDetection::classify(pattern);
        if (refused(classified))
            return QStringLiteral("无法转换为 ASCII 域名，不能拦截");
        // A domain the hosts file cannot hold (a "_" in it, say) is blocked in the browser alone.
        if (classified.type == RuleType::Domain && !classified.stored.isEmpty() &&
            BlockedHosts::forPatterns({classified.stored}).isEmpty())
            return RuleDetection::preview(classified) +
                   QStringLiteral("（hosts 文件无法写入该域名，仅由浏览器扩展拦截）");
        return RuleDetection::preview(classified);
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
    if (tab == BlocklistTab::Apps) {
        if (!valid())
            return std::nullopt;
        return BlocklistItem::app(AppRule::create(trimWhitespace(appName), trimWhitespace(processName)));
    }
    const ClassifiedPattern classified = RuleDetection::classify(pattern);
    if (classified.stored.isEmpty() || refused(classified))
        return std::nullopt;
    return BlocklistItem::website(
        WebsiteRule::create(classified.stored, classified.type, std::nullopt, true, 0,
                            withExceptions ? RuleDetection::parseExceptions(exceptions) : QStringList()));
}

} // namespace tolvane
