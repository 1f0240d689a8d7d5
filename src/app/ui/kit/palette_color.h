#pragma once

#include "ui/kit/palette.h"

#include <functional>

#include <QColor>

namespace tolvane {

// A colour named by how it is taken from the current palette (a role, or a blend of roles), so a widget that
// stores one is recoloured by a theme change without being told.
class PaletteColor {
public:
    // A role: PaletteColor(&Palette::muted).
    PaletteColor(QColor Palette::*role);
    // A derived colour: PaletteColor([](const Palette& p) { return p.tint(p.accent); }).
    explicit PaletteColor(std::function<QColor(const Palette&)> pick);
    // The same colour in every theme.
    static PaletteColor fixed(const QColor& color);

    QColor resolve(const Palette& palette) const;

private:
    std::function<QColor(const Palette&)> m_pick;
};

} // namespace tolvane
