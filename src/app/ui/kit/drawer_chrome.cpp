/*
 * Builds a drawer's fixed frame: head, rule, scrolling body, rule and foot, stacked in one column.
 * The constructor creates all of it, and the owner then fills the body and foot layouts or swaps
 * the head. The drawer never closes itself: the close button and Escape both end in
 * closeRequested(), which the owner acts on. The surface is painted once by the drawer, and the
 * scroll area, its viewport and the body leave their backgrounds unfilled so that it shows
 * through.
 */
#include "ui/kit/drawer_chrome.h"

#include "ui/kit/icon_button.h"
#include "ui/kit/kit_accessibility.h"
#include "ui/kit/metrics.h"
#include "ui/kit/palette_context.h"
#include "ui/kit/text_label.h"
#include "ui/kit/thin_scroll_bar.h"
#include "ui/kit/typo.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tolvane {
namespace {

// A 1 px full-width rule in `border`.
class Rule : public QWidget {
public:
    explicit Rule(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), PaletteContext::of(this).border);
    }
};

} // namespace

DrawerChrome::DrawerChrome(const QString& title, const std::optional<QString>& subtitle, QWidget* parent)
    : QWidget(parent)
    , m_headSlot(new QVBoxLayout)
    , m_standardHead(new QWidget(this))
    , m_title(new TextLabel(title, Typo::ui(13, QFont::DemiBold), PaletteColor(&Palette::fg), m_standardHead))
    , m_subtitle(new TextLabel(QString(), Typo::listSub(), PaletteColor(&Palette::muted), m_standardHead))
    , m_close(new IconButton(IconID::Close, 16, Metrics::iconButton, m_standardHead))
    , m_scroll(new QScrollArea(this))
    , m_content(new QVBoxLayout)
    , m_footer(new QHBoxLayout)
{
    setObjectName(QStringLiteral("drawer"));
    setWindowTitle(title);
    setFixedWidth(Metrics::drawerWidth);
    // A click on an empty part of the drawer gives it the focus, so Escape reaches
    // keyPressEvent(); Tab still passes it by.
    setFocusPolicy(Qt::ClickFocus);
    m_title->setObjectName(QStringLiteral("drawerTitle"));
    m_subtitle->setObjectName(QStringLiteral("drawerSubtitle"));
    m_subtitle->setWordWrap(true);
    m_close->setObjectName(QStringLiteral("drawerClose"));
    m_close->setToolTip(QStringLiteral("关闭"));
    connect(m_close, &QAbstractButton::clicked, this, &DrawerChrome::closeRequested);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    auto* headRow = new QHBoxLayout(m_standardHead);
    headRow->setContentsMargins(0, 0, 0, 0);
    headRow->setSpacing(10);
    // The stretch gives the texts all the width the close button leaves, which keeps the button at
    // the trailing end.
    headRow->addLayout(texts, 1);
    headRow->addWidget(m_close, 0, Qt::AlignVCenter);
    m_headSlot->setContentsMargins(16, 14, 16, 14);
    m_headSlot->addWidget(m_standardHead);

    // Created without a parent because setWidget() below hands it to the scroll area. The layout
    // goes in first, since a scroll area does not show a widget whose layout is added later.
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("drawerBody"));
    body->setLayout(m_content);
    m_content->setContentsMargins(16, 16, 16, 16);
    m_content->setSpacing(0);
    // The body is stretched to at least the viewport's height, and this keeps short content
    // together at the top instead of spread over it.
    m_content->setAlignment(Qt::AlignTop);
    m_scroll->setWidget(body);
    // setWidget() turns on the body's own background; the drawer's surface shows through instead.
    body->setAutoFillBackground(false);
    // The body follows the viewport's width, so long text can wrap; the horizontal scroll bar is
    // off for the same reason.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFocusPolicy(Qt::NoFocus); // the controls in the body take the focus, not its frame
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ThinScrollBar::install(m_scroll);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);

    auto* foot = new QWidget(this);
    foot->setObjectName(QStringLiteral("drawerFoot"));
    auto* footRow = new QHBoxLayout(foot);
    footRow->setContentsMargins(16, 14, 16, 14);
    footRow->setSpacing(10);
    footRow->addStretch(1);
    footRow->addLayout(m_footer);
    m_footer->setSpacing(10);
    m_footer->setContentsMargins(0, 0, 0, 0);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(m_headSlot);
    column->addWidget(new Rule(this));
    // Only the scroll area has a stretch, so it takes the spare height while the head and foot
    // keep their own.
    column->addWidget(m_scroll, 1);
    column->addWidget(new Rule(this));
    column->addWidget(foot);
    // The label was created empty; this sets its text, its description for screen readers and its
    // visibility in one place, and hides it when there is no subtitle.
    setSubtitle(subtitle);
}

void DrawerChrome::setTitle(const QString& title)
{
    setWindowTitle(title);
    m_title->setSourceText(title);
}

void DrawerChrome::setSubtitle(const std::optional<QString>& subtitle)
{
    m_subtitle->setSourceText(subtitle.value_or(QString()));
    // What a screen reader says of the drawer after its title, instead of some text it finds inside.
    updateAccessibleDescription(this, subtitle.value_or(QString()));
    m_subtitle->setToldWithControl(subtitle.has_value());
    // Presence decides, not length: an empty string still shows the label and takes up its line,
    // and only nullopt hides it.
    m_subtitle->setVisible(subtitle.has_value());
}

void DrawerChrome::setCustomHead(QWidget* head)
{
    // Hidden, not deleted, so titleLabel(), subtitleLabel() and closeButton() stay valid and
    // setTitle() still works. The close button disappears with it, which leaves Escape as the
    // drawer's own way to ask for closing.
    m_standardHead->hide();
    head->setParent(this);
    // First among the drawer's children, where a screen reader reads it: they are read in that order.
    head->lower();
    m_headSlot->addWidget(head, 0, Qt::AlignHCenter);
}

void DrawerChrome::keyPressEvent(QKeyEvent* event)
{
    // A key press arrives here from a focused child only if that child ignored it, so a control
    // can use Escape for itself first. Escape with a modifier is passed on like other keys.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Q_EMIT closeRequested();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DrawerChrome::paintEvent(QPaintEvent*)
{
    const Palette& palette = PaletteContext::of(this);
    QPainter painter(this);
    painter.fillRect(rect(), palette.surface);
    // Painted after the surface, which would otherwise cover it.
    painter.fillRect(QRect(0, 0, 1, height()), palette.border);
}

} // namespace tolvane
