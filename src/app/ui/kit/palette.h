#pragma once

#include "model/enums.h"
#include "ui/kit/tolv_theme.h"

#include <QColor>

namespace tolvane {

// The fifteen colour roles every widget is painted with. Widgets never hold a palette of their own: they read
// the current one through PaletteContext::of(this) each time they paint (see palette_context.h).
struct Palette {
    QColor bg;
    QColor surface;
    QColor surfaceWarm;
    QColor fg;
    QColor fg2;
    QColor muted;
    QColor meta;
    QColor border;
    QColor borderSoft;
    QColor accent;
    QColor accentOn;
    QColor success;
    QColor warn;
    QColor danger;
    QColor raisedShadow;

    Palette() = default;
    explicit Palette(const TolvTheme& theme);

    static const Palette& light();
    static const Palette& dark();
    // The light palette for the light theme, the dark one for every other theme.
    static const Palette& of(AppTheme theme);
    // Black at 40 %, the backdrop behind drawers and dialogs in both themes.
    static QColor scrim();

    QColor accentHover() const;
    QColor accentActive() const;
    QColor tint(const QColor& color) const;
    QColor tintBorder(const QColor& color) const;
    QColor strongBorder(const QColor& color) const;
    QColor wash(const QColor& color) const;
    QColor borderTint(const QColor& color, double amount) const;
    QColor washOverBackground(const QColor& color, double amount = 0.08) const;

    bool operator==(const Palette&) const = default;
};

} // namespace tolvane
