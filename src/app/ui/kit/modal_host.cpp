#include "ui/kit/modal_host.h"

#include "ui/kit/keyboard_layer.h"
#include "ui/kit/metrics.h"
#include "ui/kit/motion_value.h"
#include "ui/kit/palette.h"
#include "ui/kit/palette_context.h"
#include "ui/kit/quiet_build.h"
#include "ui/kit/window_teardown.h"

#include <limits>
#include <vector>

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace tolvane {
namespace {

// Where `source` stands in the view tree, compared lexicographically: the child indices from the top down
// to its view, then past everything inside that view, then its place among the view's other requests.
std::vector<qsizetype> treePlace(const QObject* source)
{
    const QObject* view = source;
    std::vector<qsizetype> place{std::numeric_limits<qsizetype>::max()};
    if (!source->isWidgetType() && source->parent()) {
        view = source->parent();
        place.push_back(view->children().indexOf(source));
    }
    for (const QObject* node = view; node->parent(); node = node->parent())
        place.insert(place.begin(), node->parent()->children().indexOf(node));
    return place;
}

} // namespace

// Holds one request's content while it is shown or leaving; clicks on it never reach the scrim. While it
// is the one shown it holds the keyboard.
class ModalHost::Surface : public KeyboardLayer {
public:
    Surface(ModalHost* host, ModalStyle style, QWidget* content)
        : KeyboardLayer(host)
        , style(style)
        , content(content)
        , shown(new MotionValue(this, 0, Metrics::drawerMotion()))
    {
        setObjectName(style == ModalStyle::Drawer ? QStringLiteral("modalDrawer") : QStringLiteral("modalDialog"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        if (content)
            layout->addWidget(content);
        fade(0);
        connect(shown, &MotionValue::valueChanged, host, [this, host](qreal value) {
            fade(value);
            host->placeSurfaces();
            host->update();
        });
        connect(shown, &MotionValue::finished, host, [this, host] {
            if (shown->value() <= 0)
                host->surfaceLeft(this);
            else
                fade(shown->value());
        });
    }

    ModalStyle style;
    QPointer<QWidget> content;
    MotionValue* shown;
    QGraphicsOpacityEffect* opacity = nullptr;

protected:
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }

private:
    // A dialog fades in and out; fully shown it carries no effect, so it is drawn as crisply as any widget.
    void fade(qreal value)
    {
        if (style != ModalStyle::Dialog)
            return;
        if (value >= 1) {
            if (opacity)
                setGraphicsEffect(nullptr); // deletes the effect
            opacity = nullptr;
            return;
        }
        if (!opacity) {
            opacity = new QGraphicsOpacityEffect(this);
            setGraphicsEffect(opacity);
        }
        opacity->setOpacity(value);
    }
};

ModalHost::ModalHost(QWidget* root)
    : QWidget(root)
    , m_scrim(new MotionValue(this, 0, Metrics::drawerMotion()))
{
    setObjectName(QStringLiteral("modalHost"));
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
    if (root) {
        root->installEventFilter(this);
        setGeometry(root->rect());
    }
    connect(m_scrim, &MotionValue::valueChanged, this, qOverload<>(&QWidget::update));
    connect(m_scrim, &MotionValue::finished, this, [this] {
        if (m_scrim->value() <= 0 && !m_current && m_leaving.isEmpty())
            hide();
    });
}

ModalHost::~ModalHost() = default;

int ModalHost::present(ModalRequest request, const QObject* source)
{
    const int ticket = m_nextTicket++;
    m_entries.append({ticket, std::move(request), source});
    showTop();
    return ticket;
}

void ModalHost::withdraw(int ticket, Withdrawal how)
{
    const qsizetype before = m_entries.size();
    m_entries.removeIf([ticket](const Entry& entry) { return entry.ticket == ticket; });
    if (m_entries.size() == before)
        return;
    if (how == Withdrawal::Now && !inTeardown(this)) {
        showTop();
        return;
    }
    // Building the next request now would run a builder inside a tree that is being destroyed.
    if (m_shownTicket == ticket) {
        m_returnTo = takeDown(m_entries.isEmpty());
        m_shownTicket.reset();
        Q_EMIT presentationChanged();
    }
    if (m_entries.isEmpty())
        m_scrim->setTarget(0);
    else
        QMetaObject::invokeMethod(this, &ModalHost::showTop, Qt::QueuedConnection);
}

bool ModalHost::isPresenting() const
{
    return m_shownTicket.has_value();
}

std::optional<ModalStyle> ModalHost::currentStyle() const
{
    if (!m_current)
        return std::nullopt;
    return m_current->style;
}

QWidget* ModalHost::currentContent() const
{
    return m_current ? m_current->content.data() : nullptr;
}

void ModalHost::dismissCurrent()
{
    if (!m_shownTicket)
        return;
    for (const Entry& entry : m_entries) {
        if (entry.ticket == *m_shownTicket) {
            // The handler usually withdraws the request, which changes m_entries: call a copy.
            const std::function<void()> dismiss = entry.request.dismiss;
            if (dismiss)
                dismiss();
            else
                withdraw(entry.ticket);
            return;
        }
    }
}

qreal ModalHost::scrimLevel() const
{
    return m_scrim->value();
}

ModalHost* ModalHost::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* host = qobject_cast<ModalHost*>(const_cast<QWidget*>(w)))
            return host;
        if (auto* host = w->findChild<ModalHost*>(QString(), Qt::FindDirectChildrenOnly))
            return host;
    }
    return nullptr;
}

