#include "ui/kit/keyboard_layer.h"

#include "ui/kit/kit_accessibility.h"
#include "ui/kit/reading_order.h"
#include "ui/kit/window_teardown.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QTimer>

namespace tolvane {
namespace {

// Whether `a` is drawn above `b` in one window: nested inside it, or after it among the children of their
// nearest common ancestor.
bool stacksAbove(const QWidget* a, const QWidget* b)
{
    if (a->isAncestorOf(b))
        return false;
    if (b->isAncestorOf(a))
        return true;
    for (const QWidget* x = a; x->parentWidget(); x = x->parentWidget()) {
        const QWidget* parent = x->parentWidget();
        if (!parent->isAncestorOf(b))
            continue;
        const QWidget* y = b;
        while (y->parentWidget() != parent)
            y = y->parentWidget();
        const QObjectList& children = parent->children();
        return children.indexOf(x) > children.indexOf(y);
    }
    return false;
}

// The layers below `node`. A window that is being destroyed has already deleted some of its children,
// whose places in the list are null by then, so the walk skips those (findChildren does not).
void collectLayers(const QObject* node, QList<KeyboardLayer*>& out)
{
    for (QObject* child : node->children()) {
        if (!child)
            continue;
        if (auto* layer = qobject_cast<KeyboardLayer*>(child))
            out.append(layer);
        collectLayers(child, out);
    }
}

QList<KeyboardLayer*> layersOf(const QWidget* widget)
{
    QList<KeyboardLayer*> layers;
    collectLayers(widget->window(), layers);
    return layers;
}

bool canTakeFocus(const QWidget* widget)
{
    return widget->isVisible() && widget->isEnabled() && widget->focusPolicy() != Qt::NoFocus;
}

} // namespace

KeyboardLayer::KeyboardLayer(QWidget* parent)
    : QWidget(parent)
{
    installKitAccessibility();
}

KeyboardLayer::~KeyboardLayer()
{
    // The focus changes that the widget's own teardown causes must not reach a half-destroyed layer.
    disconnect(m_guard);
}

QWidget* KeyboardLayer::content() const
{
    for (QObject* child : children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && !widget->windowTitle().isEmpty())
            return widget;
    }
    return nullptr;
}

QString KeyboardLayer::title() const
{
    const QWidget* shown = content();
    return shown ? shown->windowTitle() : QString();
}

QString KeyboardLayer::description() const
{
    if (m_describer)
        return m_describer();
    const QWidget* shown = content();
    return shown ? shown->accessibleDescription() : QString();
}

void KeyboardLayer::setDescriber(std::function<QString()> describer)
{
    m_describer = std::move(describer);
}

void KeyboardLayer::hold(QWidget* first, const FocusReturn& returnTo)
{
    if (m_holding)
        return;
    m_holding = true;
    QWidget* focused = window()->focusWidget();
    m_returnTo = returnTo ? returnTo : FocusReturn::of(focused && !isAncestorOf(focused) ? focused : nullptr);
    m_guard = connect(qApp, &QApplication::focusChanged, this, &KeyboardLayer::guardFocus);
    watchViews(true);
    if (!inTeardown(this))
        focusFirst(first);
}

