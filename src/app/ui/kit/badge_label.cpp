/*
 * Paints a small label whose size follows its content. Changes to the text or icon go through
 * `relayout`, which measures again and fixes the new size, while a change of tone only repaints.
 * `sizeHint` and `paintEvent` build the same `IconTitle`, and must keep doing so for the measured
 * width to fit what is drawn.
 */
#include "ui/kit/badge_label.h"

#include "ui/kit/color.h"
#include "ui/kit/decorations.h"
#include "ui/kit/icon_title.h"
#include "ui/kit/kit_accessibility.h"
#include "ui/kit/palette_context.h"
#include "ui/kit/typo.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

namespace tolvane {
namespace {
constexpr int badgeHeight = 20;
constexpr int badgePadding = 8;
constexpr qreal badgeIconGap = 4;

// Built on the first call and then shared by all badges, for measuring as well as painting.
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
    // The accessible name takes the text as given, not the upper-case form that is painted.
    updateAccessibleName(this, m_text);
    setFixedSize(sizeHint());
    updateGeometry();
    update();
}

BadgeLabel::Colors BadgeLabel::colors(BadgeTone tone, const Palette& palette)
{
    // The toned variants derive text, fill and outline from one palette role, with an outline 1 px
    // wide.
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
    // Reached only by a value outside the enum.
    return {};
}

QSize BadgeLabel::sizeHint() const
{
    const IconTitle content{m_icon, m_iconSize, badgeIconGap, shownText(), badgeFont()};
    // Rounded up so that a fraction of a pixel is not cut off: a content width of 31.2 gives 32 +
    // 2 × 8 = 48.
    return {int(std::ceil(content.width())) + 2 * badgePadding, badgeHeight};
}

void BadgeLabel::paintEvent(QPaintEvent*)
{
    const Colors c = colors(m_tone, PaletteContext::of(this));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Decorations::paintBox(painter, QRectF(rect()), c.fill, c.outline, 3, c.outlineWidth);
    IconTitle{m_icon, m_iconSize, badgeIconGap, shownText(), badgeFont()}.paint(painter, QRectF(rect()), c.text);
}

} // namespace tolvane
