#include "base/text.h"

#include "base/grapheme_text.h"

#include <algorithm>

namespace tolvane {
namespace {

// Every trimming set lies in the Basic Multilingual Plane, so code units can be tested one by one.
template <class Predicate>
QStringView trimmedView(QStringView text, Predicate isTrimmed)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmed(char32_t(text[begin].unicode())))
        ++begin;
    while (end > begin && isTrimmed(char32_t(text[end - 1].unicode())))
        --end;
    return text.sliced(begin, end - begin);
}

template <class Predicate>
QString trimmed(const QString& text, Predicate isTrimmed)
{
    const QStringView kept = trimmedView(text, isTrimmed);
    return kept.size() == text.size() ? text : kept.toString();
}

bool isSpaceOrTab(char32_t c)
{
    return c == U' ' || c == U'\t';
}

} // namespace

bool isWhitespace(char32_t c)
{
    // In ASCII the space is the only space separator.
    if (c < 0x80)
        return c == U'\t' || c == U' ';
    return QChar::category(c) == QChar::Separator_Space;
}

bool isWhitespaceOrNewline(char32_t c)
{
    return isWhitespace(c) || (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool holdsTwiceInARow(QStringView text, QChar c)
{
    for (qsizetype at = 1; at < text.size(); ++at) {
        if (text[at] == c && text[at - 1] == c)
            return true;
    }
    return false;
}

QString trimWhitespace(const QString& text)
{
    return trimmed(text, isWhitespace);
}

QString trimWhitespaceAndNewlines(const QString& text)
{
    return trimmed(text, isWhitespaceOrNewline);
}

QString trimSpacesAndTabs(const QString& text)
{
    return trimmed(text, isSpaceOrTab);
}

QStringView trimSpacesAndTabs(QStringView text)
{
    return trimmedView(text, isSpaceOrTab);
}

qsizetype graphemeCount(const QString& text)
{
    if (text.isEmpty())
        return 0;
    qsizetype count = 0;
    forEachGrapheme(text, [&](qsizetype, qsizetype) {
        ++count;
        return true;
    });
    return count;
}

QString leftGraphemes(const QString& text, qsizetype limit)
{
    if (limit <= 0)
        return {};
    qsizetype count = 0;
    qsizetype position = 0;
    forEachGrapheme(text, [&](qsizetype, qsizetype end) {
        position = end;
        return ++count < limit;
    });
    return count < limit ? text : text.left(position);
}

QString leftGraphemesWithin(const QString& text, qsizetype limit, qsizetype units)
{
    if (limit <= 0 || units <= 0)
        return {};
    if (text.size() <= std::min(limit, units))
        return text;
    // Whether a boundary stands at a position depends on the code points up to the one there, not on what
    // follows: the bound's own code point, two units at most, is read with the rest.
    const qsizetype seen = std::min(text.size(), units + 2);
    const QStringView head = QStringView(text).left(seen);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, head.data(), head.size());
    qsizetype count = 0;
    qsizetype cut = 0;
    while (count < limit) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1 || next > units)
            break;
        cut = next;
        ++count;
    }
    if (cut > 0)
        return text.left(cut);
    // No whole character fits: a code point is not split.
    cut = units;
    if (cut < text.size() && text.at(cut).isLowSurrogate())
        --cut;
    return text.left(cut);
}

QString escapeControlCharacters(const QString& text)
{
    auto needsEscape = [](char16_t c) { return c < 0x20 || c == 0x7F || c == 0x85 || c == 0x2028 || c == 0x2029; };
    if (std::none_of(text.begin(), text.end(), [&](QChar c) { return needsEscape(c.unicode()); }))
        return text;
    QString result;
    result.reserve(text.size() + 8);
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (!needsEscape(c))
            result += qc;
        else if (c == u'\n')
            result += QStringLiteral("\\n");
        else if (c == u'\r')
            result += QStringLiteral("\\r");
        else if (c == u'\t')
            result += QStringLiteral("\\t");
        else
            result += QStringLiteral("\\u") + QStringLiteral("%1").arg(int(c), 4, 16, QChar(u'0')).toUpper();
    }
    return result;
}

QString withoutFormatCharacters(const QString& text)
{
    auto dropped = [](char32_t c) { return QChar::category(c) == QChar::Other_Format && c != 0x200C && c != 0x200D; };
    // Each code point with the units it takes; a lone surrogate is a code point of its own.
    auto forEach = [&text](auto visit) {
        for (qsizetype i = 0; i < text.size();) {
            const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
            const char32_t c = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : char32_t(text[i].unicode());
            if (!visit(c, QStringView(text).mid(i, pair ? 2 : 1)))
                return false;
            i += pair ? 2 : 1;
        }
        return true;
    };
    // Host names and most texts hold none of them: one pass, nothing copied.
    if (forEach([&](char32_t c, QStringView) { return !dropped(c); }))
        return text;
    QString result;
    result.reserve(text.size());
    forEach([&](char32_t c, QStringView units) {
        if (!dropped(c))
            result += units;
        return true;
    });
    return result;
}

} // namespace tolvane
