#include "model/rule_detection.h"

#include "base/text.h"
#include "model/domain_name.h"
#include "model/hosts_names.h"

#include <algorithm>
#include <optional>

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace tolvane::RuleDetection {
namespace {

const QRegularExpression& domainRegex()
{
    static const QRegularExpression regex(QStringLiteral("[a-z0-9-]+\\.[a-z0-9.-]+"),
                                          QRegularExpression::CaseInsensitiveOption);
    return regex;
}

// Any line break or other control character separates too, so that no exception holds one ("\r\n" is one
// grapheme).
bool isSeparator(QStringView grapheme)
{
    if (grapheme == u"," || grapheme == u"，" || grapheme == u" ")
        return true;
    for (const QChar c : grapheme) {
        const char16_t unit = c.unicode();
        if (unit < 0x20 || (unit >= 0x7f && unit <= 0x9f) || unit == 0x2028 || unit == 0x2029)
            return true;
    }
    return false;
}

const QRegularExpression& schemeRegex()
{
    static const QRegularExpression regex(QStringLiteral("^[a-z][a-z0-9+.-]*://"),
                                          QRegularExpression::CaseInsensitiveOption);
    return regex;
}

// The part of an address before its path, query or fragment.
QString authorityOf(const QString& address)
{
    // A plain search: an import cleans every rule through here, and an expression built per call is
    // compiled per call.
    const auto end =
        std::find_if(address.begin(), address.end(), [](QChar c) { return c == u'/' || c == u'?' || c == u'#'; });
    return address.left(end - address.begin());
}

// "user:password@" before a host, with or without a scheme.
QString withoutUserInformation(const QString& authority)
{
    return authority.mid(authority.lastIndexOf(u'@') + 1);
}

// A trailing ":" with digits (or nothing) after a host is its port.
QString withoutPort(const QString& authority)
{
    static const QRegularExpression port(QStringLiteral(":[0-9]*$"));
    QString host = authority;
    host.remove(port);
    return host;
}

// A wildcard host with a label of its own, such as "*.video.com": one of "*" and dots alone is no host,
// and reducing to it would block every site.
bool namesAHost(const QString& host)
{
    for (const QString& label : host.split(u'.')) {
        if (std::any_of(label.begin(), label.end(), [](QChar c) { return c.isLetterOrNumber(); }))
            return true;
    }
    return false;
}

// The host of an address, or no value when the text is a glob over addresses (a "*" after the host, in
// its path, query or fragment) or its host is no name: those are kept as typed.
std::optional<QString> hostOf(const QString& address)
{
    const QString authority = authorityOf(address);
    const QString host = withoutPort(withoutUserInformation(authority));
    if (QStringView(address).mid(authority.size()).contains(u'*') || (host.contains(u'*') && !namesAHost(host)))
        return std::nullopt;
    return host;
}

bool hasWhitespace(const QString& text)
{
    for (char32_t c : text.toUcs4()) {
        if (isWhitespaceOrNewline(c))
            return true;
    }
    return false;
}

bool hasControlCharacter(const QString& text)
{
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit < 0x20 || (unit >= 0x7f && unit <= 0x9f))
            return true;
    }
    return false;
}

// Cheap first: an IPv6 address holds two colons at least.
bool isIpv6Literal(const QString& text)
{
    return text.count(u':') >= 2 && DomainName::ipv6Literal(text).has_value();
}

RuleType detectTrimmed(const QString& trimmed)
{
    if (trimmed.isEmpty())
        return RuleType::Domain;
    if (trimmed.contains(u'*'))
        return RuleType::Wildcard;
    return looksLikeDomain(trimmed) || isIpv6Literal(trimmed) ? RuleType::Domain : RuleType::Keyword;
}

std::optional<QString> asciiFormOf(const QString& trimmed, RuleType type)
{
    if (DomainName::isAscii(trimmed) || type == RuleType::Keyword)
        return trimmed;
    return DomainName::ascii(trimmed.toLower());
}

QString withoutScheme(const QString& text)
{
    const QRegularExpressionMatch scheme = schemeRegex().match(text);
    return scheme.hasMatch() ? text.mid(scheme.capturedLength()) : text;
}

