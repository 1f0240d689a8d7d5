/*
 * Paints a message bubble together with its shadow inside one fixed-size widget. The size is
 * worked out from the wrapped text, the padding and the shadow's room, so each change of message
 * or maximum width sets it again. bubbleRect() takes the shadow's room off again for painting and
 * placing. Show and hide events keep a flag that announce() uses to avoid telling a fresh toast
 * twice, so call announce() after the message is set and the toast is shown.
 */
#include "ui/kit/toast_view.h"

#include "ui/kit/color.h"
#include "ui/kit/decorations.h"
#include "ui/kit/kit_accessibility.h"
#include "ui/kit/metrics.h"
#include "ui/kit/palette_context.h"
#include "ui/kit/typo.h"

#include <cmath>

#include <QAccessible>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace tolvane {
namespace {
constexpr int toastPadX = 16;
constexpr int toastPadY = 10;
// The bubble stands 18 px above the window's bottom edge: a shadow reaching further down is cut off there
// as a flat band, so it spreads 12 px around a bubble moved 6 px down, fading out on every side.
constexpr int shadowBlur = 24;
constexpr int shadowOffsetY = 6;

const QFont& toastFont()
{
    static const QFont font = Typo::ui(12.5, QFont::DemiBold);
    return font;
}
} // namespace

ToastView::ToastView(const QString& message, QWidget* parent)
    : QWidget(parent)
    , m_message(message)
{
    installKitAccessibility();
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(message);
    setFixedSize(sizeHint());
}

void ToastView::setMessage(const QString& message)
{
    m_message = message;
    setAccessibleName(message);
    setFixedSize(sizeHint());
    update();
}

void ToastView::setMaximumTextWidth(int width)
{
    m_maxTextWidth = width;
    setFixedSize(sizeHint());
}

void ToastView::announce()
{
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
    // Showing the widget has already reported it as shown, so the event is sent by hand only when
    // a toast already on screen is announced again.
    if (isVisible() && !m_justShown) {
        QAccessibleEvent shown(this, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }
    m_justShown = false;
}

void ToastView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_justShown = true;
}

void ToastView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_justShown = false;
}

QMargins ToastView::shadowMargins()
{
    // The blur reaches 12 px each way and the offset moves it 6 px down, giving 12 px at the
    // sides, 6 above and 18 below.
    return {shadowBlur / 2, shadowBlur / 2 - shadowOffsetY, shadowBlur / 2, shadowOffsetY + shadowBlur / 2};
}

QSizeF ToastView::textSize() const
{
    const QFontMetricsF metrics(toastFont());
    // Font and wrap flag must match those in paintEvent(), or the text would break differently
    // from what was measured.
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, m_maxTextWidth, 10000), Qt::TextWordWrap, m_message);
    return bounds.size();
}

QRect ToastView::bubbleRect() const
{
    return rect().marginsRemoved(shadowMargins());
}

QSize ToastView::sizeHint() const
{
    const QSizeF text = textSize();
    const QMargins m = shadowMargins();
    // Rounding up keeps the painted text area from being narrower than the measured text. Text of
    // 100 x 16 gives a widget of 156 x 60 around a bubble of 132 x 36.
    return {int(std::ceil(text.width())) + 2 * toastPadX + m.left() + m.right(),
            int(std::ceil(text.height())) + 2 * toastPadY + m.top() + m.bottom()};
}

void ToastView::paintEvent(QPaintEvent*)
{
    const Palette& palette = PaletteContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bubble = QRectF(bubbleRect());
    // A soft shadow: stacked translucent rounded rectangles below the bubble, fading outward.
    const int steps = 12;
    for (int i = steps; i >= 1; --i) {
        // With 12 steps the spread is i pixels. The outermost shape gets 1/72 of the shadow's
        // alpha and the innermost 1/6, and as they overlap the shadow grows denser toward the
        // bubble.
        const qreal spread = shadowBlur / 2.0 * i / steps;
        QColor c = palette.raisedShadow;
        c.setAlphaF(float(palette.raisedShadow.alphaF() * 2.0 / steps * (1 - qreal(i - 1) / steps)));
        painter.setPen(Qt::NoPen);
        painter.setBrush(c);
        painter.drawRoundedRect(bubble.translated(0, shadowOffsetY).adjusted(-spread, -spread, spread, spread),
                                Metrics::radiusSm + spread, Metrics::radiusSm + spread);
    }
    Decorations::paintBox(painter, bubble, palette.surface, palette.border, Metrics::radiusSm);
    painter.setFont(toastFont());
    painter.setPen(palette.fg);
    painter.drawText(bubble.adjusted(toastPadX, toastPadY, -toastPadX, -toastPadY),
                     Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, m_message);
}

} // namespace tolvane
