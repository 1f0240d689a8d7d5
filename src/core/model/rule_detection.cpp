#include "model/rule_detection.h"

#include "base/text.h"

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

} // namespace

RuleType detect(const QString& pattern)
{
    const QString trimmed = trimWhitespaceAndNewlines(pattern);
    if (trimmed.isEmpty())
        return RuleType::Domain;
    if (trimmed.contains(u'*'))
        return RuleType::Wildcard;
    return looksLikeDomain(trimmed) ? RuleType::Domain : RuleType::Keyword;
}

bool looksLikeDomain(const QString& text)
{
    const QRegularExpression& regex = domainRegex();
    if (!regex.isValid())
        return false;
    return regex.match(text).hasMatch();
}

QString preview(const QString& pattern)
{
    const QString t = trimWhitespaceAndNewlines(pattern);
    if (t.isEmpty())
        return QStringLiteral("输入后自动识别匹配方式");
    switch (detect(t)) {
    case RuleType::Domain:
        return QStringLiteral("匹配 ") + t + QStringLiteral(" 及其子域名的所有页面");
    case RuleType::Wildcard:
        return QStringLiteral("匹配 ") + t + QStringLiteral(" 对应的所有域名");
    case RuleType::Keyword:
        return QStringLiteral("匹配标题 / 地址含「") + t + QStringLiteral("」的页面");
    }
    return {};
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
