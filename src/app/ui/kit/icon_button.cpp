/*
 * Draws a square button whose hover is a motion value with target 0 or 1 instead of a flag. The
 * hover hook only sets the target; painting reads the current value to fade in the background and
 * shift the glyph colour. Colours are resolved from the palette at each paint, so none is kept
 * between paints.
 */
#include "ui/kit/icon_button.h"

#include "ui/kit/color.h"
#include "ui/kit/icon.h"
#include "ui/kit/palette_context.h"

#include <QPainter>

namespace tolvane {

IconButton::IconButton(IconID icon, qreal size, int buttonSize, QWidget* parent)
    : KitButton(parent)
    , m_icon(icon)
    , m_size(size)
    , m_buttonSize(buttonSize)
    , m_hot(new MotionValue(this, 0))
{
    setFixedSize(buttonSize, buttonSize);
}

void IconButton::setIcon(IconID icon)
{
    if (icon == m_icon)
        return;
    m_icon = icon;
    update();
}

void IconButton::setGlyphSize(qreal size)
{
    m_size = size;
    update();
}

void IconButton::setButtonSize(int buttonSize)
{
    m_buttonSize = buttonSize;
    setFixedSize(buttonSize, buttonSize);
}

void IconButton::setTint(std::optional<PaletteColor> tint)
{
    m_tint = std::move(tint);
    update();
}

QSize IconButton::sizeHint() const
{
    return {m_buttonSize, m_buttonSize};
}

void IconButton::hoverChanged()
{
    m_hot->setTarget(isHot() ? 1 : 0);
}

void IconButton::paintEvent(QPaintEvent*)
{
    const Palette& palette = PaletteContext::of(this);
    // A disabled button paints as not hovered at once, whatever the motion value still holds.
    const qreal hot = isEnabled() ? m_hot->value() : 0;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1 : 0.4);
    if (hot > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Color::withOpacity(palette.surfaceWarm, hot));
        painter.drawRoundedRect(QRectF(rect()), Metrics::radiusSm, Metrics::radiusSm);
    }
    const QColor glyph = m_tint ? m_tint->resolve(palette) : Color::mixed(palette.muted, palette.fg, hot);
    // Centres the glyph: size 16 in a 28 px button starts at (28 - 16) / 2 = 6 on both axes.
    const QRectF square((width() - m_size) / 2, (height() - m_size) / 2, m_size, m_size);
    Icon::paint(painter, m_icon, square, glyph);
}

} // namespace tolvane
