#include "ui/kit/badge_label.h"

#include "ui/kit/color.h"
#include "ui/kit/icon.h"
#include "ui/kit/palette_context.h"
#include "ui/kit/typo.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

namespace tolvane {
namespace {
constexpr int badgeHeight = 20;
constexpr int padding = 8;
constexpr qreal iconGap = 4;

const QFont& badgeFont()
{
    static const QFont font = Typo::withLetterSpacing(Typo::badge(), 0.6);
    return font;
}
} // namespace

BadgeLabel::BadgeLabel(const QString& text, BadgeTone tone, std::optional<IconID> icon, qreal iconSize, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_tone(tone)
    , m_icon(icon)
    , m_iconSize(iconSize)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    relayout();
}

void BadgeLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    relayout();
}

void BadgeLabel::setTone(BadgeTone tone)
{
    m_tone = tone;
    update();
}

void BadgeLabel::setIcon(std::optional<IconID> icon)
{
    m_icon = icon;
    relayout();
}

void BadgeLabel::setIconSize(qreal size)
{
    m_iconSize = size;
    relayout();
}

void BadgeLabel::relayout()
{
    setAccessibleName(m_text);
    setFixedSize(sizeHint());
    updateGeometry();
    update();
}

BadgeLabel::Colors BadgeLabel::colors(BadgeTone tone, const Palette& palette)
{
    auto toned = [&palette](const QColor& role) {
        return Colors{role, palette.tint(role), palette.tintBorder(role), 1};
    };
    switch (tone) {
    case BadgeTone::Neutral:
        return {palette.muted, palette.surfaceWarm, Color::withOpacity(palette.muted, 0), 0};
    case BadgeTone::Accent:
        return toned(palette.accent);
    case BadgeTone::Attention:
        return toned(palette.warn);
    case BadgeTone::Success:
        return toned(palette.success);
    case BadgeTone::Danger:
        return toned(palette.danger);
    }
    return {};
}

QSize BadgeLabel::sizeHint() const
{
    const qreal text = QFontMetricsF(badgeFont()).horizontalAdvance(shownText());
    const qreal icon = m_icon ? m_iconSize + (m_text.isEmpty() ? 0 : iconGap) : 0;
    return {int(std::ceil(text + icon)) + 2 * padding, badgeHeight};
}

void BadgeLabel::paintEvent(QPaintEvent*)
{
    const Colors c = colors(m_tone, PaletteContext::of(this));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(c.fill);
    painter.drawRoundedRect(frame, 3, 3);
    if (c.outlineWidth > 0) {
        painter.setPen(QPen(c.outline, c.outlineWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 2.5, 2.5);
    }
    qreal x = padding;
    if (m_icon) {
        Icon::paint(painter, *m_icon, QRectF(x, (height() - m_iconSize) / 2, m_iconSize, m_iconSize), c.text);
        x += m_iconSize + (m_text.isEmpty() ? 0 : iconGap);
    }
    painter.setFont(badgeFont());
    painter.setPen(c.text);
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

} // namespace tolvane
