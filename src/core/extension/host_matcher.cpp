#include "extension/host_matcher.h"

#include "base/grapheme_text.h"
#include "base/text.h"
#include "model/domain_name.h"
#include "model/hosts_names.h"
#include "model/rule_detection.h"

#include <algorithm>
#include <optional>

#include <QUrl>

namespace tolvane {
namespace {

using Kind = HostMatcher::Pattern::Kind;

// Where the text after a scheme begins ("https://"), or 0; a "://" after the first "/" is in the path.
qsizetype afterScheme(const QString& text)
{
    const qsizetype at = DomainName::schemeEnd(text);
    return at >= 0 && text.indexOf(u'/') == at - 2 ? at : 0;
}

// Where the host part of an address without its scheme ends: at its path, query or fragment.
qsizetype authorityEnd(QStringView address)
{
    const auto end =
        std::find_if(address.begin(), address.end(), [](QChar c) { return c == u'/' || c == u'?' || c == u'#'; });
    return end - address.begin();
}

// One final dot names the same host as a resolver reads it; an empty label anywhere else makes no host.
QString withoutFinalDot(QString name)
{
    if (name.endsWith(u'.'))
        name.chop(1);
    if (name.startsWith(u'.') || name.endsWith(u'.') || holdsTwiceInARow(name, u'.'))
        return {};
    return name;
}

// A keyword that begins with a dot (".cn") is found inside a host as it is typed: it names no host of its own,
// and a final dot is taken off it as off a name, never leaving the keyword empty or a lone dot. One with an
// empty label inside ("..cn") is in no host.
QString dottedWord(QString name)
{
    if (holdsTwiceInARow(name, u'.'))
        return {};
    if (name.endsWith(u'.'))
        name.chop(1);
    return name.startsWith(u'.') && name.size() > 1 ? name : QString();
}

// The two forms a host is compared in: the ASCII form resolvers and browsers use, and the Unicode form, in
// which a word or glob typed in another script is found.
// The Unicode form is kept only where it differs.
struct HostForms {
    explicit HostForms(const QString& name)
        : ascii(name)
    {
        if (QString decoded = DomainName::unicode(name); decoded != name)
            unicode.emplace(std::move(decoded));
    }

    GraphemeText ascii;
    std::optional<GraphemeText> unicode;
};

// Equal to `name`, or one of its subdomains.
bool coveredBy(const GraphemeText& host, const QString& name)
{
    const QString& h = host.text();
    if (!h.endsWith(name))
        return false;
    const qsizetype rest = h.size() - name.size();
    return rest == 0 || (h.at(rest - 1) == u'.' && host.isBoundary(rest));
}

QStringList globPieces(const QString& pattern)
{
    return pattern.split(u'*', Qt::KeepEmptyParts);
}

bool globMatch(const GraphemeText& host, const QStringList& pieces)
{
    const qsizetype last = pieces.size() - 1;
    qsizetype cursor = 0;
    for (qsizetype index = 0; index <= last; ++index) {
        const QString& piece = pieces.at(index);
        if (piece.isEmpty())
            continue;
        if (index == 0) {
            if (!host.startsWith(piece))
                return false;
            cursor = piece.size();
        } else if (index == last) {
            return host.endsWith(piece, cursor);
        } else {
            const qsizetype found = host.indexOf(piece, cursor);
            if (found < 0)
                return false;
            cursor = found + piece.size();
        }
    }
    return true;
}

// A pattern holds a dot when it or its ASCII form does ("中文。网页" reads as a name, as IDNA reads it).
bool hasDot(const QString& pattern)
{
    if (pattern.contains(u'.'))
        return true;
    if (DomainName::isAscii(pattern) || !DomainName::hasDot(pattern))
        return false;
    const std::optional<QString> ascii = DomainName::ascii(pattern);
    return ascii && ascii->contains(u'.');
}

bool isStars(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c == u'*'; });
}

// The name the hosts file blocks for a pattern with a "*" ("a.*.b.com" blocks "a.b.com"), as a reported host
// is compared (without its "www."); empty when it blocks none.
QString hostsFileName(const QString& host)
{
    const QStringList names = HostsNames::forPattern(host);
    return names.isEmpty() ? QString() : HostMatcher::hostname(names.first());
}

