/*
 * Sizes and paints a button as one centred row of optional icon and title at a fixed height. Each
 * paint looks up the tone's colours in the current palette, and m_hot, driven by hoverChanged(),
 * blends the resting background into the hover one. sizeHint() and paintEvent() add up the same
 * font, glyph and gap widths, so a change to one has to be made in both.
 */
#include "ui/wall/wall_button.h"

#include "ui/kit/color.h"
#include "ui/kit/decorations.h"
#include "ui/kit/icon.h"
#include "ui/kit/metrics.h"
#include "ui/kit/palette_context.h"
#include "ui/kit/typo.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

namespace tolvane {
namespace {

constexpr int buttonHeight = 38;
constexpr int sidePadding = 16;
constexpr qreal glyphSize = 13;
constexpr qreal iconGap = 6;

// Built on first use rather than at program start, since fonts need the application object.
const QFont& wallButtonFont()
{
    static const QFont f = Typo::ui(13, QFont::DemiBold);
    return f;
}

struct ToneColors {
    QColor foreground;
    QColor background;
    QColor hoverBackground;
    QColor border; // transparent for primary
};

ToneColors colors(WallTone tone, const Palette& p)
{
    switch (tone) {
    case WallTone::Primary:
        return {p.accentOn, p.accent, p.accentHover(), Qt::transparent};
    case WallTone::Danger:
        return {p.danger, Qt::transparent, Color::withOpacity(p.danger, 0.12), Color::withOpacity(p.danger, 0.5)};
    case WallTone::Ghost:
        return {p.fg2, Qt::transparent, p.surfaceWarm, p.border};
    }
    // The switch handles every tone, so this only serves a value outside the enum.
    return {};
}

} // namespace

WallButton::WallButton(const QString& title, std::optional<IconID> icon, WallTone tone, QWidget* parent)
    : KitButton(parent)
    , m_title(title)
    , m_icon(icon)
    , m_tone(tone)
    , m_hot(new MotionValue(this, 0))
{
    setFont(wallButtonFont());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void WallButton::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    // The Fixed size policy holds the button to its hint, so a new title needs a new layout pass.
    updateGeometry();
    update();
}

QSize WallButton::sizeHint() const
{
    // A title 52 px wide gives 52 + 32 = 84 px, and 84 + 13 + 6 = 103 px with an icon.
    qreal width = QFontMetricsF(wallButtonFont()).horizontalAdvance(m_title) + 2 * sidePadding;
    if (m_icon)
        width += glyphSize + iconGap;
    return {int(std::ceil(width)), buttonHeight};
}

void WallButton::hoverChanged()
{
    m_hot->setTarget(isHot() ? 1 : 0);
}

void WallButton::paintEvent(QPaintEvent*)
{
    const ToneColors c = colors(m_tone, PaletteContext::of(this));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1 : 0.5);
    // Disabled, the blend is held at 0, so a hover still in progress does not show.
    Decorations::paintBox(painter, rect(),
                          Color::mixed(c.background, c.hoverBackground, isEnabled() ? m_hot->value() : 0), c.border,
                          Metrics::radiusSm);
    const qreal textWidth = QFontMetricsF(wallButtonFont()).horizontalAdvance(m_title);
    const qreal content = textWidth + (m_icon ? glyphSize + iconGap : 0);
    qreal x = (width() - content) / 2;
    if (m_icon) {
        Icon::paint(painter, *m_icon, QRectF(x, (buttonHeight - glyphSize) / 2, glyphSize, glyphSize), c.foreground);
        x += glyphSize + iconGap;
    }
    painter.setFont(wallButtonFont());
    painter.setPen(c.foreground);
    // The spare pixel keeps rounding from cutting the end of the title.
    painter.drawText(QRectF(x, 0, textWidth + 1, buttonHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     m_title);
}

} // namespace tolvane
