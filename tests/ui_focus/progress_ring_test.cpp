// The ring's track and arc look exactly as the strokes drawn straight onto what lies behind the ring.
#include "ui/focus/progress_ring.h"

#include "ui/kit/metrics.h"
#include "ui/kit/palette.h"
#include "ui_support/stage.h"
#include "ui_support/widget_probe.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPixmap>

using namespace tolvane;

namespace {

struct RingCase {
    const char* name;
    AppTheme theme;
    double progress;
};

// The ring as a stroked circle and arc, drawn onto `backdrop` at `at`.
QImage strokedOnto(QPixmap backdrop, QPoint at, const Palette& palette, double progress)
{
    QPainter painter(&backdrop);
    painter.translate(at);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal r = Metrics::ringRadius;
    const QPointF centre(Metrics::ringSize / 2.0, Metrics::ringSize / 2.0);
    const QRectF circle(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(palette.border, Metrics::ringStroke));
    painter.drawEllipse(circle);
    if (progress > 0) {
        painter.setPen(QPen(palette.warn, Metrics::ringStroke, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.drawArc(circle, 90 * 16, -int(std::lround(progress * 360 * 16)));
    }
    painter.end();
    return backdrop.toImage();
}

class ProgressRingLook : public ::testing::TestWithParam<RingCase> {};

} // namespace

TEST_P(ProgressRingLook, TrackAndArcAreThePixelsOfTheirStrokes)
{
    const RingCase& c = GetParam();
    test::Stage stage(c.theme, QSize(260, 260));
    const QPoint at(23, 31);
    auto* ring = stage.put(new ProgressRing, at);
    // Without texts, only the track and the arc are drawn.
    ring->display(c.progress, QString(), QString());
    test::settle(&stage);
    ring->hide();
    const QPixmap backdrop = stage.grab();
    ring->show();
    test::settle(&stage);
    const QImage expected = strokedOnto(backdrop, at, stage.palette(), c.progress);
    // Twice: painted first, then from what the first paint kept.
    for (int paint = 0; paint < 2; ++paint) {
        const QImage shown = stage.grab().toImage();
        if (shown != expected) {
            test::keepGrab(shown, QStringLiteral("ring-%1-shown").arg(QString::fromLatin1(c.name)));
            test::keepGrab(expected, QStringLiteral("ring-%1-stroked").arg(QString::fromLatin1(c.name)));
            FAIL() << "paint " << paint + 1 << " differs from the strokes";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    SharesAndThemes, ProgressRingLook,
    ::testing::Values(RingCase{"none_light", AppTheme::Light, 0}, RingCase{"sliver_dark", AppTheme::Dark, 0.0003},
                      RingCase{"quarter_light", AppTheme::Light, 0.25}, RingCase{"most_dark", AppTheme::Dark, 0.6},
                      RingCase{"nearly_light", AppTheme::Light, 0.999}, RingCase{"full_dark", AppTheme::Dark, 1}),
    [](const auto& info) { return std::string(info.param.name); });
