#include "ui/shell/root_view.h"

#include "store/state_store.h"
#include "ui/kit/focus_ring.h"
#include "ui/kit/fresh_view_state.h"
#include "ui/kit/keyboard_layer.h"
#include "ui/kit/kit_accessibility.h"
#include "ui/kit/metrics.h"
#include "ui/kit/modal_host.h"
#include "ui/kit/palette_context.h"
#include "ui/kit/quiet_build.h"
#include "ui/kit/reading_order.h"
#include "ui/kit/reveal.h"
#include "ui/kit/thin_scroll_bar.h"
#include "ui/kit/toast_view.h"
#include "ui/shell/layer_fade.h"
#include "ui/shell/sidebar.h"
#include "ui/shell/status_bar.h"
#include "ui/shell/title_bar.h"
#include "ui/shell/toast_clock.h"
#include "ui/wall/release_toast.h"
#include "ui/wall/wall_payments.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvane {
namespace {

// The toast's lower edge sits this far above the window's bottom, over the status bar's upper part.
constexpr int toastBottom = 46 - Metrics::statusBarHeight;

// What the scroll area scrolls: the current screen, never taller than it needs at the width it has. Its
// layout's least height adds up its parts' least heights, and a wrapped text's is that of a narrow column
// of it: a page of them (使用说明) came out 200 px taller than its text and scrolled into empty space. A
// height past what Qt's layouts count (a list of 100,000 rules) keeps the layout's own.
//
// The vertical scroll bar, when a screen outgrows the view, is laid over the right gutter rather than
// beside it: the page keeps its column where it was, instead of moving it half the bar's width each time
// a card's content switches between fitting and not.
class PageContent : public QWidget {
public:
    explicit PageContent(QAbstractScrollArea* area)
        : m_area(area)
    {
    }

    QSize minimumSizeHint() const override
    {
        QSize least = QWidget::minimumSizeHint();
        if (layout() && layout()->hasHeightForWidth()) {
            const int needed = heightForWidth(width());
            if (needed >= 0 && needed < QLAYOUTSIZE_MAX)
                least.setHeight(std::min(least.height(), needed));
        }
        return least;
    }

protected:
    // The view has just been narrowed or widened, by the window or by the bar coming or going.
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        const int bar = std::clamp(m_area->contentsRect().width() - width(), 0, Metrics::mainGutter);
        QMargins margins = layout()->contentsMargins();
        if (margins.right() != Metrics::mainGutter - bar) {
            margins.setRight(Metrics::mainGutter - bar);
            layout()->setContentsMargins(margins);
        }
    }

private:
    QAbstractScrollArea* m_area;
};

} // namespace

