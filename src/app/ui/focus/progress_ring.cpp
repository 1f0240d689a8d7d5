#include "ui/focus/progress_ring.h"

#include "ui/kit/metrics.h"
#include "ui/kit/motion_value.h"
#include "ui/kit/palette_context.h"
#include "ui/kit/text_label.h"
#include "ui/kit/typo.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QVBoxLayout>

namespace tolvane {
namespace {

const Motion& arcMotion()
{
    static const Motion easeOut{0, 0, 0.58, 1, 300};
    return easeOut;
}

// What the arc looks like at `share`: its span in the sixteenths of a degree Qt draws in, or -1 for no arc.
// Two shares with the same span paint the same pixels.
int arcSpan(qreal share)
{
    return share <= 0 ? -1 : int(std::lround(share * 360 * 16));
}

} // namespace

ProgressRing::ProgressRing(QWidget* parent)
    : QWidget(parent)
    , m_arc(new MotionValue(this, 0, arcMotion()))
    , m_time(new TextLabel(QString(), Typo::ringTime(), PaletteColor(&Palette::warn), this))
    , m_caption(new TextLabel(QString(), Typo::ringCaption(), PaletteColor(&Palette::muted), this))
{
    setObjectName(QStringLiteral("progressRing"));
    setFixedSize(Metrics::ringSize, Metrics::ringSize);
    m_arc->setRepaint([this](qreal before, qreal after) { repaintArc(arcSpan(before), arcSpan(after)); });
    m_time->setObjectName(QStringLiteral("ringTime"));
    m_time->setLetterSpacing(-0.36);
    m_caption->setObjectName(QStringLiteral("ringCaption"));
    m_caption->setUpperCase(true);
    m_caption->setLetterSpacing(0.88);
    auto* labels = new QVBoxLayout(this);
    labels->setContentsMargins(0, 0, 0, 0);
    labels->setSpacing(2);
    labels->addStretch(1);
    labels->addWidget(m_time, 0, Qt::AlignHCenter);
    labels->addWidget(m_caption, 0, Qt::AlignHCenter);
    labels->addStretch(1);
}

void ProgressRing::display(double progress, const QString& time, const QString& caption)
{
    const double clamped = std::isnan(progress) ? 0.0 : std::clamp(progress, 0.0, 1.0);
    if (clamped != m_arc->target())
        m_arc->setTarget(clamped, isVisible());
    m_time->setSourceText(time);
    m_caption->setSourceText(caption);
}

double ProgressRing::progress() const
{
    return m_arc->target();
}

// A session's arc grows by a fraction of a pixel a second, so most steps of its animation draw the same span
// and need no paint. A step that does change it repaints the whole ring: the curve is flattened as one
// piece, so a longer arc may move pixels anywhere along it, not just at its end.
void ProgressRing::repaintArc(int before, int after)
{
    if (before != after)
        update();
}

void ProgressRing::paintEvent(QPaintEvent*)
{
    const Palette& palette = PaletteContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const qreal r = Metrics::ringRadius;
    const QRectF circle(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(palette.border, Metrics::ringStroke));
    painter.drawEllipse(circle);
    const qreal share = m_arc->value();
    if (share <= 0)
        return;
    QPen arc(palette.warn, Metrics::ringStroke, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    painter.setPen(arc);
    // Qt counts angles counter-clockwise from three o'clock in sixteenths of a degree.
    painter.drawArc(circle, 90 * 16, -arcSpan(share));
}

} // namespace tolvane