bool hits(const HostMatcher::Pattern& pattern, const HostForms& host)
{
    if (!pattern.hostsName.isEmpty() && host.ascii.text() == pattern.hostsName)
        return true;
    switch (pattern.kind) {
    case Kind::Suffix:
        return coveredBy(host.ascii, pattern.text);
    case Kind::Glob:
        if (globMatch(host.ascii, pattern.pieces))
            return true;
        if (host.unicode)
            return globMatch(*host.unicode, pattern.unicodePieces.isEmpty() ? pattern.pieces : pattern.unicodePieces);
        return !pattern.unicodePieces.isEmpty() && globMatch(host.ascii, pattern.unicodePieces);
    case Kind::Word:
        return host.ascii.contains(pattern.text) || (host.unicode && host.unicode->contains(pattern.text));
    }
    return false;
}

bool pathHits(const HostMatcher::Pattern& pattern, const HostMatcher::Address& address)
{
    return globMatch(address.path, pattern.pathPieces) ||
           (address.decodedPath && globMatch(GraphemeText(*address.decodedPath), pattern.pathPieces));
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

bool excepted(const QStringList& normalised, const GraphemeText& host)
{
    for (const QString& exception : normalised) {
        if (coveredBy(host, exception))
            return true;
    }
    return false;
}

} // namespace

QString HostMatcher::hostname(const QString& raw)
{
    return withoutFinalDot(DomainName::comparedHost(raw));
}

HostMatcher::Pattern HostMatcher::Pattern::from(const QString& typed)
{
    const QString lowered = trimWhitespace(typed.toLower());
    const QStringView address = QStringView(lowered).sliced(afterScheme(lowered));
    const qsizetype hostEnd = authorityEnd(address);
    // A glob over addresses ("*/watch?v=*", "*.video.com/shorts/*") is matched on the host as its host part
    // is, and then on the address's path and query.
    if (hostEnd < address.size() && address.sliced(hostEnd).contains(u'*')) {
        Pattern pattern = hostEnd == 0 ? Pattern() : from(address.first(hostEnd).toString());
        QString path = address.sliced(hostEnd).toString();
        if (!path.startsWith(u'/'))
            path.prepend(u'/');
        pattern.pathPieces = globPieces(path);
        return pattern;
    }
    Pattern pattern;
    const QStringView host = address.first(hostEnd);
    // A final dot is taken off a name, never off a glob it would widen: "*." would become "*", every host.
    if (host.endsWith(u"*."))
        return pattern;
    if (std::optional<QString> ipv6 = host.count(u':') >= 2 ? DomainName::ipv6Literal(host) : std::nullopt) {
        pattern.kind = Kind::Suffix;
        pattern.text = *ipv6;
        return pattern;
    }
    QString p = lowered;
    if (hasDot(p)) {
        const QString name = DomainName::comparedHost(p);
        p = withoutFinalDot(name);
        if (p.isEmpty() && RuleDetection::detect(lowered) == RuleType::Keyword) {
            pattern.text = dottedWord(name);
            return pattern;
        }
    } else if (!DomainName::isAscii(p) && p.size() <= DomainName::maxConvertedLength)
        p = p.normalized(QString::NormalizationForm_C);
    // "www." is taken off a name, never off a host of stars it would leave as "*", every host ("www.*").
    if (isStars(p) && !isStars(host))
        return pattern;
    if (p.contains(u'*'))
        pattern.hostsName = hostsFileName(host.toString());
    if (p.startsWith(u"*.")) {
        // Repeated leading "*." read as one, as the hosts file reads them: "*.*.a.io" is a.io and its
        // subdomains. A base that still holds a "*" is read as typed.
        const QStringView base = DomainName::baseOfWildcards(p);
        pattern.kind = Kind::Suffix;
        pattern.text = base.contains(u'*') ? p.mid(2) : base.toString();
        if (coveredBy(GraphemeText(pattern.hostsName), pattern.text))
            pattern.hostsName.clear();
    } else if (p.contains(u'*')) {
        pattern.kind = Kind::Glob;
        pattern.text = p;
        pattern.unicodeText = DomainName::unicode(p);
        pattern.pieces = globPieces(pattern.text);
        if (pattern.unicodeText != pattern.text)
            pattern.unicodePieces = globPieces(pattern.unicodeText);
    } else if (p.contains(u'.')) {
        pattern.kind = Kind::Suffix;
        pattern.text = p;
    } else {
        pattern.text = p;
    }
    return pattern;
}

