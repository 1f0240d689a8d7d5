#include "ui/blocklist/add_rule_form.h"

#include "base/text.h"
#include "model/constants.h"
#include "model/rule_detection.h"

namespace tolvane {
namespace {

// Why the pattern cannot be a rule, as the import counts it among those it cannot read; none while it is empty
// (nothing to add) or usable.
std::optional<QString> refusalOf(const ClassifiedPattern& pattern)
{
    switch (pattern.fault) {
    case PatternFault::None:
    case PatternFault::Empty:
        return std::nullopt;
    case PatternFault::ControlCharacter:
        return QStringLiteral("无法添加：规则中含有换行或控制字符。一次添加一条规则，每条规则请分别添加。");
    case PatternFault::NoAsciiForm:
        return QStringLiteral("无法添加：该域名没有对应的 ASCII 形式，浏览器与 hosts 文件都无法拦截它，请检查拼写。");
    case PatternFault::Whitespace:
        return QStringLiteral("无法添加：域名中不能含有空格，它不会匹配任何网页，请检查拼写。");
    case PatternFault::EmptyLabel:
        return QStringLiteral("无法添加：域名中有连续的点或以点开头，它不会匹配任何网页，请检查拼写。");
    case PatternFault::Escape:
        return QStringLiteral("无法添加：域名中不能含有 % 转义，浏览器报告的是转义前的字符，请直接输入域名。");
    case PatternFault::MatchesNothing:
        // A keyword with a dot is read as a host ("www." is none), a wildcard and a domain by its host.
        if (pattern.type == RuleType::Keyword)
            return QStringLiteral("无法添加：该关键字没有可匹配的域名，不会拦截任何网页。");
        if (pattern.type == RuleType::Domain)
            return QStringLiteral("无法添加：「/」或「:」之前没有域名，不会拦截任何网页，请检查拼写。");
        return QStringLiteral("无法添加：该通配符没有可匹配的域名，不会拦截任何网页。");
    }
    return std::nullopt;
}

// What the preview says of a refused pattern, in place of how it would match.
QString refusedPreview(PatternFault fault)
{
    switch (fault) {
    case PatternFault::NoAsciiForm:
        return QStringLiteral("无法转换为 ASCII 域名，不能拦截");
    case PatternFault::ControlCharacter:
        return QStringLiteral("含有换行或控制字符，不能添加");
    default:
        return QStringLiteral("不会匹配任何网页，不能添加");
    }
}

QString websitePreview(const ClassifiedPattern& classified)
{
    if (refusalOf(classified))
        return refusedPreview(classified.fault);
    switch (RuleDetection::hostsLines(classified)) {
    case HostsLines::NotAName:
        // A domain the hosts file cannot hold (a "_" in it, say) is blocked in the browser alone.
        return RuleDetection::preview(classified) + QStringLiteral("（hosts 文件无法写入该域名，仅由浏览器扩展拦截）");
    case HostsLines::Address:
        return QStringLiteral("匹配地址 ") + classified.stored +
               QStringLiteral(" 的所有页面（hosts 文件无法拦截 IP 地址，仅由浏览器扩展拦截）");
    case HostsLines::TopLevel:
        return RuleDetection::preview(classified) +
               QStringLiteral("（hosts 文件无法拦截整个顶级域名，仅由浏览器扩展拦截）");
    case HostsLines::Written:
    case HostsLines::None:
        break;
    }
    return RuleDetection::preview(classified);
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
    if (tab != BlocklistTab::Websites)
        return std::nullopt;
    return refusalOf(RuleDetection::classify(pattern));
}

QString AddRuleForm::preview() const
{
    if (tab == BlocklistTab::Websites)
        return websitePreview(RuleDetection::classify(pattern));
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
    if (!classified.usable)
        return std::nullopt;
    return BlocklistItem::website(
        WebsiteRule::create(classified.stored, classified.type, std::nullopt, true, 0,
                            withExceptions ? RuleDetection::parseExceptions(exceptions) : QStringList()));
}

} // namespace tolvane
