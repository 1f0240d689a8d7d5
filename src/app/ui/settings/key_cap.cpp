/*
 * Paints one key name centred on a filled, rounded cap. The widget has a fixed size worked out
 * from the text, and is 1 px taller than the cap to leave room for the outline's lower edge.
 */
#include "ui/settings/key_cap.h"

#include "ui/kit/decorations.h"
#include "ui/kit/palette_context.h"
#include "ui/kit/typo.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

namespace tolvane {
namespace {

constexpr int capHeight = 22;
constexpr int minWidth = 24;
constexpr int sidePadding = 6;
constexpr qreal radius = 3;

} // namespace

KeyCap::KeyCap(const QString& key, QWidget* parent)
    : QWidget(parent)
    , m_key(key)
{
    setFont(Typo::kbd());
    setAccessibleName(key);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize KeyCap::sizeHint() const
{
    const qreal text = QFontMetricsF(font()).horizontalAdvance(m_key);
    // Text 8.2 px wide needs 9 + 12 = 21 and gets the minimum of 24; text 20.5 px wide gets 21 +
    // 12 = 33. The height is 22 + 1 = 23.
    return {std::max(minWidth, int(std::ceil(text)) + 2 * sidePadding), capHeight + 1};
}

void KeyCap::paintEvent(QPaintEvent*)
{
    const Palette& palette = PaletteContext::of(this);
    QPainter painter(this);
    const QRectF cap(0, 0, width(), capHeight);
    Decorations::paintBox(painter, cap, palette.surfaceWarm, QColor(), radius);
    // The outline is a second box, 23 px high against the fill's 22, so its bottom edge falls
    // below the fill.
    Decorations::paintBox(painter, cap.adjusted(0, 0, 0, 1), QColor(), palette.border, radius);
    painter.setPen(palette.fg);
    painter.drawText(QRectF(0, 0, width(), capHeight), Qt::AlignCenter, m_key);
}

} // namespace tolvane
