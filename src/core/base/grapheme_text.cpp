/*
 * Searches text so that matches count only between user-perceived characters. The constructor
 * works out the boundaries once, and each search then checks QString's plain matches against them
 * through isBoundary.
 */
#include "base/grapheme_text.h"

#include <algorithm>

namespace tolvane {
namespace {

// In ASCII only a carriage return and the line feed after it form one character.
bool everyPositionIsABoundary(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80 && c != u'\r'; });
}

} // namespace

GraphemeText::GraphemeText(const QString& text)
    : m_text(text)
{
    if (everyPositionIsABoundary(m_text))
        return;
    // One flag more than there are UTF-16 units, because the end of the text is a position too:
    // "e" with a combining accent has size 2 and the flags true, false, true.
    m_boundaries.assign(size_t(m_text.size()) + 1, false);
    m_boundaries[0] = true;
    forEachGrapheme(m_text, [&](qsizetype, qsizetype end) {
        m_boundaries[size_t(end)] = true;
        return true;
    });
}

bool GraphemeText::isBoundary(qsizetype position) const
{
    if (position < 0 || position > m_text.size())
        return false;
    return m_boundaries.empty() || m_boundaries[size_t(position)];
}

qsizetype GraphemeText::indexOf(QStringView piece, qsizetype from) const
{
    // Moves on by a single unit after a rejected match, so one that overlaps it is still found.
    for (qsizetype at = m_text.indexOf(piece, from); at >= 0; at = m_text.indexOf(piece, at + 1)) {
        if (isBoundary(at) && isBoundary(at + piece.size()))
            return at;
    }
    return -1;
}

bool GraphemeText::startsWith(QStringView piece) const
{
    return m_text.startsWith(piece) && isBoundary(piece.size());
}

bool GraphemeText::endsWith(QStringView piece, qsizetype from) const
{
    const qsizetype at = m_text.size() - piece.size();
    return at >= from && m_text.endsWith(piece) && isBoundary(at);
}

} // namespace tolvane
