#include "enforcement/blocked_hosts.h"

#include "base/text.h"
#include "enforcement/hostname_validator.h"
#include "enforcement/hosts_file.h"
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
            while (pattern.startsWith(QStringLiteral("*.")))
                pattern.remove(0, 2);
            if (pattern.contains(u'*'))
                continue;
        } else if (RuleDetection::detect(pattern) == RuleType::Keyword) {
            continue;
        }
        for (const QString& host : HostsFile::hostsForDomain(pattern)) {
            if (HostnameValidator::isValid(host))
                hosts.append(host);
        }
    }
    hosts.sort();
    hosts.erase(std::unique(hosts.begin(), hosts.end()), hosts.end());
    return hosts;
}

} // namespace tolvane::BlockedHosts
