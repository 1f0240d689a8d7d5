#pragma once

#include <vector>

#include <QString>
#include <QStringView>
#include <QTextBoundaryFinder>

namespace tolvane {

// Calls `visit(start, end)` for each user-perceived character (extended grapheme cluster) of the text in
// turn, for as long as it returns true.
template <typename Visit>
void forEachGrapheme(const QString& text, Visit visit)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (!visit(start, end))
            return;
        start = end;
    }
}

// A text searched on the boundaries of its user-perceived characters (extended grapheme clusters): a piece
// is found only where it starts and ends between two of them, so "e" is not found in "e" with a combining
// accent, nor one flag inside a pair of them.
class GraphemeText {
public:
    explicit GraphemeText(const QString& text);

    const QString& text() const { return m_text; }
    bool isBoundary(qsizetype position) const;
    // The first occurrence of `piece` at or after `from` that starts and ends on boundaries, or -1.
    qsizetype indexOf(QStringView piece, qsizetype from = 0) const;
    bool contains(QStringView piece) const { return indexOf(piece) >= 0; }
    bool startsWith(QStringView piece) const;
    // Whether the text ends with `piece`, beginning at or after `from` and on a boundary.
    bool endsWith(QStringView piece, qsizetype from = 0) const;

private:
    QString m_text;
    // Empty when every position is a boundary, as in plain ASCII.
    std::vector<bool> m_boundaries;
};

} // namespace tolvane
