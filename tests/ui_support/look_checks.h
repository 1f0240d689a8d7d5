#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>

class QWidget;

namespace tolvane::test {

// What a picture of a screen must show, checked on the widgets rather than on pixels that depend on
// font hinting.
//
// Shown widgets below `root` that are cut: reaching outside the widget that holds them (content
// scrolled in a scroll area's viewport excepted), or a one-line label narrower than its text. Each is
// described for a failure message.
QStringList clippedWidgets(QWidget* root);
// Whether a shown label or control below `root` reads exactly `text`, as a screen reader is told.
bool showsText(QWidget* root, const QString& text);
// The colour at `point` of `widget` in `image`, a grab of `root`.
QColor colorIn(const QImage& image, QWidget* root, QWidget* widget, QPoint point);

} // namespace tolvane::test
