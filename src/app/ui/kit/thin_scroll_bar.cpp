/*
 * Replaces the look and geometry of a Qt scroll bar while leaving its mouse handling and scrolling
 * to QScrollBar. A private style computes where the handle and the paging areas lie, and Qt asks
 * that style when it handles clicks and drags. paintEvent() takes the handle's place from the same
 * style, so what is drawn and what can be grabbed stay together. Each bar owns its own style
 * object.
 */
#include "ui/kit/thin_scroll_bar.h"

#include "ui/kit/palette_context.h"

#include <algorithm>

#include <QAbstractScrollArea>
#include <QCommonStyle>
#include <QPainter>
#include <QStyleOptionSlider>

namespace tolvane {
namespace {

constexpr int handleInset = 2;

// The bar's geometry for Qt's mouse handling and sizing: the whole lane is the groove, the handle's
// length shows the part in view, and there are no arrow buttons.
class ThinScrollBarStyle : public QCommonStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_ScrollBarExtent)
            return ThinScrollBar::extent;
        if (metric == PM_ScrollBarSliderMin)
            return ThinScrollBar::minimumHandle;
        return QCommonStyle::pixelMetric(metric, option, widget);
    }

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override
    {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || !bar)
            return QCommonStyle::subControlRect(control, option, part, widget);
        const QRect lane = bar->rect;
        const bool horizontal = bar->orientation == Qt::Horizontal;
        const int length = horizontal ? lane.width() : lane.height();
        // Widened to 64 bits because both the span between the limits and page * length below can
        // exceed an int.
        const qint64 range = qint64(bar->maximum) - bar->minimum;
        const qint64 page = std::max(bar->pageStep, 1);
        // The handle takes the page's share of the whole content: with a lane of 200, a range of
        // 300 and a page of 100 it is 100 * 200 / 400 = 50 long. At position 150 it starts at 75,
        // leaving 75 px on either side for paging.
        const int wanted = range > 0 ? int(page * length / (range + page)) : length;
        // A lane shorter than the minimum handle lowers the lower bound to its own length, since
        // std::clamp needs its bounds in order.
        const int handle = std::clamp(wanted, std::min(length, ThinScrollBar::minimumHandle), std::max(length, 0));
        const int start =
            sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - handle, bar->upsideDown);
        const auto span = [&](int from, int size) {
            return horizontal ? QRect(lane.x() + from, lane.y(), size, lane.height())
                              : QRect(lane.x(), lane.y() + from, lane.width(), size);
        };
        switch (part) {
        case SC_ScrollBarGroove:
            return lane;
        case SC_ScrollBarSlider:
            return span(start, handle);
        case SC_ScrollBarSubPage:
            return span(0, start);
        case SC_ScrollBarAddPage:
            return span(start + handle, length - start - handle);
        default:
            return {}; // no arrow buttons, no first and last
        }
    }
};

} // namespace

ThinScrollBar::ThinScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent)
{
    auto* style = new ThinScrollBarStyle;
    // QWidget::setStyle() does not take ownership, so the bar is made the parent that deletes the
    // style.
    style->setParent(this);
    setStyle(style);
    // Hover tracking repaints the bar when the pointer enters or leaves, which the handle's colour
    // depends on.
    setAttribute(Qt::WA_Hover);
    // Only the handle is painted, so the bar must not claim to fill its whole area; what lies
    // behind it shows through.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(false);
}

void ThinScrollBar::install(QAbstractScrollArea* area)
{
    area->setVerticalScrollBar(new ThinScrollBar(Qt::Vertical, area));
}

void ThinScrollBar::paintEvent(QPaintEvent*)
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    if (option.maximum <= option.minimum)
        return;
    const Palette& palette = PaletteContext::of(this);
    const QRect lane = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    // The inset narrows only the drawing: a 10 px lane shows a 6 px handle, but the full width can
    // still be grabbed.
    const QRectF handle = QRectF(lane).adjusted(handleInset, handleInset, -handleInset, -handleInset);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isSliderDown() || underMouse() ? palette.muted : palette.border);
    const qreal radius = std::min(handle.width(), handle.height()) / 2;
    painter.drawRoundedRect(handle, radius, radius);
}

} // namespace tolvane
