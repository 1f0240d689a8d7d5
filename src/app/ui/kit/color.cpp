/*
 * Builds colours from packed integers and derives new ones by blending in sRGB or scaling alpha.
 * lifted() and pressed() are fixed blends made with mixed(), so they share its handling of invalid
 * colours.
 */
#include "ui/kit/color.h"

#include <algorithm>

namespace tolvane::Color {

QColor fromHex(quint32 hex)
{
    return QColor::fromRgb(int((hex >> 16) & 0xFF), int((hex >> 8) & 0xFF), int(hex & 0xFF));
}

QColor fromArgb(quint32 argb)
{
    // The alpha sits in the top byte but is the last argument: 0x80FF0000 gives red 255 and alpha
    // 128.
    return QColor::fromRgb(int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF),
                           int((argb >> 24) & 0xFF));
}

QColor mixed(const QColor& color, const QColor& other, double amount)
{
    if (!color.isValid() || !other.isValid())
        return color;
    const QColor a = color.toRgb();
    const QColor b = other.toRgb();
    const double t = std::min(std::max(amount, 0.0), 1.0);
    auto lerp = [t](float from, float to) { return from + (to - from) * t; };
    return QColor::fromRgbF(lerp(a.redF(), b.redF()), lerp(a.greenF(), b.greenF()), lerp(a.blueF(), b.blueF()),
                            lerp(a.alphaF(), b.alphaF()));
}

QColor lifted(const QColor& color)
{
    return mixed(color, Qt::white, 0.06);
}

QColor pressed(const QColor& color)
{
    // Black is opaque, so alpha moves too: a fully transparent colour comes back with alpha 0.14.
    return mixed(color, Qt::black, 0.14);
}

QColor withOpacity(const QColor& color, double opacity)
{
    QColor result = color.toRgb();
    result.setAlphaF(float(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
    return result;
}

} // namespace tolvane::Color
