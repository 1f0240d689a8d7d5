/*
 * Finds cut widgets and displayed texts from the widget tree, with colour sampling beside it for
 * what only a grab can tell. clippedWidgets compares widgets with their parents' rectangles and
 * labels with their size hints, while showsText tries the labels first and the accessibility tree
 * second.
 */
#include "ui_support/look_checks.h"

#include "ui_support/accessibility_walk.h"
#include "ui_support/widget_probe.h"

#include <QLabel>
#include <QWidget>

namespace tolvane::test {
namespace {

// Climbs to the outermost parent and prepends at each step, so the path reads from the outside in,
// as in "QWidget#page > QLabel#title at 8,8 120x20". The position is relative to the direct
// parent.
QString describeWidget(const QWidget* widget)
{
    QStringList names;
    for (const QWidget* w = widget; w; w = w->parentWidget())
        names.prepend(QString::fromLatin1(w->metaObject()->className()) +
                      (w->objectName().isEmpty() ? QString() : QStringLiteral("#") + w->objectName()));
    const QRect g = widget->geometry();
    return names.join(QStringLiteral(" > ")) +
           QStringLiteral(" at %1,%2 %3x%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
}

// Qt gives a scroll area's viewport this object name. Just the viewport's direct children are
// excused; widgets deeper in the content are still checked against their own parents.
bool scrolled(const QWidget* widget)
{
    const QWidget* parent = widget->parentWidget();
    return parent && parent->objectName() == QStringLiteral("qt_scrollarea_viewport");
}

} // namespace

QStringList clippedWidgets(QWidget* root)
{
    QStringList clipped;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        // A window's geometry is in screen coordinates, so comparing it with its parent's
        // rectangle would mean nothing.
        if (!widget->isVisibleTo(root) || widget->isWindow() || scrolled(widget))
            continue;
        if (!widget->parentWidget()->rect().contains(widget->geometry())) {
            clipped.append(describeWidget(widget) + QStringLiteral(" outside its holder"));
            continue;
        }
        auto* label = qobject_cast<QLabel*>(widget);
        // A wrapping label may be narrower than its hint because it can grow in height instead, so
        // the width test is for one-line labels.
        if (label && !label->wordWrap() && !label->text().isEmpty() && label->sizeHint().width() > label->width())
            clipped.append(describeWidget(widget) + QStringLiteral(" cuts \"%1\"").arg(label->text()));
    }
    return clipped;
}

bool showsText(QWidget* root, const QString& text)
{
    // A hint told with its control is passed over by screen readers, yet shown.
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        if (label->isVisible() && label->text() == text)
            return true;
    }
    for (const AccessibleItem& item : accessibleTree(root)) {
        if (item.name == text)
            return true;
    }
    return false;
}

QColor colorIn(const QImage& image, QWidget* root, QWidget* widget, QPoint point)
{
    // `root` must be an ancestor of `widget` for mapTo, and the image one pixel per widget unit,
    // or the mapped point misses.
    return pixel(image, widget->mapTo(root, point));
}

} // namespace tolvane::test
