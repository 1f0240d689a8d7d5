#include "ui/kit/reading_order.h"

#include "ui/kit/keyboard_layer.h"
#include "ui/kit/reveal.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLayout>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>

namespace tolvane::ReadingOrder {
namespace {

void readingOrderOfLayout(const QLayout* layout, const QWidget* owner, QList<QWidget*>& out, QSet<QWidget*>& seen)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* widget = item->widget()) {
            if (widget->parentWidget() == owner && !seen.contains(widget)) {
                seen.insert(widget);
                out.append(widget);
            }
        } else if (const QLayout* inner = item->layout()) {
            readingOrderOfLayout(inner, owner, out, seen);
        }
    }
}

// The child widgets of `widget`: those of its layout first, in layout order, then the others.
QList<QWidget*> orderedChildren(const QWidget* widget)
{
    QList<QWidget*> out;
    QSet<QWidget*> seen;
    if (const QLayout* layout = widget->layout())
        readingOrderOfLayout(layout, widget, out, seen);
    for (QObject* object : widget->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child && !child->isWindow() && !seen.contains(child))
            out.append(child);
    }
    return out;
}

struct Place {
    QWidget* widget;
    bool visible;
};

// Every widget below `root` (root excluded), in reading order. Hidden ones are kept, so that the place of
// a focused widget that has just been hidden is still known.
void walk(const QWidget* root, bool visible, QList<Place>& out)
{
    for (QWidget* child : orderedChildren(root)) {
        // A layer that does not hold the keyboard is on its way out, fading: nothing in it takes the focus.
        const auto* layer = qobject_cast<const KeyboardLayer*>(child);
        const bool shown = visible && !child->isHidden() && !(layer && !layer->isHolding());
        out.append({child, shown});
        walk(child, shown, out);
    }
}

QList<Place> walk(const QWidget* root)
{
    QList<Place> out;
    walk(root, true, out);
    return out;
}

bool isStop(const Place& place)
{
    const QWidget* widget = place.widget;
    return place.visible && !widget->focusProxy() && (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled();
}

// Where `current` stands in the walk: itself, or the widget its focus proxy chain ends in.
qsizetype positionOf(const QList<Place>& order, const QWidget* current)
{
    for (const QWidget* w = current; w; w = w->focusProxy() == w ? nullptr : w->focusProxy()) {
        for (qsizetype i = 0; i < order.size(); ++i) {
            if (order.at(i).widget == w)
                return i;
        }
    }
    return -1;
}

void settleLayouts()
{
    // A layout that runs may ask for the one around it: a few rounds reach the scroll area's own.
    for (int round = 0; round < 4; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// Where the part is taller than the view, the focus inside it or beside it still shows.
void showWithFocus(QWidget* part)
{
    settleLayouts();
    Reveal::show(part);
    if (QWidget* focused = QApplication::focusWidget(); focused && focused != part)
        Reveal::show(focused);
}

// What is revealed while its screen changes may move once the change is done: a dialog that closes hands the
// focus on before its panel hides, and a part shown again takes its height only after the events now waiting
// have run. So it is revealed again then, unless the focus has moved on meanwhile.
void revealOnceSettled(QWidget* part)
{
    const QPointer<QWidget> focused(QApplication::focusWidget());
    QTimer::singleShot(0, part, [part, focused] {
        if (part->isVisible() && focused == QApplication::focusWidget())
            showWithFocus(part);
    });
}

} // namespace

QList<QWidget*> tabStops(const QWidget* root)
{
    QList<QWidget*> stops;
    for (const Place& place : walk(root)) {
        if (isStop(place))
            stops.append(place.widget);
    }
    return stops;
}

QWidget* next(const QWidget* root, const QWidget* current, bool forward)
{
    const QList<Place> order = walk(root);
    const qsizetype count = order.size();
    if (count == 0)
        return nullptr;
    qsizetype at = current ? positionOf(order, current) : -1;
    if (at < 0)
        at = forward ? -1 : count;
    for (qsizetype step = 1; step <= count; ++step) {
        const qsizetype index = ((at + (forward ? step : -step)) % count + count) % count;
        if (isStop(order.at(index)))
            return order.at(index).widget;
    }
    return nullptr;
}

QWidget* nearest(const QWidget* root, const QWidget* place)
{
    const QList<Place> order = walk(root);
    const qsizetype at = place ? positionOf(order, place) : -1;
    if (at < 0)
        return nullptr;
    for (qsizetype i = at; i < order.size(); ++i) {
        if (isStop(order.at(i)))
            return order.at(i).widget;
    }
    for (qsizetype i = at - 1; i >= 0; --i) {
        if (isStop(order.at(i)))
            return order.at(i).widget;
    }
    return nullptr;
}

void focus(QWidget* widget, Qt::FocusReason reason)
{
    widget->setFocus(reason);
    // Where it lies is known once the layouts are done: the focus leaving a field may have changed a line above
    // it, a layer closing may have added a row.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    Reveal::show(widget);
    revealOnceSettled(widget);
}

void reveal(QWidget* part)
{
    showWithFocus(part);
    revealOnceSettled(part);
}

} // namespace tolvane::ReadingOrder
