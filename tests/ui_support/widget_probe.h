#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>

class QWidget;

namespace tolvane::test {

// Settles every kit animation below `root` and runs pending deletions and layout requests, so what a test
// grabs or finds is the final state.
void settle(QWidget* root);
// The widget's pixels after settling, at device pixel ratio 1.
QImage grabSettled(QWidget* widget);
// The opaque colour of a pixel.
QColor pixel(const QImage& image, QPoint point);
// Per-channel distance of two colours (alpha ignored).
int colorDistance(const QColor& a, const QColor& b);
// "#rrggbb", for readable failure messages.
QString hexName(const QColor& color);
// `color` drawn at `opacity` over `backdrop`.
QColor over(const QColor& color, qreal opacity, const QColor& backdrop);
// The contrast ratio of two opaque colours by their relative luminance, as WCAG 2 defines it: 1 to 21.
double contrastRatio(const QColor& a, const QColor& b);

// The pointer enters or leaves the widget (Enter and Leave events, as the window system would send them).
void hover(QWidget* widget);
void unhover(QWidget* widget);
// A left click at `point` (the centre by default).
void click(QWidget* widget, QPoint point = QPoint(-1, -1));
// Saves the grab as <folder>/<name>.png when TOLVANE_TEST_GRABS names a folder; for looking at failures.
void keepGrab(const QImage& image, const QString& name);

} // namespace tolvane::test
