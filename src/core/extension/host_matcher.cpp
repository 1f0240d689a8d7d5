#include "extension/host_matcher.h"

#include "base/text.h"

namespace tolvane {
namespace {

const QString schemeSeparator = QStringLiteral("://");
const QString wwwPrefix = QStringLiteral("www.");

// Equal to `name`, or one of its subdomains.
bool coveredBy(const QString& host, const QString& name)
{
    if (!host.endsWith(name))
        return false;
    const qsizetype rest = host.size() - name.size();
    return rest == 0 || host.at(rest - 1) == u'.';
}

QString normalisedPattern(const QString& pattern)
{
    QString p = trimWhitespace(pattern.toLower());
    if (p.contains(u'.'))
        p = HostMatcher::hostname(p);
    return p;
}

QStringList normalisedExceptions(const QStringList& exceptions)
{
    QStringList result;
    for (const QString& exception : exceptions) {
        QString x = HostMatcher::hostname(exception);
        if (!x.isEmpty())
            result.push_back(std::move(x));
    }
    return result;
}

} // namespace

QString HostMatcher::hostname(const QString& raw)
{
    QString text = trimWhitespace(raw.toLower());
    if (const qsizetype at = text.indexOf(schemeSeparator); at >= 0)
        text = text.mid(at + schemeSeparator.size());
    if (const qsizetype at = text.indexOf(u'/'); at >= 0)
        text.truncate(at);
    if (const qsizetype at = text.indexOf(u':'); at >= 0)
        text.truncate(at);
    if (text.startsWith(wwwPrefix))
        text.remove(0, wwwPrefix.size());
    return text;
}

bool HostMatcher::matches(const QString& host, const QString& pattern, const QStringList& exceptions)
{
    const QString h = hostname(host);
    const QString p = normalisedPattern(pattern);
    if (h.isEmpty() || p.isEmpty())
        return false;
    for (const QString& exception : exceptions) {
        const QString x = hostname(exception);
        if (!x.isEmpty() && coveredBy(h, x))
            return false;
    }
    if (p.startsWith(u"*."))
        return coveredBy(h, p.mid(2));
    if (p.contains(u'*'))
        return wildcardMatch(h, p);
    if (p.contains(u'.'))
        return coveredBy(h, p);
    return h.contains(p);
}

bool HostMatcher::wildcardMatch(const QString& host, const QString& pattern)
{
    const QStringList pieces = pattern.split(u'*', Qt::KeepEmptyParts);
    const qsizetype last = pieces.size() - 1;
    const QStringView h(host);
    qsizetype cursor = 0;
    for (qsizetype index = 0; index <= last; ++index) {
        const QString& piece = pieces.at(index);
        if (piece.isEmpty())
            continue;
        if (index == 0) {
            if (!h.startsWith(piece))
                return false;
            cursor = piece.size();
        } else if (index == last) {
            return h.mid(cursor).endsWith(piece);
        } else {
            const qsizetype found = h.indexOf(piece, cursor);
            if (found < 0)
                return false;
            cursor = found + piece.size();
        }
    }
    return true;
}

HostPatternSet::HostPatternSet(const QStringList& patterns, const QMap<QString, QStringList>& exceptions)
{
    for (const QString& pattern : patterns) {
        const QString p = normalisedPattern(pattern);
        if (p.isEmpty())
            continue;
        Entry entry{Kind::Word, p, normalisedExceptions(exceptions.value(pattern))};
        QString suffix;
        if (p.startsWith(u"*.")) {
            entry.kind = Kind::Suffix;
            suffix = p.mid(2);
        } else if (p.contains(u'*')) {
            entry.kind = Kind::Glob;
        } else if (p.contains(u'.')) {
            entry.kind = Kind::Suffix;
            suffix = p;
        }
        const int index = int(m_entries.size());
        m_entries.push_back(std::move(entry));
        if (m_entries.back().kind == Kind::Suffix)
            m_bySuffix[suffix].push_back(index);
        else
            m_scanned.push_back(index);
    }
}

bool HostPatternSet::excepted(const Entry& entry, const QString& host) const
{
    for (const QString& exception : entry.exceptions) {
        if (coveredBy(host, exception))
            return true;
    }
    return false;
}

bool HostPatternSet::matchesAny(const QString& host) const
{
    const QString h = HostMatcher::hostname(host);
    if (h.isEmpty() || m_entries.empty())
        return false;
    auto anyOpen = [&](const std::vector<int>& indexes) {
        for (int index : indexes) {
            if (!excepted(m_entries[index], h))
                return true;
        }
        return false;
    };
    // The host itself and every name after one of its dots: the names it is equal to or a subdomain of.
    for (qsizetype start = 0; start >= 0;) {
        const auto found = m_bySuffix.constFind(start == 0 ? h : h.mid(start));
        if (found != m_bySuffix.constEnd() && anyOpen(*found))
            return true;
        const qsizetype dot = h.indexOf(u'.', start);
        start = dot < 0 ? -1 : dot + 1;
    }
    for (int index : m_scanned) {
        const Entry& entry = m_entries[index];
        const bool hit =
            entry.kind == Kind::Glob ? HostMatcher::wildcardMatch(h, entry.pattern) : h.contains(entry.pattern);
        if (hit && !excepted(entry, h))
            return true;
    }
    return false;
}

} // namespace tolvane
