/*
 * Both constructors reduce a colour to one function of the palette, which resolve() runs on each
 * call, so no result is cached across themes.
 */
#include "ui/kit/palette_color.h"

namespace tolvane {

PaletteColor::PaletteColor(QColor Palette::*role)
    : m_pick([role](const Palette& palette) { return palette.*role; })
{
}

PaletteColor::PaletteColor(std::function<QColor(const Palette&)> pick)
    : m_pick(std::move(pick))
{
}

PaletteColor PaletteColor::fixed(const QColor& color)
{
    return PaletteColor([color](const Palette&) { return color; });
}

QColor PaletteColor::resolve(const Palette& palette) const
{
    // An empty function gives an invalid QColor.
    return m_pick ? m_pick(palette) : QColor();
}

} // namespace tolvane
