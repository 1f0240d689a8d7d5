#include "ui/blocklist/exceptions_dialog.h"

#include "base/text.h"
#include "store/state_store.h"
#include "ui/blocklist/elided_label.h"
#include "ui/kit/decorations.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/input_chrome.h"
#include "ui/kit/kit_accessibility.h"
#include "ui/kit/metrics.h"
#include "ui/kit/palette_context.h"
#include "ui/kit/plain_tool_tip.h"
#include "ui/kit/reveal.h"
#include "ui/kit/text_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/thin_scroll_bar.h"
#include "ui/kit/typo.h"

#include <algorithm>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tolvane {
namespace {

constexpr int chipHeight = 26;

// A plain line of text, told as one by a screen reader, eliding as `mode` says where it does not fit.
ElidedLabel* textLine(const QString& text, const QFont& font, const PaletteColor& color, Qt::TextElideMode mode,
                      QWidget* parent = nullptr)
{
    // Named after its role is set: the role is fixed once a screen reader first asks for the label.
    auto* label = new ElidedLabel(QString(), font, color, parent, mode);
    setAccessibleRole(label, QAccessible::StaticText);
    label->setText(text);
    return label;
}

// One exception: its text and a small remove button, 26 px high on `surfaceWarm` with a 1 px `border`. Never
// wider than the chips' view beside its scroll bar: a longer text gives up its middle, and the button stays.
class ExceptionChip : public QWidget {
public:
    ExceptionChip(const QString& text, QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("exceptionChip"));
        setProperty("exception", text);
        setFixedHeight(chipHeight);
        setMaximumWidth(DialogFrame::columnWidth() - ThinScrollBar::extent);
        // The text before its button: a screen reader reads the children in the order they were made.
        auto* label = textLine(text, Typo::ui(12), PaletteColor(&Palette::fg), Qt::ElideMiddle, this);
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        remove = new IconButton(IconID::Close, 10, 16, this);
        label->setObjectName(QStringLiteral("exceptionText"));
        remove->setObjectName(QStringLiteral("removeException"));
        remove->setTint(PaletteColor(&Palette::muted));
        remove->setToolTip(plainToolTip(QStringLiteral("移除 ") + text));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 0, 6, 0);
        row->setSpacing(4);
        row->addWidget(label);
        row->addWidget(remove);
    }

    IconButton* remove = nullptr;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Palette& palette = PaletteContext::of(this);
        QPainter painter(this);
        Decorations::paintBox(painter, rect(), palette.surfaceWarm, palette.border, 3);
    }
};

// The chips in a view of their own: as tall as they are, less where the window has no room for them all, down
// to a row of chips. It scrolls to the chip the focus comes to.
class ChipScroll : public QScrollArea {
public:
    explicit ChipScroll(QWidget* chips)
    {
        setObjectName(QStringLiteral("exceptionChipScroll"));
        setFocusPolicy(Qt::NoFocus); // the chips' buttons take the focus, not the frame around them
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        ThinScrollBar::install(this);
        setWidgetResizable(true);
        viewport()->setAutoFillBackground(false);
        setWidget(chips);
        // After setWidget, which fills the widget with the window colour: the dialog's surface shows through.
        chips->setAutoFillBackground(false);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }

    QSize sizeHint() const override
    {
        const int width = DialogFrame::columnWidth();
        return {width, widget()->heightForWidth(width)};
    }
    QSize minimumSizeHint() const override { return {0, std::min(sizeHint().height(), chipHeight)}; }

protected:
    // The chips' layout changed (chips came, went or showed): the scroll area's wanted height with it.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
};

} // namespace

