/*
 * Turns a theme into colour roles and derives further shades from them on request. The constructor
 * copies the colours once, and light() and dark() each keep one instance for of() to choose
 * between. The shade helpers compute their colour anew at every call and store nothing.
 */
#include "ui/kit/palette.h"

#include "ui/kit/color.h"

namespace tolvane {

// The roles meta, accent and success all take the theme's blue, so colour alone does not tell them
// apart.
Palette::Palette(const TolvTheme& theme)
    : bg(theme.bgGray3)
    , surface(theme.cardBg)
    , surfaceWarm(theme.bgGray1)
    , fg(theme.text1)
    , fg2(theme.text2)
    , muted(theme.text3)
    , meta(theme.blue)
    , border(theme.hairline())
    , borderSoft(Color::mixed(theme.cardBg, theme.hairline(), 0.5))
    , accent(theme.blue)
    , accentOn(theme.onBlue())
    , success(theme.blue)
    , warn(theme.attention())
    , danger(theme.red)
    , raisedShadow(theme.shadow)
{
}

const Palette& Palette::light()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const Palette palette(TolvTheme::light());
    return palette;
}

const Palette& Palette::dark()
{
    static const Palette palette(TolvTheme::dark());
    return palette;
}

const Palette& Palette::of(AppTheme theme)
{
    return theme == AppTheme::Light ? light() : dark();
}

QColor Palette::scrim()
{
    return Color::withOpacity(Qt::black, 0.4);
}

QColor Palette::accentHover() const
{
    return Color::mixed(accent, Qt::black, 0.08);
}

QColor Palette::accentActive() const
{
    return Color::mixed(accent, Qt::black, 0.14);
}

QColor Palette::tint(const QColor& color) const
{
    return Color::withOpacity(color, 0.16);
}

QColor Palette::tintBorder(const QColor& color) const
{
    return Color::withOpacity(color, 0.4);
}

QColor Palette::strongBorder(const QColor& color) const
{
    return Color::withOpacity(color, 0.45);
}

QColor Palette::wash(const QColor& color) const
{
    return Color::withOpacity(color, 0.12);
}

QColor Palette::borderTint(const QColor& color, double amount) const
{
    return Color::mixed(border, color, amount);
}

// Starts from this palette's background, so unlike wash() the result does not depend on `color`
// and the amount alone.
QColor Palette::washOverBackground(const QColor& color, double amount) const
{
    return Color::mixed(bg, color, amount);
}

} // namespace tolvane
