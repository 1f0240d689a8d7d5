/*
 * Wraps items into rows by their size hints. arrange() breaks the rows, sizeThatFits() adds them
 * up to a size and place() turns them into rectangles, all on plain sizes without state. The
 * QLayout overrides feed these with the sizes of the items that are not empty and take care of the
 * margins. Measuring and placing share arrange(), so at the same width they break at the same
 * items. The layout owns its items until takeAt() hands them out.
 */
#include "ui/kit/flow_layout.h"

#include <cmath>
#include <limits>

#include <QWidget>

namespace tolvane {

std::vector<FlowLayout::Row> FlowLayout::arrange(const QList<QSizeF>& sizes, qreal maxWidth, qreal spacing)
{
    std::vector<Row> rows;
    Row current;
    for (int i = 0; i < int(sizes.size()); ++i) {
        const qreal w = sizes.at(i).width();
        const qreal h = sizes.at(i).height();
        // With a width of 100, spacing 8 and items 50, 40 and 30 wide, the second makes 50 + 8 +
        // 40 = 98 and fits; the third would make 136, so the rows are {0, 1} and {2}.
        const qreal candidate = current.indices.isEmpty() ? w : current.width + spacing + w;
        // The row is empty only for the very first item, which is taken however wide it is; later
        // rows begin in the else branch with their item already in them.
        if (candidate <= maxWidth || current.indices.isEmpty()) {
            current.indices.append(i);
            current.width = candidate;
            current.height = std::max(current.height, h);
        } else {
            rows.push_back(current);
            current = Row{{i}, w, h};
        }
    }
    // The loop stores a row only when the next one starts, so the last is added here. An empty
    // list gives no rows.
    if (!current.indices.isEmpty())
        rows.push_back(current);
    return rows;
}

QSizeF FlowLayout::sizeThatFits(const QList<QSizeF>& sizes, std::optional<qreal> proposedWidth, qreal spacing,
                                std::optional<qreal> lineSpacing)
{
    const qreal maxWidth = proposedWidth.value_or(std::numeric_limits<qreal>::infinity());
    const qreal gap = lineSpacing.value_or(spacing);
    qreal height = 0;
    qreal width = 0;
    for (const Row& row : arrange(sizes, maxWidth, spacing)) {
        if (height > 0)
            height += gap;
        // Two rows of 20 and 24 with a gap of 8 need 52.
        height += row.height;
        width = std::max(width, row.width);
    }
    // An item wider than the proposal does not widen the answer: 120 in a proposed 100 reports
    // 100, though place() still gives the item its full 120.
    return {std::min(width, maxWidth), height};
}

QList<QRectF> FlowLayout::place(const QList<QSizeF>& sizes, const QRectF& bounds, qreal spacing,
                                std::optional<qreal> lineSpacing)
{
    QList<QRectF> frames(sizes.size());
    const qreal gap = lineSpacing.value_or(spacing);
    qreal y = bounds.top();
    for (const Row& row : arrange(sizes, bounds.width(), spacing)) {
        qreal x = bounds.left();
        for (int index : row.indices) {
            const QSizeF size = sizes.at(index);
            // In a row 24 high, an item 16 high starts 4 below the row's top.
            frames[index] = QRectF(QPointF(x, y + (row.height - size.height()) / 2), size);
            x += size.width() + spacing;
        }
        y += row.height + gap;
    }
    return frames;
}

FlowLayout::FlowLayout(QWidget* parent, qreal spacing, std::optional<qreal> lineSpacing)
    : QLayout(parent)
    , m_spacing(spacing)
    , m_lineSpacing(lineSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // takeAt() returns null once the list is empty, which ends the loop. Deleting a widget's
    // layout item does not delete the widget.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::setFlowSpacing(qreal spacing)
{
    m_spacing = spacing;
    invalidate();
}

void FlowLayout::setLineSpacing(std::optional<qreal> lineSpacing)
{
    m_lineSpacing = lineSpacing;
    invalidate();
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
    invalidate();
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    // value() gives null for an index out of range, which is how callers walking a QLayout find
    // its end.
    return m_items.value(index);
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

QList<QSizeF> FlowLayout::itemSizes() const
{
    QList<QSizeF> sizes;
    for (QLayoutItem* item : m_items) {
        // Hidden widgets take no place, like a view that is not in the tree.
        if (!item->isEmpty())
            sizes.append(QSizeF(item->sizeHint()));
    }
    return sizes;
}

int FlowLayout::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    // The rows get only the width between the margins; the top and bottom margins are added back
    // to the height, which is rounded up so the last row is not cut.
    const QSizeF size = sizeThatFits(itemSizes(), qreal(width - m.left() - m.right()), m_spacing, m_lineSpacing);
    return int(std::ceil(size.height())) + m.top() + m.bottom();
}

QSize FlowLayout::sizeHint() const
{
    const QMargins m = contentsMargins();
    // Without a proposed width everything goes into one row, so the hint is the unwrapped size.
    const QSizeF size = sizeThatFits(itemSizes(), std::nullopt, m_spacing, m_lineSpacing);
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height()))) +
           QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::minimumSize() const
{
    // Never narrower than the widest item, so no item is cut off; the height follows from heightForWidth.
    QSizeF largest;
    for (const QSizeF& size : itemSizes())
        largest = largest.expandedTo(size);
    const QMargins m = contentsMargins();
    return QSize(int(std::ceil(largest.width())), int(std::ceil(largest.height()))) +
           QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    // Must skip the same items as itemSizes(): frames are matched to items by position, and a
    // different filter would give items each other's places.
    QList<QLayoutItem*> shown;
    for (QLayoutItem* item : m_items) {
        if (!item->isEmpty())
            shown.append(item);
    }
    const QList<QRectF> frames = place(itemSizes(), QRectF(inner), m_spacing, m_lineSpacing);
    for (qsizetype i = 0; i < shown.size(); ++i)
        shown.at(i)->setGeometry(frames.at(i).toRect());
}

} // namespace tolvane
