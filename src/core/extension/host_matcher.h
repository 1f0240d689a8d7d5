#pragma once

#include <optional>
#include <vector>

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

#include "base/grapheme_text.h"

namespace tolvane {

// Whether a page the browser extension reports falls under a blocked website. The decision depends on
// the pattern text alone, never on the rule's stored type. A host name and a pattern written in another
// script are compared in their ASCII (IDNA) form, so "müller.at" and "xn--mller-kva.at" are one host; a word
// or a glob piece is found in either form. Texts are compared on user-perceived characters.
namespace HostMatcher {

// The bare lower-case host name of a typed address, host or pattern (scheme, path, port, one leading
// "www." and one final dot removed), in its ASCII form where it has one; empty for no host at all, and for
// a name with an empty label (two final dots, two dots in a row, a leading dot). An IPv6 address, bare or in
// brackets and with a port, is the host of its own colons, in the bracketed form browsers report
// ("[2001:db8::1]").
QString hostname(const QString& raw);
// Whether the host falls under the pattern and under none of the exceptions; for a glob over addresses,
// also whether the address's path and query do (see Pattern).
bool matches(const QString& host, const QString& pattern, const QStringList& exceptions,
             const QString& url = QString());
// The "*" glob of `matches`, on an already normalised host.
bool wildcardMatch(const QString& host, const QString& pattern);

// One pattern as `matches` reads it, prepared once. A pattern with a "*" after its host ("*/watch?v=*",
// "*.video.com/shorts/*") is a glob over addresses: its host part ("*", "*.video.com") is read as a pattern
// of its own, and what follows it as a "*" glob over the reported address's path and query, from the "/"
// after its host to its fragment, compared whole and without regard to case. A host that ends in "*."
// keeps its final dot (it would otherwise be a wider glob, "*." every host) and matches none, as does one of
// stars after "www." ("www.*"); repeated leading "*." are one ("*.*.a.io" is "*.a.io"); an IPv6 address is
// one host.
struct Pattern {
    enum class Kind { Suffix, Glob, Word };
    static Pattern from(const QString& typed);

    Kind kind = Kind::Word;
    // Empty for a pattern that matches nothing; for a suffix, the name it covers with its subdomains.
    QString text;
    // For a pattern with a "*", the name the hosts file blocks for it, which it matches too ("a.*.b.com"
    // blocks and matches "a.b.com"); empty when the hosts file blocks none.
    QString hostsName;
    // A glob with its "xn--" labels decoded, tried on the host's Unicode form.
    QString unicodeText;
    // A glob's text and its Unicode form split at each "*"; the latter empty when the two are one text.
    QStringList pieces;
    QStringList unicodePieces;
    // For a glob over addresses, its path and query split at each "*"; empty for a pattern of a host.
    QStringList pathPieces;
};

// The path and query of a reported address as a glob over addresses is matched on: lower case, "/" when
// it has none, and its percent-decoded form where that differs.
struct Address {
    static Address from(const QString& url);

    GraphemeText path{QString()};
    std::optional<QString> decodedPath;
};

} // namespace HostMatcher

// The patterns of one state prepared once, so that a question costs a few hash look-ups instead of a
// pass over every pattern. Answers exactly as `HostMatcher::matches` over each pattern would.
class HostPatternSet {
public:
    HostPatternSet() = default;
    HostPatternSet(const QStringList& patterns, const QMap<QString, QStringList>& exceptions);

    // Whether any pattern matches the host (and, for a glob over addresses, the address).
    bool matchesAny(const QString& host, const QString& url = QString()) const;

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
