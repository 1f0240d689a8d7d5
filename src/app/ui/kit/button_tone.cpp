/*
 * Turns a button tone and a size flag into the colours, height, padding and font of a text button,
 * and paints its frame. paintFrame() asks colors() again on every call, so no colour is kept
 * between paints and each frame follows the palette passed in.
 */
#include "ui/kit/button_tone.h"

#include "ui/kit/color.h"
#include "ui/kit/decorations.h"
#include "ui/kit/metrics.h"
#include "ui/kit/typo.h"

#include <QPainter>
#include <QPainterPath>

namespace tolvane::ToneStyle {

Colors colors(ButtonTone tone, const Palette& palette)
{
    // Zero alpha with the surface's own channels, because paintFrame() blends channels as well as
    // alpha: an opaque surface half pressed gives that same colour at alpha 0.5, with no dark tint
    // on the way.
    const QColor clear = Color::withOpacity(palette.surface, 0);
    switch (tone) {
    case ButtonTone::Primary:
        return {palette.accentOn, palette.accent, palette.accentActive(), false};
    case ButtonTone::Secondary:
        return {palette.fg, palette.surfaceWarm, Color::pressed(palette.surfaceWarm), true};
    case ButtonTone::Ghost:
        return {palette.muted, clear, palette.surface, true};
    case ButtonTone::Danger:
        return {palette.danger, Color::withOpacity(palette.danger, 0), palette.wash(palette.danger), true};
    }
    return {};
}

int height(bool small)
{
    return small ? Metrics::controlHeightSmall : Metrics::controlHeight;
}

int horizontalPadding(bool small)
{
    return small ? 10 : 14;
}

const QFont& font(bool small)
{
    return small ? Typo::buttonSmall() : Typo::button();
}

void paintFrame(QPainter& painter, const QRectF& rect, ButtonTone tone, const Palette& palette, qreal pressed)
{
    const Colors c = colors(tone, palette);
    Decorations::paintBox(painter, rect, Color::mixed(c.background, c.pressedBackground, pressed),
                          c.bordered ? palette.border : QColor(), Metrics::radiusSm);
}

} // namespace tolvane::ToneStyle
