#include "model/hosts_names.h"

#include "base/text.h"
#include "model/domain_name.h"
#include "model/rule_detection.h"

#include <algorithm>

namespace tolvane::HostsNames {

QStringList forDomain(const QString& domain)
{
    const QString name = trimSpacesAndTabs(domain).toLower();
    if (name.isEmpty())
        return {};
    const bool address =
        std::all_of(name.begin(), name.end(), [](QChar c) { return c == u'.' || (c >= u'0' && c <= u'9'); });
    if (name.startsWith(QStringLiteral("www.")) || !name.contains(u'.') || address)
        return {name};
    return {name, QStringLiteral("www.") + name};
}

QStringList forPattern(const QString& raw)
{
    QString pattern = trimSpacesAndTabs(raw).toLower();
    if (pattern.isEmpty())
        return {};
    if (pattern.contains(u'*')) {
        pattern.remove(QStringLiteral("*."));
        // A star not followed by a dot, as in "a.*", survives the removal and cannot be written as
        // host names.
        if (pattern.contains(u'*'))
            return {};
    } else if (RuleDetection::detect(pattern) == RuleType::Keyword) {
        return {};
    }
    const std::optional<QString> name = DomainName::ascii(pattern);
    if (!name)
        return {};
    QString domain = *name;
    // Done after the conversion, which can itself turn an ideographic full stop into a final dot.
    if (domain.endsWith(u'.'))
        domain.chop(1);
    QStringList hosts;
    for (const QString& host : forDomain(domain)) {
        if (DomainName::isPlainHostName(host))
            hosts.append(host);
    }
    return hosts;
}

} // namespace tolvane::HostsNames
