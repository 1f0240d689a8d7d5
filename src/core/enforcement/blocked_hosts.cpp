#include "enforcement/blocked_hosts.h"

#include "base/text.h"
#include "enforcement/hostname_validator.h"
#include "enforcement/hosts_file.h"
#include "model/domain_name.h"
#include "model/rule_detection.h"

namespace tolvane::BlockedHosts {

QStringList forPatterns(const QStringList& patterns)
{
    QStringList hosts;
    for (const QString& raw : patterns) {
        QString pattern = trimSpacesAndTabs(raw).toLower();
        if (pattern.isEmpty())
            continue;
        if (pattern.contains(u'*')) {
            pattern.remove(QStringLiteral("*."));
            if (pattern.contains(u'*'))
                continue;
        } else if (RuleDetection::detect(pattern) == RuleType::Keyword) {
            continue;
        }
        const std::optional<QString> name = DomainName::ascii(pattern);
        if (!name)
            continue;
        QString domain = *name;
        if (domain.endsWith(u'.'))
            domain.chop(1);
        for (const QString& host : HostsFile::hostsForDomain(domain)) {
            if (HostnameValidator::isValid(host))
                hosts.append(host);
        }
    }
    hosts.sort();
    hosts.erase(std::unique(hosts.begin(), hosts.end()), hosts.end());
    return hosts;
}

} // namespace tolvane::BlockedHosts