// The request that is last in view-tree order. Places are looked up now, not when presenting: views move.
const ModalHost::Entry* ModalHost::top() const
{
    const Entry* last = nullptr;
    std::vector<qsizetype> lastPlace;
    for (const Entry& entry : m_entries) {
        // Entries are in the order they were presented, so on a tie the later one wins.
        bool after = !last;
        std::vector<qsizetype> place;
        if (entry.source) {
            place = treePlace(entry.source);
            after = after || (last->source && place >= lastPlace);
        } else {
            after = true; // unplaced requests come after every placed one
        }
        if (after) {
            last = &entry;
            lastPlace = std::move(place);
        }
    }
    return last;
}

void ModalHost::showTop()
{
    const Entry* entry = top();
    const std::optional<int> ticket = entry ? std::optional<int>(entry->ticket) : std::nullopt;
    if (ticket == m_shownTicket) {
        if (!ticket)
            m_scrim->setTarget(0);
        return;
    }
    // A copy: the focus moves and the builder may present or withdraw, which changes m_entries.
    const std::optional<ModalRequest> request = entry ? std::optional<ModalRequest>(entry->request) : std::nullopt;
    // The focus goes back to where it was before the first of the modals shown in a row.
    FocusReturn returnTo = std::exchange(m_returnTo, FocusReturn());
    if (m_current)
        returnTo = takeDown(!ticket);
    m_shownTicket = ticket;
    if (request) {
        // Taken before the content shows: content may focus its own field as it appears.
        if (QWidget* focused = window()->focusWidget(); !returnTo && focused && !isAncestorOf(focused))
            returnTo = FocusReturn::of(focused);
        QWidget* content = nullptr;
        {
            const QuietBuild quiet;
            content = request->content ? request->content() : nullptr;
            m_current = new Surface(this, request->style, content);
        }
        show();
        raise();
        placeSurfaces();
        m_current->show();
        m_current->raise();
        m_current->shown->setTarget(1);
        m_scrim->setTarget(1);
        m_current->hold(content, returnTo);
    } else {
        m_scrim->setTarget(0);
    }
    Q_EMIT presentationChanged();
}

// Starts the shown request's way out; returns where the focus was before it.
FocusReturn ModalHost::takeDown(bool last)
{
    FocusReturn returnTo = m_current->returnTarget();
    m_current->release(last);
    m_leaving.append(m_current);
    m_current->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_current->shown->setTarget(0);
    m_current = nullptr;
    return returnTo;
}

