/*
 * Shows one focus ring per window around the control that has the focus, as long as the window is
 * in keyboard use. Controls report focus, key and mouse events through the static calls, or
 * RingFollower reports them on a control's behalf. The calls keep the keyboard state as a dynamic
 * property on the window and attach the ring or detach it. The ring is made at the first attach
 * and afterwards found by searching the window's object tree. QFocusFrame then keeps it on the
 * control, while the code here paints it and shows it again after a scroll.
 */
#include "ui/kit/focus_ring.h"

#include "ui/kit/decorations.h"
#include "ui/kit/palette_context.h"

#include <QCommonStyle>
#include <QFocusEvent>
#include <QPainter>

namespace tolvane {
namespace {

// The style makes the frame larger than the control by this much on each side, and paintEvent()
// takes the same amount off again to get back to the control's outline. The two must stay equal.
constexpr int ringMargin = Decorations::focusRingGap + Decorations::focusRingWidth;
constexpr const char* keyboardInUseProperty = "tolvaneKeyboardInUse";

// What QFocusFrame asks its style: room for the ring around the control, and a place above it.
class FocusRingStyle : public QCommonStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_FocusFrameHMargin || metric == PM_FocusFrameVMargin)
            return ringMargin;
        return QCommonStyle::pixelMetric(metric, option, widget);
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override
    {
        if (hint == SH_FocusFrame_AboveWidget)
            return 1;
        // Returning 0 makes QFocusFrame set no mask on itself, so the whole frame rectangle can be
        // painted.
        if (hint == SH_FocusFrame_Mask)
            return 0;
        return QCommonStyle::styleHint(hint, option, widget, data);
    }
};

// The ring below `node`; children a window deletes on its way out are null in the list, and skipped.
FocusRing* findRing(const QObject* node)
{
    // QFocusFrame moves itself under a parent near its control, so the ring can lie at any depth
    // and the search has to go down the whole tree.
    for (QObject* child : node->children()) {
        if (!child)
            continue;
        if (auto* ring = qobject_cast<FocusRing*>(child))
            return ring;
        if (FocusRing* ring = findRing(child))
            return ring;
    }
    return nullptr;
}

// Watches one control's focus, key and mouse events for its ring.
class RingFollower : public QObject {
public:
    RingFollower(QWidget* control, qreal radius)
        : QObject(control)
        , m_radius(radius)
    {
        // The follower is a child of the control and goes away with it, so nobody has to keep or
        // delete it.
        control->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* control = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::FocusIn:
            FocusRing::focusArrived(control, static_cast<QFocusEvent*>(event)->reason(), m_radius);
            break;
        case QEvent::FocusOut:
            FocusRing::focusLeft(control);
            break;
        case QEvent::KeyPress:
            FocusRing::keyPressed(control, m_radius);
            break;
        case QEvent::MouseButtonPress:
            FocusRing::pointerPressed(control);
            break;
        default:
            break;
        }
        // The events are only observed; the control still gets each one.
        return false;
    }

private:
    qreal m_radius;
};

bool isKeyboardReason(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

} // namespace

FocusRing::FocusRing(QWidget* parent)
    : QFocusFrame(parent)
{
    setObjectName(QStringLiteral("focusRing"));
    auto* style = new FocusRingStyle;
    // setStyle() does not take ownership, so the ring is made the style's parent to have it
    // deleted along with it.
    style->setParent(this);
    setStyle(style);
}

FocusRing* FocusRing::of(const QWidget* window)
{
    return window ? findRing(window) : nullptr;
}

void FocusRing::focusArrived(QWidget* control, Qt::FocusReason reason, qreal radius)
{
    // Qt marks the window while the focus moves by the Tab key or a shortcut, not when the program only
    // passes one of those reasons.
    if (isKeyboardReason(reason))
        setKeyboardInUse(control, control->window()->testAttribute(Qt::WA_KeyboardFocusChange));
    else if (reason == Qt::MouseFocusReason)
        setKeyboardInUse(control, false);
    // Any other reason leaves the state alone: a focus set by the program shows the ring after a
    // key press and none after a mouse press.
    if (isKeyboardInUse(control))
        attach(control, radius);
    else
        detach(control);
}

void FocusRing::focusLeft(QWidget* control)
{
    detach(control);
}

void FocusRing::keyPressed(QWidget* control, qreal radius)
{
    // A key press can also come up from a focused child that ignored it. It still counts as
    // keyboard use, but the ring goes only to a control that has the focus itself.
    setKeyboardInUse(control, true);
    if (control->hasFocus())
        attach(control, radius);
}

void FocusRing::pointerPressed(QWidget* control)
{
    // Unlike detach(), this takes the ring off whichever control has it, as the whole window
    // leaves keyboard use.
    setKeyboardInUse(control, false);
    if (FocusRing* ring = of(control->window()))
        ring->setWidget(nullptr);
}

void FocusRing::follow(QWidget* control, qreal radius)
{
    new RingFollower(control, radius);
}

QWidget* FocusRing::shownAround(const QWidget* window)
{
    FocusRing* ring = of(window);
    return ring && !ring->isHidden() ? ring->widget() : nullptr;
}

bool FocusRing::isKeyboardInUse(const QWidget* widget)
{
    // A window without the property yet reads as false, so it starts out of keyboard use.
    return widget && widget->window()->property(keyboardInUseProperty).toBool();
}

void FocusRing::setKeyboardInUse(QWidget* widget, bool inUse)
{
    widget->window()->setProperty(keyboardInUseProperty, inUse);
}

void FocusRing::attach(QWidget* control, qreal radius)
{
    QWidget* window = control->window();
    FocusRing* ring = of(window);
    if (!ring)
        ring = new FocusRing(window);
    // attach() runs again at every key press; the unique connection keeps repeated calls from
    // piling up repaints for one palette change.
    if (PaletteContext* context = PaletteContext::find(control))
        connect(context, &PaletteContext::paletteChanged, ring, qOverload<>(&QWidget::update), Qt::UniqueConnection);
    ring->m_radius = radius;
    ring->setWidget(control);
    // The ring may already be on this control with another radius, so the repaint is asked for
    // here.
    ring->update();
}

void FocusRing::detach(QWidget* control)
{
    FocusRing* ring = of(control->window());
    // If the ring has already moved on to another control, a late call for the old one must not
    // remove it.
    if (ring && ring->widget() == control)
        ring->setWidget(nullptr);
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    // The base class goes first because it moves the frame along with the control, and
    // showIfInView() tests the frame's new geometry.
    const bool filtered = QFocusFrame::eventFilter(watched, event);
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        showIfInView();
    return filtered;
}

// QFocusFrame hides itself when the control lies outside its parent as it attaches, and only follows the
// geometry afterwards; a scroll that brings the control into view must show it again.
void FocusRing::showIfInView()
{
    QWidget* control = widget();
    if (!control || !isHidden() || !control->isVisible() || !parentWidget())
        return;
    // geometry() is in the parent's coordinates, so it is compared with the parent's own rect; a
    // partial overlap is enough.
    if (parentWidget()->rect().intersects(geometry())) {
        raise();
        show();
    }
}

void FocusRing::paintEvent(QPaintEvent*)
{
    QWidget* control = widget();
    if (!control)
        return;
    QPainter painter(this);
    const QRectF outline = QRectF(rect()).adjusted(ringMargin, ringMargin, -ringMargin, -ringMargin);
    // The palette is looked up from the control, not from the ring, which sits elsewhere in the
    // widget tree.
    Decorations::paintFocusRing(painter, outline, PaletteContext::of(control), m_radius);
}

} // namespace tolvane