HostMatcher::Address HostMatcher::Address::from(const QString& url)
{
    Address result;
    QString text = url.toLower();
    text.remove(0, afterScheme(text));
    text.remove(0, authorityEnd(text));
    if (const qsizetype at = text.indexOf(u'#'); at >= 0)
        text.truncate(at);
    if (!text.startsWith(u'/'))
        text.prepend(u'/');
    result.path = GraphemeText(text);
    // Browsers report a path in another script with "%" escapes; a rule may name it in either form.
    if (text.contains(u'%')) {
        if (QString decoded = QUrl::fromPercentEncoding(text.toUtf8()).toLower(); decoded != text)
            result.decodedPath.emplace(std::move(decoded));
    }
    return result;
}

bool HostMatcher::matches(const QString& host, const QString& pattern, const QStringList& exceptions,
                          const QString& url)
{
    const QString h = hostname(host);
    const Pattern p = Pattern::from(pattern);
    if (h.isEmpty() || p.text.isEmpty())
        return false;
    const HostForms forms(h);
    if (excepted(normalisedExceptions(exceptions), forms.ascii))
        return false;
    return hits(p, forms) && (p.pathPieces.isEmpty() || pathHits(p, Address::from(url)));
}

bool HostMatcher::wildcardMatch(const QString& host, const QString& pattern)
{
    return globMatch(GraphemeText(host), globPieces(pattern));
}

HostPatternSet::HostPatternSet(const QStringList& patterns, const QMap<QString, QStringList>& exceptions)
{
    m_entries.reserve(size_t(patterns.size()));
    m_bySuffix.reserve(patterns.size());
    for (const QString& typed : patterns) {
        Entry entry{HostMatcher::Pattern::from(typed), normalisedExceptions(exceptions.value(typed))};
        if (entry.pattern.text.isEmpty())
            continue;
        const int index = int(m_entries.size());
        if (entry.pattern.kind == Kind::Suffix && entry.pattern.pathPieces.isEmpty() &&
            entry.pattern.hostsName.isEmpty()) {
            m_bySuffix[entry.pattern.text].push_back(index);
            m_longestSuffix = std::max(m_longestSuffix, entry.pattern.text.size());
        } else
            m_scanned.push_back(index);
        m_entries.push_back(std::move(entry));
    }
}

bool HostPatternSet::matchesAny(const QString& host, const QString& url) const
{
    const QString h = HostMatcher::hostname(host);
    if (h.isEmpty() || m_entries.empty())
        return false;
    const HostForms forms(h);
    auto anyOpen = [&](const std::vector<int>& indexes) {
        for (int index : indexes) {
            if (!excepted(m_entries[index].exceptions, forms.ascii))
                return true;
        }
        return false;
    };
    // The host itself and every name after one of its dots: the names it is equal to or a subdomain of. Those
    // longer than every suffix are not looked up, so a host of many dots costs no more than its length.
    for (qsizetype start = 0; start >= 0;) {
        if (h.size() - start <= m_longestSuffix && forms.ascii.isBoundary(start)) {
            const auto found = m_bySuffix.constFind(start == 0 ? h : h.mid(start));
            if (found != m_bySuffix.constEnd() && anyOpen(*found))
                return true;
        }
        const qsizetype dot = h.indexOf(u'.', start);
        start = dot < 0 ? -1 : dot + 1;
    }
    std::optional<HostMatcher::Address> address;
    for (int index : m_scanned) {
        const Entry& entry = m_entries[index];
        if (!hits(entry.pattern, forms) || excepted(entry.exceptions, forms.ascii))
            continue;
        if (entry.pattern.pathPieces.isEmpty())
            return true;
        if (!address)
            address.emplace(HostMatcher::Address::from(url));
        if (pathHits(entry.pattern, *address))
            return true;
    }
    return false;
}

} // namespace tolvane
