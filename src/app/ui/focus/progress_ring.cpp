#include "ui/focus/progress_ring.h"

#include "ui/focus/ring_strokes.h"
#include "ui/kit/metrics.h"
#include "ui/kit/motion_value.h"
#include "ui/kit/palette_context.h"
#include "ui/kit/text_label.h"
#include "ui/kit/typo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include <QPaintEvent>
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

// Up to this many drawn steps the arc's animation wakes only at them; a larger change (a session's start, a
// short session's second) plays at the frame rate.
constexpr int arcWakeSteps = 8;

// Qt hands a blend of more than about a hundred clip spans to a pool of threads and waits for them: for the
// ring's band, two spans a row, that woke every pooled thread and blocked this one at each step of the arc.
// Laid in strips of this many device rows a blend stays on this thread; the pixels are the same.
constexpr int layerStripRows = 16;

// Where two layers of one size differ (a null layer is wholly transparent), in logical pixels at the whole
// device pixel ratio `ratio`: a rectangle for each strip of rows, so that the repaint stays a few rectangles.
QRegion changedArea(const QImage& before, const QImage& after, int ratio)
{
    const QImage& sized = before.isNull() ? after : before;
    const int width = sized.width();
    const int height = sized.height();
    // Only a null layer needs a row to stand for it.
    const QList<quint32> transparent(before.isNull() || after.isNull() ? width : 0, 0);
    const auto row = [&](const QImage& image, int y) {
        return image.isNull() ? transparent.constData() : reinterpret_cast<const quint32*>(image.constScanLine(y));
    };
    QRegion changed;
    for (int top = 0; top < height; top += layerStripRows) {
        QRect strip;
        for (int y = top; y < std::min(top + layerStripRows, height); ++y) {
            const quint32* was = row(before, y);
            const quint32* is = row(after, y);
            if (std::memcmp(was, is, std::size_t(width) * sizeof(quint32)) == 0)
                continue;
            int left = 0;
            while (was[left] == is[left])
                ++left;
            int right = width - 1;
            while (was[right] == is[right])
                --right;
            strip |= QRect(left, y, right - left + 1, 1);
        }
        if (!strip.isEmpty())
            changed += QRect(QPoint(strip.left() / ratio, strip.top() / ratio),
                             QPoint(strip.right() / ratio, strip.bottom() / ratio));
    }
    return changed;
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
    // A second of a session moves the arc by a step or two: the ring wakes for those, not sixty times.
    m_arc->setSteps(arcSpan, arcWakeSteps);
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
    // Held at the size of its text: a second changes the digits, not their size, and so repaints the time
    // without laying the ring out again.
    m_time->setFixedSize(m_time->sizeHint());
    m_caption->setSourceText(caption);
}

double ProgressRing::progress() const
{
    return m_arc->target();
}

// A session's arc grows by a fraction of a pixel a second, so most steps of its animation draw the same span
// and need no paint. A step that does change it repaints only the pixels where the arc's layer changed.
void ProgressRing::repaintArc(int before, int after)
{
    if (before == after)
        return;
    const QColor& color = PaletteContext::of(this).warn;
    const qreal ratio = devicePixelRatioF();
    // Hidden, nothing is painted; drawn without layers, or with a layer of another arc, colour or screen,
    // what was shown is not known to the pixel.
    if (!isVisible() || ratio != std::round(ratio) || (before >= 0 && !holds(m_arcLayer, color, before))) {
        update(bandRegion());
        return;
    }
    Layer& arc = m_arcLayer;
    if (before >= 0 && after >= 0) {
        // The layer of the step before last is moved on, stroked again only where the arcs can differ: the
        // one shown stays as it is to be compared with.
        if (arc.spareSpan >= 0)
            RingStrokes::advance(arc.spare, width(), color, arc.spareSpan, after);
        else
            arc.spare = RingStrokes::layer(width(), ratio, color, after);
        const QRegion changed = changedArea(arc.image, arc.spare, int(ratio));
        std::swap(arc.image, arc.spare);
        arc.spareSpan = before;
        arc.span = after;
        update(changed);
        return;
    }
    const QImage shown = before >= 0 ? arc.image : QImage();
    update(changedArea(shown, after >= 0 ? layer(arc, color, after) : QImage(), int(ratio)));
}

// Nothing of the strokes reaches the square inside the track's inner edge (antialiasing included).
QRegion ProgressRing::bandRegion() const
{
    const qreal inner = Metrics::ringRadius - Metrics::ringStroke / 2.0 - 1;
    const int half = int(inner / std::numbers::sqrt2);
    const QPoint centre = rect().center();
    return QRegion(rect()) - QRegion(QRect(centre - QPoint(half, half), centre + QPoint(half, half)));
}

bool ProgressRing::holds(const Layer& cache, const QColor& color, int span) const
{
    return !cache.image.isNull() && cache.color == color && cache.span == span && cache.ratio == devicePixelRatioF();
}

// The track and the arc are antialiased strokes of a whole circle, far dearer than the one-second change of
// the time inside them. Each is drawn once into a transparent layer and laid over the backdrop from there:
// a premultiplied layer drawn over the backdrop gives the same pixels as the stroke drawn on it. Only at a
// whole device pixel ratio, where the ring's origin falls on a device pixel.
const QImage& ProgressRing::layer(Layer& cache, const QColor& color, int span)
{
    const qreal ratio = devicePixelRatioF();
    if (!holds(cache, color, span)) {
        cache.color = color;
        cache.span = span;
        cache.ratio = ratio;
        cache.image = RingStrokes::layer(width(), ratio, color, span);
        cache.spare = QImage();
        cache.spareSpan = -1;
    }
    return cache.image;
}

void ProgressRing::paintEvent(QPaintEvent* event)
{
    const Palette& palette = PaletteContext::of(this);
    QPainter painter(this);
    const int span = arcSpan(m_arc->value());
    const qreal ratio = devicePixelRatioF();
    if (ratio != std::round(ratio)) {
        RingStrokes::stroke(painter, width(), palette.border, -1);
        if (span >= 0)
            RingStrokes::stroke(painter, width(), palette.warn, span);
        return;
    }
    const QImage& track = layer(m_trackLayer, palette.border, -1);
    const QImage* arc = span >= 0 ? &layer(m_arcLayer, palette.warn, span) : nullptr;
    // One rectangle at a time: under a clip of several rectangles Qt blends the whole layer span by span.
    const int rows = std::max(1, layerStripRows / int(ratio));
    for (const QRect& area : event->region()) {
        for (int y = area.top() - area.top() % rows; y <= area.bottom(); y += rows) {
            painter.setClipRect(area & QRect(0, y, width(), rows));
            painter.drawImage(QPoint(0, 0), track);
            if (arc)
                painter.drawImage(QPoint(0, 0), *arc);
        }
    }
}

} // namespace tolvane
