#pragma once

#include <QString>
#include <QStringView>

namespace tolvane {

// White space: the tab and every Unicode space separator (Zs), the ideographic space included.
bool isWhitespace(char32_t c);
// White space and line breaks: the above plus U+000A to U+000D, U+0085, U+2028 and U+2029.
bool isWhitespaceOrNewline(char32_t c);

QString trimWhitespace(const QString& text);
QString trimWhitespaceAndNewlines(const QString& text);
// Spaces and tabs removed from both ends (not other white space, not line breaks).
QString trimSpacesAndTabs(const QString& text);
QStringView trimSpacesAndTabs(QStringView text);

// Whether `c` stands twice in a row somewhere in the text ("a..b" for '.'): one pass, cheaper on short texts than
// a search for the two-character string.
bool holdsTwiceInARow(QStringView text, QChar c);

// Lengths of user texts count user-perceived characters (extended grapheme clusters).
qsizetype graphemeCount(const QString& text);
// The first `limit` user-perceived characters of the text (the whole text when it is shorter).
QString leftGraphemes(const QString& text, qsizetype limit);
// As above, and no more than `units` UTF-16 units, cut on a character boundary: one character may carry any
// number of combining marks. A first character longer than that alone is cut after its last whole code
// point within it. Reads no further into the text than the bound, however long it is.
QString leftGraphemesWithin(const QString& text, qsizetype limit, qsizetype units);

// Line breaks and other control characters as visible escapes (\n, \r, \t, \u001B), so a text that
// came from outside stays on one line of a log.
QString escapeControlCharacters(const QString& text);

// A text reported from outside (a page's host or address, a program's name) as it is kept and shown: without
// the format characters that would reorder or hide what stands around it (bidirectional embeddings,
// overrides, isolates and marks, invisible operators, tags). The two joiners stay: emoji sequences and
// several scripts need them, and they move nothing. Idempotent.
QString withoutFormatCharacters(const QString& text);

} // namespace tolvane
