#pragma once

#include <QColor>

namespace tolvane::Color {

// Opaque sRGB colour of 0xRRGGBB; the top byte is ignored.
QColor fromHex(quint32 hex);
// sRGB colour of 0xAARRGGBB.
QColor fromArgb(quint32 argb);
// Moves every sRGB component (alpha included) linearly from `color` toward `other`; amount is clamped to 0…1.
// A colour that cannot be expressed in sRGB comes back unchanged.
QColor mixed(const QColor& color, const QColor& other, double amount);
// Mixed toward white by 0.06.
QColor lifted(const QColor& color);
// Mixed toward black by 0.14.
QColor pressed(const QColor& color);
// The colour with its own alpha multiplied by `opacity` (not a mix).
QColor withOpacity(const QColor& color, double opacity);

} // namespace tolvane::Color
