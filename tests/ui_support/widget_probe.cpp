/*
 * Brings widgets to rest, reads their pixels, does the colour arithmetic for comparing them and
 * sends them pointer events. Grabs go through settle first, so a sampled pixel does not depend on
 * how far an animation had run.
 */
#include "ui_support/widget_probe.h"

#include "ui/kit/motion_value.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QTest>
#include <QWidget>

namespace tolvane::test {

void settle(QWidget* root)
{
    // One round can create work for the next, as when a handled event starts an animation or asks
    // for a new layout. The fixed count also keeps an endless chain from hanging the test.
    for (int round = 0; round < 3; ++round) {
        MotionValue::finishAll(root);
        // Deferred deletions are sent by hand because processEvents leaves them pending when no
        // event loop runs. The null receiver covers the whole application, not just `root`.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

QImage grabSettled(QWidget* widget)
{
    settle(widget);
    QImage image = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    image.setDevicePixelRatio(1);
    return image;
}

QColor pixel(const QImage& image, QPoint point)
{
    QColor c = image.pixelColor(point);
    c.setAlpha(255);
    return c;
}

int colorDistance(const QColor& a, const QColor& b)
{
    const QColor x = a.toRgb();
    const QColor y = b.toRgb();
    // Takes the largest channel difference, not the sum: (10, 20, 30) against (13, 18, 30) gives
    // 3.
    return std::max({std::abs(x.red() - y.red()), std::abs(x.green() - y.green()), std::abs(x.blue() - y.blue())});
}

QString hexName(const QColor& color)
{
    return color.name(QColor::HexRgb);
}

double contrastRatio(const QColor& a, const QColor& b)
{
    // Undoes the sRGB transfer curve, since luminance is a weighted sum of linear light and not of
    // stored channel values.
    auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    auto luminance = [&](const QColor& color) {
        const QColor c = color.toRgb();
        return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The 0.05 keeps the divisor above zero for black: white on black gives 1.05 / 0.05 = 21, and
    // equal colours give 1. Using max and min makes the argument order irrelevant.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor over(const QColor& color, qreal opacity, const QColor& backdrop)
{
    const QColor c = color.toRgb();
    const QColor b = backdrop.toRgb();
    // The colour's own alpha multiplies the opacity. Opaque black at 0.25 over white gives 255 *
    // 0.75 = 191.25, so 191 in each channel.
    const qreal a = c.alphaF() * opacity;
    auto mix = [a](int top, int bottom) { return int(std::lround(top * a + bottom * (1 - a))); };
    return QColor(mix(c.red(), b.red()), mix(c.green(), b.green()), mix(c.blue(), b.blue()));
}

void hover(QWidget* widget)
{
    const QPointF centre = QRectF(widget->rect()).center();
    QEnterEvent enter(centre, widget->mapToGlobal(centre), widget->mapToGlobal(centre));
    QApplication::sendEvent(widget, &enter);
}

void unhover(QWidget* widget)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(widget, &leave);
}

void click(QWidget* widget, QPoint point)
{
    // QPoint(-1, -1) stands for "no point given" and cannot be used as a real position.
    if (point == QPoint(-1, -1))
        point = widget->rect().center();
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, point);
}

void keepGrab(const QImage& image, const QString& name)
{
    // An unset variable reads as empty, so ordinary runs write no files.
    const QByteArray folder = qgetenv("TOLVANE_TEST_GRABS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(QString::fromLocal8Bit(folder));
    image.save(QString::fromLocal8Bit(folder) + u'/' + name + QStringLiteral(".png"));
}

} // namespace tolvane::test