void ModalHost::surfaceLeft(Surface* surface)
{
    m_leaving.removeIf([surface](const QPointer<Surface>& s) { return !s || s == surface; });
    surface->hide();
    surface->deleteLater();
    if (!m_current && m_leaving.isEmpty() && m_scrim->value() <= 0)
        hide();
}

void ModalHost::placeSurfaces()
{
    auto place = [this](Surface* surface) {
        if (!surface)
            return;
        const qreal t = surface->shown->value();
        QWidget* content = surface->content;
        // The content's own size: its hint within its minimum and maximum (a fixed width wins).
        const QSize hint =
            content ? content->sizeHint().expandedTo(content->minimumSize()).boundedTo(content->maximumSize())
                    : QSize(0, 0);
        if (surface->style == ModalStyle::Drawer) {
            const int w = std::min(hint.width(), width());
            const int x = width() - int(w * t);
            surface->setGeometry(x, 0, w, height());
        } else {
            const int w = std::min(hint.width(), width());
            int h = hint.height();
            if (content && content->hasHeightForWidth())
                h = content->heightForWidth(w);
            h = std::min(h, height());
            surface->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
        }
    };
    place(m_current);
    for (const QPointer<Surface>& leaving : m_leaving)
        place(leaving);
}

bool ModalHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
            placeSurfaces();
        } else if (event->type() == QEvent::ChildAdded && isVisible()) {
            raise();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ModalHost::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setOpacity(m_scrim->value());
    painter.fillRect(rect(), Palette::scrim());
    // The drawer's shadow: raisedShadow fading out over 36 px, 12 px to the left of its edge.
    const Palette& palette = PaletteContext::of(this);
    auto shadow = [&](Surface* surface) {
        if (!surface || surface->style != ModalStyle::Drawer)
            return;
        const int edge = surface->x();
        const qreal blur = 36;
        const qreal centre = edge - 12;
        QLinearGradient gradient(centre - blur, 0, centre + blur, 0);
        QColor clear = palette.raisedShadow;
        clear.setAlpha(0);
        gradient.setColorAt(0, clear);
        gradient.setColorAt(0.5, palette.raisedShadow);
        gradient.setColorAt(1, palette.raisedShadow);
        painter.setOpacity(1);
        painter.fillRect(QRectF(centre - blur, 0, edge - (centre - blur), height()), gradient);
    };
    shadow(m_current);
    for (const QPointer<Surface>& leaving : m_leaving)
        shadow(leaving);
}

void ModalHost::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (m_current && !m_current->geometry().contains(event->position().toPoint()))
        dismissCurrent();
}

ModalPresentation::ModalPresentation(QWidget* anchor, ModalStyle style, std::function<QWidget*()> build)
    : QObject(anchor)
    , m_anchor(anchor)
    , m_style(style)
    , m_build(std::move(build))
{
}

ModalPresentation::~ModalPresentation()
{
    if (m_presented && m_host)
        m_host->withdraw(m_ticket, ModalHost::Withdrawal::GoingAway);
}

void ModalPresentation::setPresented(bool presented)
{
    if (presented == m_presented)
        return;
    m_presented = presented;
    if (presented) {
        m_host = ModalHost::of(m_anchor);
        if (!m_host)
            qWarning("A drawer or dialog was asked for outside any window with a modal host; nothing is shown");
        if (m_host) {
            m_ticket = m_host->present({m_style, m_build,
                                        [this] {
                                            if (!m_presented)
                                                return;
                                            setPresented(false);
                                            Q_EMIT dismissed();
                                        }},
                                       this);
        }
    } else if (m_host) {
        m_host->withdraw(m_ticket);
        m_host = nullptr;
    }
    Q_EMIT presentedChanged(presented);
}

ModalPresentation* drawerOverlay(QWidget* anchor, std::function<QWidget*()> build)
{
    return new ModalPresentation(anchor, ModalStyle::Drawer, std::move(build));
}

ModalPresentation* dialogOverlay(QWidget* anchor, std::function<QWidget*()> build)
{
    return new ModalPresentation(anchor, ModalStyle::Dialog, std::move(build));
}

} // namespace tolvane