ExceptionsDialog::ExceptionsDialog(StateStore& store, const QString& ruleId, std::function<void()> onClose,
                                   QWidget* parent)
    : DialogFrame(parent)
    , m_store(store)
    , m_ruleId(ruleId)
    , m_onClose(std::move(onClose))
{
    QVBoxLayout* column = this->column();
    auto* title = new QHBoxLayout;
    title->setSpacing(0);
    title->setContentsMargins(0, 0, 0, 8);
    title->addWidget(new TextLabel(QStringLiteral("例外管理 · "), Typo::cardTitle(), PaletteColor(&Palette::fg2)));
    // A long pattern ends in an ellipsis rather than passing the dialog's edge.
    m_pattern = textLine(QString(), Typo::mono(11), PaletteColor(&Palette::fg2), Qt::ElideRight);
    m_pattern->setObjectName(QStringLiteral("exceptionsPattern"));
    title->addWidget(m_pattern, 1);
    column->addLayout(title);

    auto* explanation = new TextLabel(QStringLiteral("这些子域名不会被拦截，即使主域名在黑名单中。"), Typo::hint(),
                                      PaletteColor(&Palette::muted));
    explanation->setLetterSpacing(0.42);
    explanation->setWordWrap(true);
    explanation->setContentsMargins(0, 0, 0, 12);
    column->addWidget(explanation);

    m_chips = new QWidget;
    m_chips->setObjectName(QStringLiteral("exceptionChips"));
    m_flow = new FlowLayout(m_chips, 8, 8);
    m_flow->setContentsMargins(0, 0, 0, 0);
    m_chipScroll = new ChipScroll(m_chips);
    column->addWidget(m_chipScroll);
    m_none = new TextLabel(QStringLiteral("暂无例外"), Typo::hint(), PaletteColor(&Palette::muted));
    m_none->setObjectName(QStringLiteral("noExceptions"));
    column->addWidget(m_none);

    auto* inputRow = new QHBoxLayout;
    inputRow->setContentsMargins(0, 12, 0, 0);
    inputRow->setSpacing(6);
    m_input = new InputChrome(true, Metrics::controlHeightSmall);
    m_input->setObjectName(QStringLiteral("exceptionInput"));
    m_input->lineEdit()->setObjectName(QStringLiteral("exceptionInputEdit"));
    m_input->lineEdit()->setAccessibleName(QStringLiteral("例外"));
    m_input->setPlaceholder(QStringLiteral("例如 m.a.com"));
    m_input->setFixedWidth(110);
    m_addButton = new TextButton(QStringLiteral("添加"), ButtonTone::Secondary, true);
    m_addButton->setObjectName(QStringLiteral("addExceptionButton"));
    inputRow->addWidget(m_input);
    inputRow->addWidget(m_addButton);
    inputRow->addStretch(1);
    column->addLayout(inputRow);
    m_lockNotice = new TextLabel(QStringLiteral("专注进行中 · 例外已锁定，不可添加或移除。"), Typo::hint(),
                                 PaletteColor(&Palette::warn));
    m_lockNotice->setObjectName(QStringLiteral("exceptionsLockNotice"));
    m_lockNotice->setLetterSpacing(0.42);
    m_lockNotice->setWordWrap(true);
    m_lockNotice->setContentsMargins(0, 8, 0, 0);
    column->addWidget(m_lockNotice);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(0, 10, 0, 0);
    auto* done = new TextButton(QStringLiteral("完成"), ButtonTone::Primary, true);
    done->setObjectName(QStringLiteral("doneButton"));
    footer->addWidget(done);
    footer->addStretch(1);
    column->addLayout(footer);

    connect(m_input->lineEdit(), &QLineEdit::returnPressed, this, &ExceptionsDialog::add);
    connect(m_addButton, &QAbstractButton::clicked, this, &ExceptionsDialog::add);
    connect(done, &QAbstractButton::clicked, this, [this] { m_onClose(); });
    connect(&m_store, &StateStore::stateChanged, this, &ExceptionsDialog::refresh);
    setFocusProxy(m_input);
    refresh();
}

const WebsiteRule* ExceptionsDialog::rule() const
{
    const auto& sites = m_store.state().blocklist.websites;
    auto it = std::find_if(sites.begin(), sites.end(), [this](const WebsiteRule& r) { return r.id == m_ruleId; });
    return it == sites.end() ? nullptr : &*it;
}

void ExceptionsDialog::add()
{
    // A running session may not be weakened, whatever the state of the controls.
    if (m_store.state().focusSession.isActive())
        return;
    const QString text = trimWhitespace(m_input->text());
    if (text.isEmpty())
        return;
    const QStringList before = m_shown;
    m_store.addBlocklistException(m_ruleId, text);
    m_input->setText(QString());
    // The chip just added shows, wherever in the list it went.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (QWidget* chip : m_chips->findChildren<QWidget*>(QStringLiteral("exceptionChip"), Qt::FindDirectChildrenOnly)) {
        if (chip->isVisibleTo(m_chips) && !before.contains(chip->property("exception").toString()))
            Reveal::show(chip);
    }
}

void ExceptionsDialog::refresh()
{
    const WebsiteRule* current = rule();
    const QStringList exceptions = current ? current->exceptions : QStringList();
    const bool editable = !m_store.state().focusSession.isActive();
    m_pattern->setText(current ? current->pattern : QString());
    setWindowTitle(QStringLiteral("例外管理 · ") + m_pattern->text());
    m_none->setVisible(exceptions.isEmpty());
    m_chipScroll->setVisible(!exceptions.isEmpty());
    m_input->setChromeEnabled(editable);
    m_input->lineEdit()->setEnabled(editable);
    m_addButton->setEnabled(editable);
    m_lockNotice->setVisible(!editable);
    if (exceptions == m_shown && editable == m_shownEditable)
        return;
    // The chips hold no focus, so they are simply built again.
    m_shown = exceptions;
    m_shownEditable = editable;
    while (QLayoutItem* item = m_flow->takeAt(0)) {
        if (QWidget* widget = item->widget()) { // possibly the chip whose button was just clicked
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    for (const QString& exception : exceptions) {
        auto* chip = new ExceptionChip(exception, m_chips);
        chip->remove->setEnabled(editable);
        connect(chip->remove, &QAbstractButton::clicked, this, [this, exception] {
            if (!m_store.state().focusSession.isActive())
                m_store.removeBlocklistException(m_ruleId, exception);
        });
        m_flow->addWidget(chip);
        chip->show(); // now, not once the event loop comes round: the chip added is scrolled to at once
    }
    updateGeometry();
    refit();
}

} // namespace tolvane
