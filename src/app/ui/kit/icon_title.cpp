/*
 * Measures and paints an optional icon and a title as one row. Painting centres the row by the
 * same width that callers can query, so gap and icon size must count alike in both.
 */
#include "ui/kit/icon_title.h"

#include "ui/kit/icon.h"

#include <QFontMetricsF>
#include <QPainter>

namespace tolvane {

qreal IconTitle::width() const
{
    const qreal text = QFontMetricsF(font).horizontalAdvance(title);
    return icon ? text + iconSize + (title.isEmpty() ? 0 : gap) : text;
}

void IconTitle::paint(QPainter& painter, const QRectF& area, const QColor& color) const
{
    qreal x = area.left() + (area.width() - width()) / 2;
    if (icon) {
        Icon::paint(painter, *icon, QRectF(x, area.top() + (area.height() - iconSize) / 2, iconSize, iconSize), color);
        x += iconSize + (title.isEmpty() ? 0 : gap);
    }
    // Restores the caller's font and pen afterwards.
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRectF(x, area.top(), area.right() - x, area.height()), Qt::AlignLeft | Qt::AlignVCenter, title);
    painter.restore();
}

} // namespace tolvane