// The host of an address that is an IPv6 literal, bare or in brackets, in the form browsers report it; none
// for a glob over such addresses, kept as typed.
std::optional<QString> ipv6HostOf(const QString& text)
{
    if (text.count(u':') < 2 || hasWhitespace(text))
        return std::nullopt;
    const QString address = withoutScheme(text);
    const QString authority = authorityOf(address);
    if (QStringView(address).mid(authority.size()).contains(u'*'))
        return std::nullopt;
    return DomainName::ipv6Literal(withoutUserInformation(authority));
}

PatternFault hostFault(const QString& host)
{
    if (host.contains(u'%'))
        return PatternFault::Escape;
    if (host.startsWith(u'.') || host.contains(QStringLiteral("..")))
        return PatternFault::EmptyLabel;
    return PatternFault::None;
}

// A host after leading "*." whose base still holds a "*" ("*.*", "*.a*.io") is a base no host has, and the
// hosts file blocks no name for it either.
bool hasStarredBase(const QString& host)
{
    const QString compared = DomainName::comparedHost(host);
    if (!compared.startsWith(u"*."))
        return false;
    const QStringView base = DomainName::baseOfWildcards(compared);
    return base.contains(u'*') && HostsNames::forPattern(host).isEmpty();
}

// A wildcard's host is what precedes its path: "*" alone is every host, but one that ends in "*." keeps its
// final dot (taking it off would leave "*", or a glob wider than typed) and so matches no host, which has
// none; nor does an empty one, nor one of stars after "www." ("www.*"), which a host loses as the bridge
// compares it and which would leave "*", nor a starred base.
PatternFault wildcardFault(const QString& stored)
{
    const QString host = authorityOf(withoutScheme(stored)).toLower();
    if (DomainName::comparedHost(host).isEmpty() || host.endsWith(QStringLiteral("*.")))
        return PatternFault::MatchesNothing;
    if (DomainName::isStarsAfterWww(DomainName::isAscii(host) ? host : DomainName::ascii(host).value_or(host)))
        return PatternFault::MatchesNothing;
    if (hasStarredBase(host))
        return PatternFault::MatchesNothing;
    if (hasWhitespace(host))
        return PatternFault::Whitespace;
    return hostFault(host);
}

// A word with a dot is compared as a host, so one that is "www." and dots, or dots alone ("www.", "."),
// names no host: its "www." is taken off as a host's is, and a host of dots is none; nor does one with an
// empty label inside ("中文网..com"), which no host has. One that begins with a dot (".cn") is found inside
// hosts.
PatternFault keywordFault(const QString& stored)
{
    const QString host = DomainName::comparedHost(stored);
    const bool dotted = DomainName::hasDot(stored);
    const bool dots = std::all_of(host.begin(), host.end(), [](QChar c) { return c == u'.'; });
    return dotted && (dots || host.contains(QStringLiteral(".."))) ? PatternFault::MatchesNothing : PatternFault::None;
}

// The checks of isUsablePattern on a pattern whose type and ASCII form are known.
PatternFault faultOf(const QString& stored, RuleType type, bool hasAscii)
{
    if (stored.isEmpty())
        return PatternFault::Empty;
    if (hasControlCharacter(stored))
        return PatternFault::ControlCharacter;
    if (!hasAscii)
        return PatternFault::NoAsciiForm;
    switch (type) {
    case RuleType::Keyword:
        return keywordFault(stored);
    case RuleType::Wildcard:
        return wildcardFault(stored);
    case RuleType::Domain:
        break;
    }
    if (hasWhitespace(stored))
        return PatternFault::Whitespace;
    if (isIpv6Literal(stored))
        return PatternFault::None;
    // "/a.b.com", ":a.b.com": the host ends where it begins.
    if (DomainName::comparedHost(stored).isEmpty())
        return PatternFault::MatchesNothing;
    return hostFault(authorityOf(stored));
}

QString reduceTrimmed(const QString& text)
{
    const QRegularExpressionMatch scheme = schemeRegex().match(text);
    if (scheme.hasMatch())
        return hostOf(text.mid(scheme.capturedLength())).value_or(text);
    if (hasWhitespace(text))
        return text;
    const std::optional<QString> host = hostOf(text);
    if (!host || *host == text || host->isEmpty())
        return text;
    return host->contains(u'*') || looksLikeDomain(*host) ? *host : text;
}

