#pragma once

#include <QFocusFrame>

namespace tolvane {

// The kit's keyboard focus indicator: the ring of Decorations::paintFocusRing around the focused control,
// wholly outside it. Like Qt's own focus frames it is a separate widget above
// the control (inside the nearest scroll area's viewport, so it scrolls and clips with it) that takes no input
// and is no accessible object. A control focused while scrolled out of view (the Tab key focuses it before its
// page scrolls to it) gets its ring as soon as it scrolls into view. One ring per window follows the control that shows
// it.
//
// It appears only after keyboard use: a control focused by the Tab key (or Shift+Tab) or by a shortcut shows
// it, one focused by a mouse click does not, and one focused by the program (a layer opening or closing, a
// choice moved by an arrow key) shows it while the window is in keyboard use. A key pressed on a control puts
// the window into keyboard use, a mouse press takes it out.
class FocusRing : public QFocusFrame {
    Q_OBJECT
public:
    // What a focusable control calls from its focus and input events; `radius` is the corner radius of the
    // control's own shape.
    static void focusArrived(QWidget* control, Qt::FocusReason reason, qreal radius);
    static void focusLeft(QWidget* control);
    static void keyPressed(QWidget* control, qreal radius);
    static void pointerPressed(QWidget* control);
    // Has a plain widget that takes the focus (a line of text the program focuses) call the four above by
    // itself, from its own events.
    static void follow(QWidget* control, qreal radius);

    // The control the window's ring is drawn around, or null.
    static QWidget* shownAround(const QWidget* window);
    // Whether the window of `widget` is in keyboard use.
    static bool isKeyboardInUse(const QWidget* widget);
    // Puts the window of `widget` into keyboard use (or out of it), as a key press (or a mouse press) does.
    static void setKeyboardInUse(QWidget* widget, bool inUse);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showIfInView();
    explicit FocusRing(QWidget* parent);
    static FocusRing* of(const QWidget* window);
    static void attach(QWidget* control, qreal radius);
    static void detach(QWidget* control);

    qreal m_radius = 4;
};

} // namespace tolvane
