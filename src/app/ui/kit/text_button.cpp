#include "ui/kit/text_button.h"

#include "ui/kit/icon.h"
#include "ui/kit/palette_context.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

namespace tolvane {
namespace {
constexpr qreal iconGap = 6;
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
    const QFontMetricsF metrics(ToneStyle::font(m_small));
    qreal content = metrics.horizontalAdvance(m_title);
    if (m_icon)
        content += m_iconSize + (m_title.isEmpty() ? 0 : iconGap);
    return {int(std::ceil(content)) + 2 * ToneStyle::horizontalPadding(m_small), ToneStyle::height(m_small)};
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
    const qreal pressed = isEnabled() ? m_pressed->value() : 0;
    qreal opacity = m_opacity * (1 - 0.08 * pressed);
    if (!isEnabled() && m_dimsWhenDisabled)
        opacity *= 0.5;
    painter.setOpacity(opacity);
    const QRectF frame = QRectF(rect());
    ToneStyle::paintFrame(painter, frame, m_tone, palette, pressed);

    const QColor text = ToneStyle::colors(m_tone, palette).text;
    const QFont& font = ToneStyle::font(m_small);
    const QFontMetricsF metrics(font);
    const qreal titleWidth = metrics.horizontalAdvance(m_title);
    const qreal iconPart = m_icon ? m_iconSize + (m_title.isEmpty() ? 0 : iconGap) : 0;
    qreal x = (width() - (titleWidth + iconPart)) / 2;
    if (m_icon) {
        Icon::paint(painter, *m_icon, QRectF(x, (height() - m_iconSize) / 2, m_iconSize, m_iconSize), text);
        x += iconPart;
    }
    painter.setFont(font);
    painter.setPen(text);
    painter.drawText(QRectF(x, 0, titleWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, m_title);
}

} // namespace tolvane
