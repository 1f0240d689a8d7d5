#pragma once

#include "ui/kit/focus_return.h"

#include <functional>

#include <QWidget>

namespace tolvane {

// A part of the window that covers what lies beneath it: a drawer's or dialog's surface, the block wall.
// While it holds the keyboard it behaves like a modal dialog: the focus moves in when it starts holding,
// Tab and Shift+Tab cycle through its controls in reading order, focus that lands beneath it (a screen
// reader's focus request, a control hidden under it) is pulled back, and when it lets go the focus returns
// to where it was. What lies beneath the top holding layer of a window is covered: the kit's controls there
// refuse their accessible actions. Accessible as a dialog, named by the window title of its content (its
// first child widget that has one) and described by that content's accessible description. A holding layer
// inside a scroll area (a screen's own dialog) is scrolled back into view, its focus with it, when the view
// is resized.
class KeyboardLayer : public QWidget {
    Q_OBJECT
public:
    explicit KeyboardLayer(QWidget* parent = nullptr);
    ~KeyboardLayer() override;

    // Takes the keyboard: focus moves to `first` (through its focus proxy) when that can take it from Tab, or
    // stays on it when it has it already, else goes to the first control in reading order. Focus returns to the widget
    // focused before, or to `returnTo` when one is given. A layer that holds already keeps its focus.
    void hold(QWidget* first = nullptr, const FocusReturn& returnTo = {});
    // Lets go. With `restoreFocus`, focus inside the layer returns to where it was (or into the holding
    // layer now on top, should that cover it; or, should that control be hidden or disabled by now, to the
    // nearest control after it, else before it); without, it stays where it is. A layer above that would
    // return into this one returns to this one's place instead; the layers inside it let go with it.
    void release(bool restoreFocus = true);
    bool isHolding() const { return m_holding; }
    const FocusReturn& returnTarget() const { return m_returnTo; }
    QString title() const;
    QString description() const;
    // What the layer is described by when a screen reader asks, read afresh at each asking (a wait that
    // counts down is told as it stands then, without an event every second); none: its content's description.
    void setDescriber(std::function<QString()> describer);

    // The holding layer on top in the window of `widget`, or null.
    static KeyboardLayer* topLayer(const QWidget* widget);
    // Whether a holding layer of its window lies above `widget`.
    static bool isCovered(const QWidget* widget);

protected:
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void guardFocus(QWidget* old, QWidget* now);
    void focusFirst(QWidget* preferred);
    QWidget* content() const;
    void watchViews(bool watch);

    bool m_holding = false;
    FocusReturn m_returnTo;
    std::function<QString()> m_describer;
    QMetaObject::Connection m_guard;
};

} // namespace tolvane