QString previewOf(const QString& t, RuleType type)
{
    if (t.isEmpty())
        return QStringLiteral("输入后自动识别匹配方式");
    switch (type) {
    case RuleType::Domain:
        return QStringLiteral("匹配 ") + t + QStringLiteral(" 及其子域名的所有页面");
    case RuleType::Wildcard:
        return QStringLiteral("匹配 ") + t + QStringLiteral(" 对应的所有域名");
    case RuleType::Keyword:
        return QStringLiteral("匹配标题 / 地址含「") + t + QStringLiteral("」的页面");
    }
    return {};
}

} // namespace

ClassifiedPattern classify(const QString& typed)
{
    ClassifiedPattern pattern;
    pattern.trimmed = trimWhitespaceAndNewlines(typed);
    // A host cut out of an address is trimmed already, but for a space right after the scheme.
    pattern.stored = ipv6HostOf(pattern.trimmed).value_or(trimWhitespaceAndNewlines(reduceTrimmed(pattern.trimmed)));
    pattern.type = detectTrimmed(pattern.stored);
    pattern.ascii = asciiFormOf(pattern.stored, pattern.type);
    pattern.fault = faultOf(pattern.stored, pattern.type, pattern.ascii.has_value());
    pattern.usable = pattern.fault == PatternFault::None;
    return pattern;
}

HostsLines hostsLines(const ClassifiedPattern& pattern)
{
    if (!pattern.usable || pattern.type == RuleType::Keyword)
        return HostsLines::None;
    if (!HostsNames::forPattern(pattern.stored).isEmpty())
        return HostsLines::Written;
    if (DomainName::isIpv4Address(pattern.stored) || isIpv6Literal(pattern.stored))
        return HostsLines::Address;
    if (pattern.type == RuleType::Domain)
        return HostsLines::NotAName;
    // "*.com", "*.*.org": what the leading wildcards cover is one label.
    const QStringView base = DomainName::baseOfWildcards(pattern.stored);
    const bool topLevel =
        base.size() < pattern.stored.size() && !base.isEmpty() && std::none_of(base.begin(), base.end(), [](QChar c) {
            return c == u'*' || c == u'.' || c == u'/' || c == u'?' || c == u'#';
        });
    return topLevel ? HostsLines::TopLevel : HostsLines::None;
}

bool isUsablePattern(const QString& stored)
{
    const QString text = trimWhitespaceAndNewlines(stored);
    const RuleType type = detectTrimmed(text);
    return faultOf(stored, type, asciiFormOf(text, type).has_value()) == PatternFault::None;
}

bool hasAsciiForm(const QString& stored)
{
    const QString text = trimWhitespaceAndNewlines(stored);
    return asciiFormOf(text, detectTrimmed(text)).has_value();
}

bool isUsableName(const QString& text)
{
    return !hasControlCharacter(text);
}

QString reduceToHost(const QString& pattern)
{
    return reduceTrimmed(trimWhitespaceAndNewlines(pattern));
}

RuleType detect(const QString& pattern)
{
    return detectTrimmed(trimWhitespaceAndNewlines(pattern));
}

bool looksLikeDomain(const QString& text)
{
    const QRegularExpression& regex = domainRegex();
    if (!regex.isValid())
        return false;
    if (regex.match(text).hasMatch())
        return true;
    // A name in another script is one as its ASCII form is ("中文网.com" as "xn--fiq228c5hs.com"); a text
    // without anything IDNA reads as a dot is none, and needs no conversion.
    if (DomainName::isAscii(text) || !DomainName::hasDot(text))
        return false;
    const std::optional<QString> ascii = DomainName::ascii(text);
    return ascii && regex.match(*ascii).hasMatch();
}

QString preview(const QString& pattern)
{
    const QString t = trimWhitespaceAndNewlines(pattern);
    return previewOf(t, detectTrimmed(t));
}

QString preview(const ClassifiedPattern& pattern)
{
    return previewOf(trimWhitespaceAndNewlines(pattern.stored), pattern.type);
}

QStringList parseExceptions(const QString& text)
{
    QStringList pieces;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype pieceStart = 0;
    qsizetype start = 0;
    auto flush = [&](qsizetype end) {
        const QString piece = trimWhitespace(text.mid(pieceStart, end - pieceStart));
        if (!piece.isEmpty())
            pieces.append(piece);
    };
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (isSeparator(QStringView(text).mid(start, end - start))) {
            flush(start);
            pieceStart = end;
        }
        start = end;
    }
    flush(text.size());
    return pieces;
}

} // namespace tolvane::RuleDetection
