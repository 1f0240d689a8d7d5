#pragma once

#include "ui/kit/focus_return.h"

#include <functional>
#include <optional>

#include <QPointer>
#include <QWidget>

namespace tolvane {

class MotionValue;

enum class ModalStyle { Drawer, Dialog };

// One requested modal: how to present it, how to build its content (called each time it is shown; the host
// owns and deletes the result) and what dismissing it does (a click on the backdrop).
struct ModalRequest {
    ModalStyle style = ModalStyle::Dialog;
    std::function<QWidget*()> content;
    std::function<void()> dismiss;
};

// The one modal layer of a window, owned by its root widget and kept over all of it. Screens do not talk to it
// directly but through a ModalPresentation. Of all active requests the last in view-tree order is shown (see
// present()); withdrawing it shows the last of those that remain. While a request is shown the host
// covers the window with the scrim (black at 40 %), fading in and out, and places the content: a drawer at the
// right edge over the full height, sliding in and out; a dialog centred at its size hint, fading in and out. A
// click on the scrim calls the request's dismiss. Content is built when shown and deleted when it has left.
// With nothing shown the host is hidden and clicks reach the window. The shown request holds the keyboard like
// a modal dialog (see KeyboardLayer): the focus moves into its content (to the content's focus proxy, else its
// first control), stays inside, and returns where it was when the last request goes.
class ModalHost : public QWidget {
    Q_OBJECT
public:
    explicit ModalHost(QWidget* root);
    ~ModalHost() override;

    // Adds a request, shown if it is the last in view-tree order; returns its ticket for withdraw(). `source`
    // places it in the tree: a view stands where it is, after everything inside it; any other object (a
    // ModalPresentation) stands with its parent view, after that view's content, among the view's other
    // requests in the order they were made. Requests without a source come after all others, the most
    // recent last.
    int present(ModalRequest request, const QObject* source = nullptr);
    // How a request is withdrawn. GoingAway: its presenter is being destroyed, perhaps with the window or
    // with the screen whose request would come next, so no other request is built before control is back
    // in the event loop (none at all, should the host go too).
    enum class Withdrawal { Now, GoingAway };
    // Removes a request; nothing happens for an unknown ticket.
    void withdraw(int ticket, Withdrawal how = Withdrawal::Now);
    bool isPresenting() const;
    std::optional<ModalStyle> currentStyle() const;
    // The content being shown (null while nothing is shown).
    QWidget* currentContent() const;
    // What a click on the scrim does: calls the shown request's dismiss.
    void dismissCurrent();
    // The scrim's current opacity factor, 0 to 1.
    qreal scrimLevel() const;

    // The host of the window `widget` lies in (one owned by it or by an ancestor), or null.
    static ModalHost* of(const QWidget* widget);

Q_SIGNALS:
    // The shown request changed (another one, or none).
    void presentationChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    class Surface;
    struct Entry {
        int ticket;
        ModalRequest request;
        QPointer<const QObject> source;
    };

    const Entry* top() const;
    void showTop();
    FocusReturn takeDown(bool last);
    void placeSurfaces();
    void surfaceLeft(Surface* surface);

    QList<Entry> m_entries;
    int m_nextTicket = 1;
    std::optional<int> m_shownTicket;
    QPointer<Surface> m_current;
    FocusReturn m_returnTo; // kept from a request taken down without showing the next
    QList<QPointer<Surface>> m_leaving;
    MotionValue* m_scrim;
};

// A screen's presentation flag for one drawer or dialog (the counterpart of binding a flag to a drawer or dialog
// overlay). setPresented(true) asks the host of the anchor's window to show the content built by `build`;
// setPresented(false) withdraws it. A dismissal by the host (a scrim click) clears the flag and emits dismissed().
// Destroying the presentation withdraws it.
class ModalPresentation : public QObject {
    Q_OBJECT
public:
    ModalPresentation(QWidget* anchor, ModalStyle style, std::function<QWidget*()> build);
    ~ModalPresentation() override;

    bool isPresented() const { return m_presented; }
    void setPresented(bool presented);
    ModalStyle style() const { return m_style; }

Q_SIGNALS:
    // The host dismissed the modal; isPresented() is already false.
    void dismissed();
    void presentedChanged(bool presented);

private:
    QPointer<QWidget> m_anchor;
    ModalStyle m_style;
    std::function<QWidget*()> m_build;
    bool m_presented = false;
    QPointer<ModalHost> m_host;
    int m_ticket = 0;
};

// Shorthands: a drawer presentation and a dialog presentation anchored at `anchor` (which owns them).
ModalPresentation* drawerOverlay(QWidget* anchor, std::function<QWidget*()> build);
ModalPresentation* dialogOverlay(QWidget* anchor, std::function<QWidget*()> build);

} // namespace tolvane
