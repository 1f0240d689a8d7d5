/*
 * Draws a button with an optional icon and a title, sized and coloured through ToneStyle. The
 * setters store a value, then ask for a repaint or, where the size may depend on it, go through
 * relayout(). content() rebuilds the icon and title from the current fields, and both sizeHint()
 * and paintEvent() use it, so the measured width fits what is painted. The pressed and released
 * signals drive an animated value that paintEvent() reads.
 */
#include "ui/kit/text_button.h"

#include "ui/kit/icon.h"
#include "ui/kit/palette_context.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

namespace tolvane {
namespace {
constexpr qreal buttonIconGap = 6;
}

TextButton::TextButton(const QString& title, ButtonTone tone, bool small, QWidget* parent)
    : KitButton(parent)
    , m_title(title)
    , m_tone(tone)
    , m_small(small)
    , m_pressed(new MotionValue(this, 0))
{
    connect(this, &QAbstractButton::pressed, this, [this] { m_pressed->setTarget(1); });
    connect(this, &QAbstractButton::released, this, [this] { m_pressed->setTarget(0); });
    relayout();
}

void TextButton::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    relayout();
}

void TextButton::setIcon(std::optional<IconID> icon)
{
    if (icon == m_icon)
        return;
    m_icon = icon;
    relayout();
}

void TextButton::setIconSize(qreal size)
{
    m_iconSize = size;
    relayout();
}

void TextButton::setTone(ButtonTone tone)
{
    // The tone takes no part in height, padding or font, so a repaint is enough.
    m_tone = tone;
    update();
}

void TextButton::setSmall(bool small)
{
    if (small == m_small)
        return;
    m_small = small;
    relayout();
}

void TextButton::setDimsWhenDisabled(bool dims)
{
    m_dimsWhenDisabled = dims;
    update();
}

void TextButton::setOpacity(qreal opacity)
{
    m_opacity = opacity;
    update();
}

void TextButton::relayout()
{
    setFixedHeight(ToneStyle::height(m_small));
    updateGeometry();
    update();
}

QSize TextButton::sizeHint() const
{
    return {int(std::ceil(content().width())) + 2 * ToneStyle::horizontalPadding(m_small), ToneStyle::height(m_small)};
}

QSize TextButton::minimumSizeHint() const
{
    return sizeHint();
}

void TextButton::paintEvent(QPaintEvent*)
{
    const Palette& palette = PaletteContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A button disabled in mid-press drops the pressed look at once, whatever value the animation
    // has reached.
    const qreal pressed = isEnabled() ? m_pressed->value() : 0;
    // Fully pressed, an owner opacity of 1 becomes 1 - 0.08 = 0.92.
    qreal opacity = m_opacity * (1 - 0.08 * pressed);
    if (!isEnabled() && m_dimsWhenDisabled)
        opacity *= 0.5;
    painter.setOpacity(opacity);
    const QRectF frame = QRectF(rect());
    ToneStyle::paintFrame(painter, frame, m_tone, palette, pressed);

    content().paint(painter, frame, ToneStyle::colors(m_tone, palette).text);
}

IconTitle TextButton::content() const
{
    return {m_icon, m_iconSize, buttonIconGap, m_title, ToneStyle::font(m_small)};
}

} // namespace tolvane
