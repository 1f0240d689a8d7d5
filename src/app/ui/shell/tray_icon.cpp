/*
 * Paints the tray's shield with QPainter at six pixel sizes and gathers the pixmaps in one QIcon,
 * each drawn from the same path, so its lines are not stretched from another size.
 */
#include "ui/shell/tray_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tolvane {
namespace {

// The shield outline on the icon set's 24-unit grid.
QPainterPath shieldPath()
{
    QPainterPath path;
    path.moveTo(12, 3);
    path.lineTo(19, 5.8);
    path.lineTo(19, 11);
    path.cubicTo(19, 15.6, 16, 19.2, 12, 21);
    path.cubicTo(8, 19.2, 5, 15.6, 5, 11);
    path.lineTo(5, 5.8);
    path.closeSubpath();
    return path;
}

QPixmap shieldPixmap(int size, bool active, const QColor& ink)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The scale applies to the pen too: at 48 px the factor is 2, so the 1.6 outline becomes 3.2
    // px wide.
    painter.scale(size / 24.0, size / 24.0);
    const QPainterPath shield = shieldPath();
    if (active) {
        painter.save();
        // x = 12 is the shield's axis, so only the left half fills; restore() lifts the clip
        // before the full outline is drawn.
        painter.setClipRect(QRectF(0, 0, 12, 24));
        painter.fillPath(shield, ink);
        painter.restore();
    }
    QPen pen(ink, 1.6);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.drawPath(shield);
    return pixmap;
}

} // namespace

QIcon trayShieldIcon(bool active, const QColor& ink)
{
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(shieldPixmap(size, active, ink));
    return icon;
}

} // namespace tolvane