RootView::RootView(StateStore& store, Options options, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_screens(options.screens ? std::move(options.screens) : ScreenFactory(createScreen))
    , m_wallFactory(options.wall ? std::move(options.wall) : WallFactory(createWall))
    , m_palette(new PaletteContext(this, Palette::of(store.state().theme)))
    , m_titleBar(new TitleBar(store, this))
    , m_sidebar(new Sidebar(store, this))
    , m_statusBar(new StatusBar(store, this))
    , m_scroll(new QScrollArea(this))
{
    setObjectName(QStringLiteral("rootView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_titleBar);
    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    middle->addWidget(m_sidebar);
    middle->addWidget(m_scroll, 1);
    column->addLayout(middle, 1);
    column->addWidget(m_statusBar);

    m_scroll->setObjectName(QStringLiteral("mainScroll"));
    m_scroll->setFocusPolicy(Qt::NoFocus); // the page's controls take the focus, not the frame around them
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ThinScrollBar::install(m_scroll);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* content = new PageContent(m_scroll);
    content->setObjectName(QStringLiteral("mainContent"));
    content->setAutoFillBackground(false);
    auto* centring = new QHBoxLayout(content);
    centring->setContentsMargins(Metrics::mainGutter, Metrics::mainTop, Metrics::mainGutter, Metrics::mainBottom);
    centring->setSpacing(0);
    auto* frame = new QWidget(content);
    frame->setObjectName(QStringLiteral("mainFrame"));
    frame->setMaximumWidth(Metrics::containerMax);
    frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_pageColumn = new QVBoxLayout(frame);
    m_pageColumn->setContentsMargins(0, 0, 0, 0);
    m_pageColumn->setSpacing(0);
    m_pageColumn->addStretch(1);
    centring->addWidget(frame, 1);
    m_scroll->setWidget(content);

    // Stacked in creation order: the toast under the wall, the modal layer above everything.
    m_toast = new ToastView(QString(), this);
    m_toast->setObjectName(QStringLiteral("toast"));
    m_toast->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_toast->hide();
    m_wall = new KeyboardLayer(this);
    m_wall->setObjectName(QStringLiteral("wallLayer"));
    m_wall->hide();
    auto* wallFill = new QVBoxLayout(m_wall);
    wallFill->setContentsMargins(0, 0, 0, 0);
    m_modal = new ModalHost(this);
    m_modal->setObjectName(QStringLiteral("modalHost"));
    m_toast->raise();
    m_wall->raise();
    m_modal->raise();
    m_toastFade = new LayerFade(m_toast);
    connect(m_modal, &ModalHost::presentationChanged, this, &RootView::placeToast);
    m_wallFade = new LayerFade(m_wall);
    // A payment confirmed on the wall settles even when the wall has been hidden and deleted meanwhile.
    m_payments = new WallPayments(store, options.timers, std::move(options.draw), this);

    m_toastClock = std::make_unique<ToastClock>(store, options.timers ? *options.timers : QtTimerSource::instance());
    connect(&m_store, &StateStore::stateChanged, this, [this] { refresh(); });
    connect(&m_store, &StateStore::toastChanged, this, [this] { refreshToast(); });
    connect(&m_store, &StateStore::wallChanged, this, [this] { refreshWall(); });
    setMinimumSize(900, 620);
    refresh();
    refreshToast();
    refreshWall();
}

RootView::~RootView()
{
    // The screens going with the children below withdraw their layers, and this is no RootView by then.
    disconnect(m_modal, nullptr, this, nullptr);
}

QWidget* RootView::page(ViewID view) const
{
    const auto found = m_pages.find(view);
    return found == m_pages.end() ? nullptr : found->second;
}

void RootView::refresh()
{
    m_palette->setTheme(m_store.state().theme);
    showPage(m_store.state().view);
}

void RootView::showPage(ViewID view)
{
    QWidget* next = page(view);
    if (!next) {
        const QuietBuild quiet;
        next = m_screens(view, m_store, m_pageColumn->parentWidget());
        next->setObjectName(next->objectName().isEmpty() ? QStringLiteral("page") : next->objectName());
        // A named panel around the screen's controls: a screen reader says which screen the focus came to.
        setAccessibleRole(next, QAccessible::Pane);
        next->setAccessibleName(label(view));
        m_pageColumn->insertWidget(m_pageColumn->count() - 1, next);
        m_pages[view] = next;
    }
    // The screen being left starts afresh while it still shows, so its modals leave with it and the
    // keyboard focus they give back lands on a visible control.
    if (view != m_shown) {
        if (auto* left = dynamic_cast<FreshViewState*>(page(m_shown)))
            left->startAfresh();
    }
    // The new screen shows before the old one hides, so the focus moves straight to the new one's first
    // control, never through the window's first control on the way.
    const bool switching = view != m_shown && isVisible();
    next->setVisible(true);
    if (view != m_shown)
        m_scroll->verticalScrollBar()->setValue(0);
    if (switching && !KeyboardLayer::topLayer(this))
        handFocusTo(view);
    for (const auto& [id, widget] : m_pages)
        widget->setVisible(id == view);
    m_shown = view;
    if (switching)
        revealFocus();
}

// The focus went into the new screen while the old one still showed, so where it lies is known only once the
// column is laid out without the old one: then the scroll area is scrolled to show it (and its ring).
void RootView::revealFocus()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QWidget* focused = window()->focusWidget();
    m_scroll->verticalScrollBar()->setValue(0);
    if (focused && m_scroll->widget()->isAncestorOf(focused))
        Reveal::show(focused);
}

void RootView::handFocusTo(ViewID view)
{
    // The sidebar's arrows keep the focus in the sidebar, on the entry of the screen now shown; so does a
    // switch to a screen without a control (the statistics), whose entry names it. A shortcut or a click
    // takes it into the new screen from wherever it was, the sidebar included.
    QWidget* first = ReadingOrder::next(page(view), nullptr, true);
    if (!first || m_sidebar->isStepping())
        m_sidebar->item(view)->setFocus(Qt::OtherFocusReason);
    else
        ReadingOrder::focus(first, Qt::OtherFocusReason);
}

void RootView::refreshToast()
{
    const std::optional<QString>& toast = m_store.toast();
    if (!toast) {
        m_toastFade->fadeOut(); // the last text stays while it fades
        return;
    }
    m_toast->setMessage(*toast);
    placeToast();
    m_toastFade->fadeIn();
    m_toast->announce();
}

// Over an open drawer (a refusal of its own), in the part of the window the drawer leaves, not under it;
// centred again once the drawer has gone (a toast raised as it closes).
void RootView::placeToast()
{
    if (m_modal->currentStyle() == ModalStyle::Drawer)
        m_toast->raise();
    else
        m_toast->stackUnder(m_wall);
    placeLayers();
}

void RootView::refreshWall()
{
    if (m_store.wall()) {
        if (!m_wallContent) {
            const WallActions actions{[this] { m_store.closeWall(); },
                                      [this](const QString& label) { temporaryRelease(label); }, m_payments};
            m_wallContent = m_wallFactory(m_store, actions, m_wall);
            m_wall->layout()->addWidget(m_wallContent);
        }
        placeLayers();
        m_wallFade->fadeIn();
        m_wall->hold(m_wallContent);
        return;
    }
    m_wall->release();
    // Built fresh for every opening, like a drawer: the content goes once it has faded out. Not at once: in a
    // hidden window the fade ends inside this call, which may come from the wall's own code.
    m_wallFade->fadeOut([this] {
        if (QWidget* gone = m_wallContent.data()) {
            m_wallContent = nullptr;
            gone->hide();
            gone->deleteLater();
        }
    });
}

void RootView::escape()
{
    if (m_modal->isPresenting()) {
        m_modal->dismissCurrent();
        return;
    }
    m_store.closeWall();
}

void RootView::temporaryRelease(const QString& label)
{
    m_store.closeWall();
    m_store.showToast(temporaryReleaseToast(label));
}

bool RootView::focusNextPrevChild(bool next)
{
    return moveFocus(next) || QWidget::focusNextPrevChild(next);
}

bool RootView::moveFocus(bool forward)
{
    // Tab follows the reading order of what is shown, not the order in which the screens built their parts.
    QWidget* target = ReadingOrder::next(this, window()->focusWidget(), forward);
    if (!target)
        return false;
    ReadingOrder::focus(target, forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void RootView::keyPressEvent(QKeyEvent* event)
{
    if (scrollPage(event))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

// The page keys that no control took, from the sidebar, the title bar or the status bar, scroll the page: a
// screen without a control of its own (the statistics) is read to its end from the keyboard too. A page key
// inside the page is left to the scroll area and the controls, which keep the focus in view.
bool RootView::scrollPage(const QKeyEvent* event)
{
    if ((event->modifiers() & ~(Qt::KeypadModifier | Qt::ControlModifier)) != Qt::NoModifier ||
        KeyboardLayer::topLayer(this))
        return false;
    const QWidget* focused = window()->focusWidget();
    if (focused && m_scroll->widget()->isAncestorOf(focused))
        return false;
    QScrollBar* bar = m_scroll->verticalScrollBar();
    switch (event->key()) {
    case Qt::Key_PageUp:
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        return true;
    case Qt::Key_PageDown:
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        return true;
    case Qt::Key_Home:
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        return true;
    case Qt::Key_End:
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        return true;
    default:
        return false;
    }
}

void RootView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_palette->palette().bg);
}

// The window opens with the focus on the shown screen's first control, ringed, so that the first key acts
// where the user can see it (not on the title bar's theme toggle, Qt's first control of the window).
void RootView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (std::exchange(m_shownOnce, true) || window()->focusWidget())
        return;
    FocusRing::setKeyboardInUse(this, true);
    handFocusTo(m_shown);
}

void RootView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeLayers();
    // The page's height follows its width, and the view's height the window's: the focus on the page is
    // brought back into view once the resize is laid out.
    QTimer::singleShot(0, this, [this] {
        QWidget* focused = window()->focusWidget();
        if (focused && m_scroll->widget()->isAncestorOf(focused))
            ReadingOrder::reveal(focused);
    });
}

void RootView::placeLayers()
{
    m_wall->setGeometry(rect());
    // A toast over a drawer keeps to the part of the window left of it.
    int available = width();
    if (QWidget* content = m_modal->currentContent(); content && m_modal->currentStyle() == ModalStyle::Drawer)
        available = std::max(0, width() - content->width());
    m_toast->setMaximumTextWidth(std::max(120, available - 2 * Metrics::mainGutter));
    const QSize size = m_toast->sizeHint();
    const int bubbleBottom = height() - toastBottom;
    m_toast->setGeometry(std::max(0, (available - size.width()) / 2),
                         bubbleBottom - (size.height() - ToastView::shadowMargins().bottom()), size.width(),
                         size.height());
}

} // namespace tolvane
