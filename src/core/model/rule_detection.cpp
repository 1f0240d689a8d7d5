#include "model/rule_detection.h"

#include "base/text.h"
#include "model/domain_name.h"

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

bool isSeparator(QStringView grapheme)
{
    return grapheme == u"," || grapheme == u"，" || grapheme == u" " || grapheme == u"\t" || grapheme == u"\n";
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

RuleType detectTrimmed(const QString& trimmed)
{
    if (trimmed.isEmpty())
        return RuleType::Domain;
    if (trimmed.contains(u'*'))
        return RuleType::Wildcard;
    return looksLikeDomain(trimmed) ? RuleType::Domain : RuleType::Keyword;
}

std::optional<QString> asciiFormOf(const QString& trimmed, RuleType type)
{
    if (DomainName::isAscii(trimmed) || type == RuleType::Keyword)
        return trimmed;
    return DomainName::ascii(trimmed.toLower());
}

// The checks of isUsablePattern on a pattern whose type and ASCII form are known.
bool usableAs(const QString& stored, RuleType type, bool hasAscii)
{
    if (stored.isEmpty() || hasControlCharacter(stored) || !hasAscii)
        return false;
    if (type != RuleType::Domain)
        return true;
    return !hasWhitespace(stored) && !stored.contains(QStringLiteral(".."));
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
    pattern.stored = reduceTrimmed(pattern.trimmed);
    // A host cut out of an address is trimmed already, but for a space right after the scheme.
    const QString stored = trimWhitespaceAndNewlines(pattern.stored);
    pattern.type = detectTrimmed(stored);
    pattern.ascii = asciiFormOf(stored, pattern.type);
    pattern.usable = usableAs(pattern.stored, pattern.type, pattern.ascii.has_value());
    return pattern;
}

bool isUsablePattern(const QString& stored)
{
    const QString text = trimWhitespaceAndNewlines(stored);
    const RuleType type = detectTrimmed(text);
    return usableAs(stored, type, asciiFormOf(text, type).has_value());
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