void KeyboardLayer::release(bool restoreFocus)
{
    if (!m_holding)
        return;
    m_holding = false;
    disconnect(m_guard);
    watchViews(false);
    const FocusReturn target = std::exchange(m_returnTo, FocusReturn());
    // The layers inside it go with it (the unlock of a wall that closes): none may pull the focus back in.
    QList<KeyboardLayer*> inner;
    collectLayers(this, inner);
    for (KeyboardLayer* layer : inner) {
        layer->m_holding = false;
        disconnect(layer->m_guard);
        layer->watchViews(false);
        layer->m_returnTo = FocusReturn();
    }
    if (inTeardown(this))
        return;
    for (KeyboardLayer* other : layersOf(this)) {
        if (other->m_holding && (!other->m_returnTo || other->m_returnTo.isInside(this)))
            other->m_returnTo = target;
    }
    if (!restoreFocus)
        return;
    QWidget* focused = window()->focusWidget();
    if (focused && !isAncestorOf(focused))
        return; // in a layer above, or already back
    if (KeyboardLayer* top = topLayer(this); top && !target.isInside(top)) {
        top->focusFirst(nullptr);
        return;
    }
    // The control that opened the layer may have gone meanwhile (a dialog that unlocked what it was opened
    // from): the focus goes to its nearest neighbour then, never to nothing.
    QWidget* control = target.control();
    QWidget* place = control && !canTakeFocus(control) ? ReadingOrder::nearest(window(), control) : control;
    if (place && canTakeFocus(place))
        ReadingOrder::focus(place, target.reason());
    else if (focused)
        focused->clearFocus();
}

void KeyboardLayer::focusFirst(QWidget* preferred)
{
    QWidget* target = nullptr;
    if (preferred) {
        QWidget* end = preferred;
        while (end->focusProxy() && end->focusProxy() != end)
            end = end->focusProxy();
        // A line the owner focused already (one Tab does not reach) keeps the focus.
        if (end == window()->focusWidget() && isAncestorOf(end))
            return;
        if (isAncestorOf(end) && end->isVisibleTo(this) && end->isEnabled() && (end->focusPolicy() & Qt::TabFocus))
            target = end;
    }
    if (!target)
        target = ReadingOrder::next(this, nullptr, true);
    if (target) {
        ReadingOrder::focus(target, Qt::OtherFocusReason);
    } else if (QWidget* focused = window()->focusWidget(); focused && !isAncestorOf(focused)) {
        focused->clearFocus(); // nothing to focus inside, but nothing beneath may keep the keys either
    }
}

void KeyboardLayer::guardFocus(QWidget* old, QWidget* now)
{
    if (!m_holding || !now || now->window() != window() || now == this || isAncestorOf(now) || inTeardown(this))
        return;
    if (topLayer(this) != this)
        return;
    if (old && isAncestorOf(old) && canTakeFocus(old))
        old->setFocus(Qt::OtherFocusReason);
    else
        focusFirst(nullptr);
}

// The views that scroll the layer: a window that grows or shrinks under an open dialog moves it in them.
void KeyboardLayer::watchViews(bool watch)
{
    for (QWidget* above = parentWidget(); above; above = above->parentWidget()) {
        if (auto* scroll = qobject_cast<QAbstractScrollArea*>(above)) {
            if (watch)
                scroll->viewport()->installEventFilter(this);
            else
                scroll->viewport()->removeEventFilter(this);
        }
    }
}

bool KeyboardLayer::eventFilter(QObject* watched, QEvent* event)
{
    // Revealed once the resize is laid out, after the event: the page's height follows the view's width.
    if (event->type() == QEvent::Resize && m_holding && isVisible())
        QTimer::singleShot(0, this, [this] {
            if (m_holding && isVisible())
                ReadingOrder::reveal(this);
        });
    return QWidget::eventFilter(watched, event);
}

bool KeyboardLayer::focusNextPrevChild(bool next)
{
    if (!m_holding)
        return QWidget::focusNextPrevChild(next);
    if (QWidget* target = ReadingOrder::next(this, window()->focusWidget(), next))
        ReadingOrder::focus(target, next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

KeyboardLayer* KeyboardLayer::topLayer(const QWidget* widget)
{
    if (!widget)
        return nullptr;
    KeyboardLayer* top = nullptr;
    for (KeyboardLayer* layer : layersOf(widget)) {
        if (layer->m_holding && (!top || stacksAbove(layer, top)))
            top = layer;
    }
    return top;
}

bool KeyboardLayer::isCovered(const QWidget* widget)
{
    const KeyboardLayer* top = topLayer(widget);
    return top && top != widget && !top->isAncestorOf(widget);
}

} // namespace tolvane
