/*
 * Draws an icon's vector elements in one colour, filled or stroked, scaled to a square. The widget
 * keeps itself at a fixed size and paints through the static paint(), which works just as well on
 * any other painter and rectangle.
 */
#include "ui/kit/icon.h"

#include "ui/kit/icon_geometry.h"
#include "ui/kit/kit_accessibility.h"
#include "ui/kit/palette_context.h"

#include <cmath>

#include <QPainter>

namespace tolvane {

Icon::Icon(IconID id, qreal size, qreal strokeWidth, QWidget* parent)
    : QWidget(parent)
    , m_id(id)
    , m_size(size)
    , m_strokeWidth(strokeWidth)
{
    installKitAccessibility();
    // Clicks pass through to the widget underneath, such as a button the icon lies on.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // A size of 13.5 makes the widget 14 wide; paintEvent() then centres the 13.5 square with 0.25
    // free on each side.
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
}

void Icon::setId(IconID id)
{
    if (id == m_id)
        return;
    m_id = id;
    update();
}

void Icon::setIconSize(qreal size)
{
    m_size = size;
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    update();
}

void Icon::setStrokeWidth(qreal strokeWidth)
{
    m_strokeWidth = strokeWidth;
    update();
}

void Icon::setColor(const PaletteColor& color)
{
    m_color = color;
    update();
}

QSize Icon::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void Icon::paint(QPainter& painter, IconID id, const QRectF& rect, const QColor& color, qreal strokeWidth)
{
    const qreal side = std::min(rect.width(), rect.height());
    // Written as a negation so that a side that is not a number stops here as well as a zero or
    // negative one.
    if (!(side > 0))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, strokeWidth * side / 24.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    for (const IconElement& element : IconGeometry::elements(id)) {
        const QPainterPath path = IconGeometry::fitted(element.path, rect);
        if (element.kind == IconElement::Kind::Stroke) {
            painter.strokePath(path, pen);
        } else {
            painter.fillPath(path, color);
        }
    }
    painter.restore();
}

void Icon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF square((width() - m_size) / 2, (height() - m_size) / 2, m_size, m_size);
    paint(painter, m_id, square, m_color.resolve(PaletteContext::of(this)), m_strokeWidth);
}

} // namespace tolvane
