#pragma once

#include <vector>

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

namespace tolvane {

// Whether a page the browser extension reports falls under a blocked website. The decision depends on
// the pattern text alone, never on the rule's stored type.
namespace HostMatcher {

// The bare lower-case host name of a typed address, host or pattern (scheme, path, port and one
// leading "www." removed); possibly empty.
QString hostname(const QString& raw);
// Whether the host falls under the pattern and under none of the exceptions.
bool matches(const QString& host, const QString& pattern, const QStringList& exceptions);
// The "*" glob of `matches`, on an already normalised host.
bool wildcardMatch(const QString& host, const QString& pattern);

} // namespace HostMatcher

// The patterns of one state prepared once, so that a question costs a few hash look-ups instead of a
// pass over every pattern. Answers exactly as `HostMatcher::matches` over each pattern would.
class HostPatternSet {
public:
    HostPatternSet() = default;
    HostPatternSet(const QStringList& patterns, const QMap<QString, QStringList>& exceptions);

    // Whether any pattern matches the host.
    bool matchesAny(const QString& host) const;

private:
    enum class Kind { Suffix, Glob, Word };
    struct Entry {
        Kind kind;
        QString pattern;
        QStringList exceptions;
    };

    bool excepted(const Entry& entry, const QString& host) const;

    std::vector<Entry> m_entries;
    // Suffix entries by the host name they cover together with its subdomains.
    QHash<QString, std::vector<int>> m_bySuffix;
    std::vector<int> m_scanned;
};

} // namespace tolvane
