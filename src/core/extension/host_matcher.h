#pragma once

#include <vector>

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

namespace tolvane {

// Whether a page the browser extension reports falls under a blocked website. The decision depends on
// the pattern text alone, never on the rule's stored type. A host name and a pattern written in another
// script are compared in their ASCII (IDNA) form, so "müller.at" and "xn--mller-kva.at" are one host; a word
// or a glob piece is found in either form. Texts are compared on user-perceived characters.
namespace HostMatcher {

// The bare lower-case host name of a typed address, host or pattern (scheme, path, port, one leading
// "www." and one final dot removed), in its ASCII form where it has one; empty for no host at all, and for
// a name with an empty label (two final dots, two dots in a row, a leading dot).
QString hostname(const QString& raw);
// Whether the host falls under the pattern and under none of the exceptions.
bool matches(const QString& host, const QString& pattern, const QStringList& exceptions);
// The "*" glob of `matches`, on an already normalised host.
bool wildcardMatch(const QString& host, const QString& pattern);

// One pattern as `matches` reads it, prepared once.
struct Pattern {
    enum class Kind { Suffix, Glob, Word };
    static Pattern from(const QString& typed);

    Kind kind = Kind::Word;
    // Empty for a pattern that matches nothing; for a suffix, the name it covers with its subdomains.
    QString text;
    // A glob with its "xn--" labels decoded, tried on the host's Unicode form.
    QString unicodeText;
    // A glob's text and its Unicode form split at each "*"; the latter empty when the two are one text.
    QStringList pieces;
    QStringList unicodePieces;
};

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
    struct Entry {
        HostMatcher::Pattern pattern;
        QStringList exceptions;
    };

    std::vector<Entry> m_entries;
    // Suffix entries by the host name they cover together with its subdomains.
    QHash<QString, std::vector<int>> m_bySuffix;
    qsizetype m_longestSuffix = 0;
    std::vector<int> m_scanned;
};

} // namespace tolvane
