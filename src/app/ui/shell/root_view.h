#pragma once

#include "model/enums.h"
#include "ui/shell/page_factory.h"

#include <functional>
#include <map>
#include <memory>

#include <QPointer>
#include <QWidget>

class QKeyEvent;
class QScrollArea;
class QVBoxLayout;

namespace tolvane {

class KeyboardLayer;
class LayerFade;
class ModalHost;
class PaletteContext;
class Sidebar;
class StateStore;
class StatusBar;
class TimerSource;
class TitleBar;
class ToastClock;
class ToastView;
class WallPayments;

struct RootViewOptions {
    TimerSource* timers = nullptr; // none: real Qt timers (the toast's 2.6 s, the wall payment's steps)
    ScreenFactory screens;         // none: createScreen
    WallFactory wall;              // none: createWall
    std::function<double()> draw;  // none: uniform in [0, 1] (the outcome of the wall's simulated payment)
};

// The whole content of the main window: title bar, sidebar and the current screen in a scroll area,
// status bar, and over them, in this order, the toast, the block wall and the modal layer. It holds the
// window's palette, so a theme change recolours every screen without building any of them again. Tab walks
// the controls in reading order; the block wall holds the keyboard while it is shown. A screen switch takes
// the focus to the new screen's first control (a switch by the sidebar's arrows, or to a screen without
// controls, to the new screen's entry in the sidebar), and so does the window's first showing, with the focus
// ring drawn; each screen is a panel named by its title, which a screen reader says on the way in.
class RootView final : public QWidget {
    Q_OBJECT

public:
    using Options = RootViewOptions;

    explicit RootView(StateStore& store, Options options = {}, QWidget* parent = nullptr);
    ~RootView() override;

    // Escape: an open drawer or dialog is dismissed first, else the block wall closes.
    void escape();
    // The wall's temporary release: closes the wall and confirms it by a toast; blocking stays on.
    void temporaryRelease(const QString& label);
    // Moves the focus to the next (or previous) control in reading order, as Tab and Shift+Tab do.
    bool moveFocus(bool forward);

    TitleBar* titleBar() const { return m_titleBar; }
    Sidebar* sidebar() const { return m_sidebar; }
    StatusBar* statusBar() const { return m_statusBar; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // The screen built for `view`, or null before it was first shown.
    QWidget* page(ViewID view) const;
    QWidget* currentPage() const { return page(m_shown); }
    ToastView* toastView() const { return m_toast; }
    KeyboardLayer* wallLayer() const { return m_wall; }
    QWidget* wallContent() const { return m_wallContent; }
    ModalHost* modalHost() const { return m_modal; }
    PaletteContext* paletteContext() const { return m_palette; }

protected:
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void showPage(ViewID view);
    void handFocusTo(ViewID view);
    void revealFocus();
    bool scrollPage(const QKeyEvent* event);
    void refreshToast();
    void placeToast();
    void refreshWall();
    void placeLayers();

    StateStore& m_store;
    ScreenFactory m_screens;
    WallFactory m_wallFactory;
    PaletteContext* m_palette;
    TitleBar* m_titleBar;
    Sidebar* m_sidebar;
    StatusBar* m_statusBar;
    QScrollArea* m_scroll;
    QVBoxLayout* m_pageColumn;
    std::map<ViewID, QWidget*> m_pages;
    ViewID m_shown = ViewID::Focus;
    ToastView* m_toast;
    LayerFade* m_toastFade;
    std::unique_ptr<ToastClock> m_toastClock;
    KeyboardLayer* m_wall;
    LayerFade* m_wallFade;
    QPointer<QWidget> m_wallContent;
    WallPayments* m_payments;
    ModalHost* m_modal;
    bool m_shownOnce = false;
};

} // namespace tolvane
