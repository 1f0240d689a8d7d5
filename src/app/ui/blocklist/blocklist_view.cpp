/*
 * Builds the blocklist screen once and then keeps it in step with the store. Store signals, typing
 * in the search and tab changes end in `refresh`, which sets the buttons and banners and has
 * `reconcileRows` work out the matching positions. The pooled list gets its content through
 * `makeRow`, `showRow` and `ruleIdAt`; the last two read `m_shown`, `m_shownTab` and, for display,
 * `m_rowsReadOnly`, so these are set before the list is given its new count. Row clicks either
 * call the store or open the exceptions dialog.
 */
#include "ui/blocklist/blocklist_view.h"

#include "store/state_store.h"
#include "ui/blocklist/add_drawer.h"
#include "ui/blocklist/blacklist_unlock_dialog.h"
#include "ui/blocklist/blocklist_filter.h"
#include "ui/blocklist/blocklist_row.h"
#include "ui/blocklist/exceptions_dialog.h"
#include "ui/blocklist/lock_banner.h"
#include "ui/blocklist/quick_add_drawer.h"
#include "ui/kit/card_box.h"
#include "ui/kit/centred_column.h"
#include "ui/kit/color.h"
#include "ui/kit/decorations.h"
#include "ui/kit/icon.h"
#include "ui/kit/metrics.h"
#include "ui/kit/modal_host.h"
#include "ui/kit/motion_value.h"
#include "ui/kit/palette_context.h"
#include "ui/kit/pooled_list.h"
#include "ui/kit/segmented_control.h"
#include "ui/kit/text_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/typo.h"
#include "ui/kit/view_header.h"

#include <map>

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tolvane {
namespace {

// The search field's frame: 220 × 34 on `bg` with a 1 px `border`, the search icon before the input. Like
// every other field, its border fades to `accent` while the input has the keyboard focus.
class SearchBox : public QWidget {
public:
    // The box paints the frame and the input inside it has none, so the box has to learn of the
    // input's focus through an event filter. `m_focus` starts at 0, the unfocused border.
    explicit SearchBox(QWidget* parent)
        : QWidget(parent)
        , m_edit(new QLineEdit(this))
        , m_focus(new MotionValue(this, 0))
    {
        setFixedSize(220, Metrics::controlHeight);
        m_edit->setObjectName(QStringLiteral("searchField"));
        m_edit->setFrame(false);
        m_edit->setFont(Typo::ui(12.5));
        m_edit->setAutoFillBackground(false);
        m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
        auto* icon = new Icon(IconID::Search, 13, 1.6, this);
        icon->setColor(PaletteColor(&Palette::muted));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(9, 0, 10, 0);
        row->setSpacing(0);
        row->addWidget(icon);
        row->addSpacing(6);
        row->addWidget(m_edit, 1);
        // Giving the box the focus passes it on to the input.
        setFocusProxy(m_edit);
        m_edit->installEventFilter(this);
    }

    QLineEdit* edit() const { return m_edit; }

protected:
    // The input is drawn on the box: no fill of its own, the theme's text and placeholder colours.
    void applyColors() { m_edit->setPalette(PaletteContext::bareInputPalette(PaletteContext::of(this))); }
    void changeEvent(QEvent* event) override
    {
        // The new palette is set on the input, not on the box, so this does not bring the box
        // another palette change.
        if (event->type() == QEvent::PaletteChange)
            applyColors();
        QWidget::changeEvent(event);
    }
    void showEvent(QShowEvent* event) override
    {
        // The colours depend on the window the box is placed in, which may not be settled when it
        // is built, so they are taken again at each show.
        applyColors();
        QWidget::showEvent(event);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The events are watched, not consumed: they go on to the base class, and the input still
        // handles its own focus.
        if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
            m_focus->setTarget(event->type() == QEvent::FocusIn ? 1 : 0);
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent*) override
    {
        const Palette& palette = PaletteContext::of(this);
        QPainter painter(this);
        // At 0 the border is plain `border`, at 1 it is `accent`, and values between mix the two
        // while the focus moves.
        Decorations::paintBox(painter, rect(), palette.bg,
                              Color::mixed(palette.border, palette.accent, m_focus->value()), Metrics::radiusSm);
    }

private:
    QLineEdit* m_edit;
    MotionValue* m_focus;
};

QString searchPlaceholder(BlocklistTab tab)
{
    return tab == BlocklistTab::Apps ? QStringLiteral("搜索应用…") : QStringLiteral("搜索域名或关键字…");
}

} // namespace

// Builds the widgets from top to bottom, then the four overlays, then the connections, and fills
// everything with a first refresh. The header goes into the centred column; the banners, toolbar,
// empty text and list share one card below it.
BlocklistView::BlocklistView(StateStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("blocklistView"));
    const auto [column, stack] = addCentredColumn(this, QStringLiteral("blocklistColumn"));

    auto* header = new ViewHeader(ViewID::Blocklist, column);
    m_quickAdd = new TextButton(QStringLiteral("一键添加"), ButtonTone::Secondary, false, header);
    m_quickAdd->setObjectName(QStringLiteral("quickAddButton"));
    m_quickAdd->setIcon(IconID::Stack);
    m_quickAdd->setIconSize(13);
    m_add = new TextButton(QStringLiteral("添加"), ButtonTone::Primary, false, header);
    m_add->setObjectName(QStringLiteral("addButton"));
    m_add->setIcon(IconID::Plus);
    m_add->setIconSize(14);
    header->trailingLayout()->setSpacing(8);
    header->addTrailing(m_quickAdd);
    header->addTrailing(m_add);
    stack->addWidget(header);

    auto* card = new CardBox(std::nullopt, std::nullopt, 16, column);
    card->setObjectName(QStringLiteral("blocklistCard"));
    QVBoxLayout* content = card->contentLayout();

    // Both banners are created here and stay in the layout. `refresh` shows at most one of them:
    // this one during a session that is not locked, the other whenever the blocklist is locked.
    m_lockBanner =
        new LockBanner(QStringLiteral("专注进行中"), QStringLiteral("黑名单已锁定 · 仅可添加，不可删除或关闭。"), card);
    m_lockBanner->setObjectName(QStringLiteral("lockBanner"));
    content->addWidget(m_lockBanner);
    m_passwordBanner =
        new LockBanner(QStringLiteral("已锁定"), QStringLiteral("黑名单已锁定 · 输入解锁密码后才能修改。"), card);
    m_passwordBanner->setObjectName(QStringLiteral("passwordBanner"));
    auto* unlockEdit = new TextButton(QStringLiteral("解锁编辑"), ButtonTone::Secondary, true, m_passwordBanner);
    unlockEdit->setObjectName(QStringLiteral("unlockEditButton"));
    m_passwordBanner->addTrailing(unlockEdit);
    content->addWidget(m_passwordBanner);

    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(0, 0, 0, 14);
    toolbar->setSpacing(10);
    QList<SegmentedControl::Option> options;
    // Each option carries its tab as an int, because the control deals in QVariant; the handler of
    // `changeRequested` casts it back.
    for (BlocklistTab tab : {BlocklistTab::Websites, BlocklistTab::Apps})
        options.append({QVariant::fromValue(int(tab)), label(tab)});
    m_tabs = new SegmentedControl(options, QVariant::fromValue(int(m_tab)), card);
    m_tabs->setObjectName(QStringLiteral("blocklistTabs"));
    toolbar->addWidget(m_tabs);
    auto* search = new SearchBox(card);
    m_search = search->edit();
    m_search->setAccessibleName(QStringLiteral("搜索"));
    toolbar->addWidget(search);
    toolbar->addStretch(1);
    m_count = new TextLabel(QString(), Typo::mono(11.5), PaletteColor(&Palette::muted), card);
    m_count->setObjectName(QStringLiteral("ruleCount"));
    toolbar->addWidget(m_count);
    content->addLayout(toolbar);

    m_emptyBox = new QWidget(card);
    auto* emptyLayout = new QVBoxLayout(m_emptyBox);
    emptyLayout->setContentsMargins(28, 28, 28, 28);
    m_empty = new TextLabel(QStringLiteral("没有匹配的规则"), Typo::ui(12), PaletteColor(&Palette::muted), m_emptyBox);
    m_empty->setObjectName(QStringLiteral("emptyList"));
    m_empty->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(m_empty, 0, Qt::AlignHCenter);
    content->addWidget(m_emptyBox);
    // The list is given three callbacks: one creates an empty row, one puts the rule at an index
    // into a row, one names the rule at an index. The cast to BlocklistRow holds because `makeRow`
    // creates nothing else.
    m_list = new PooledList([this](QWidget* parent) { return makeRow(parent); },
                            [this](QWidget* row, qsizetype index) { showRow(static_cast<BlocklistRow*>(row), index); },
                            [this](qsizetype index) { return ruleIdAt(index); }, card);
    m_list->setObjectName(QStringLiteral("ruleList"));
    content->addWidget(m_list);

    stack->addWidget(card);
    // Takes up the spare height below the card, so a short list stays at the top.
    stack->addStretch(1);

    // The builder reads `m_tab` when it runs, so the drawer starts on the tab shown at that
    // moment. The drawer closes through the callback it is handed.
    m_addDrawer = drawerOverlay(this, [this] {
        auto* drawer = new AddDrawer(m_store, m_tab, [this] { m_addDrawer->setPresented(false); });
        drawer->setObjectName(QStringLiteral("addDrawer"));
        // The list shows the tab that holds the new rule, at its top.
        connect(drawer, &AddDrawer::added, this, &BlocklistView::setTab);
        return drawer;
    });
    m_quickDrawer = drawerOverlay(this, [this] {
        auto* drawer = new QuickAddDrawer(m_store, [this] { m_quickDrawer->setPresented(false); });
        drawer->setObjectName(QStringLiteral("quickAddDrawer"));
        return drawer;
    });
    // The rule to edit reaches the dialog through `m_editExId`, which therefore has to be set
    // before the dialog is presented.
    m_exceptionsDialog = dialogOverlay(this, [this] {
        auto* dialog = new ExceptionsDialog(m_store, m_editExId.value_or(QString()), [this] { closeExceptions(); });
        dialog->setObjectName(QStringLiteral("exceptionsDialog"));
        return dialog;
    });
    m_unlockDialog = dialogOverlay(this, [this] {
        auto* dialog = new BlacklistUnlockDialog(m_store, [this] { m_unlockDialog->setPresented(false); });
        dialog->setObjectName(QStringLiteral("blacklistUnlockDialog"));
        return dialog;
    });
    // Forgets the rule when the dialog is dismissed without `closeExceptions`, so later refreshes
    // no longer look for it.
    connect(m_exceptionsDialog, &ModalPresentation::dismissed, this, [this] { m_editExId.reset(); });

    connect(m_quickAdd, &QAbstractButton::clicked, this, [this] { m_quickDrawer->setPresented(true); });
    connect(m_add, &QAbstractButton::clicked, this, [this] { m_addDrawer->setPresented(true); });
    connect(unlockEdit, &QAbstractButton::clicked, this, [this] { m_unlockDialog->setPresented(true); });
    connect(m_tabs, &SegmentedControl::changeRequested, this,
            [this](const QVariant& value) { setTab(BlocklistTab(value.toInt())); });
    connect(m_search, &QLineEdit::textChanged, this, &BlocklistView::refresh);

    // The three store signals share one full refresh, which reads the session and the lock again
    // instead of keeping copies that could fall behind.
    connect(&m_store, &StateStore::stateChanged, this, &BlocklistView::refresh);
    connect(&m_store, &StateStore::blacklistUnlockedChanged, this, &BlocklistView::refresh);
    connect(&m_store, &StateStore::passwordChanged, this, &BlocklistView::refresh);
    // Has to come last: it uses the banners, the tabs, the search and the list created above.
    refresh();
}

BlocklistView::~BlocklistView() = default;

bool BlocklistView::focusing() const
{
    return m_store.state().focusSession.isActive();
}

bool BlocklistView::locked() const
{
    return m_store.blacklistLocked();
}

// The control is not updated here but in `refresh`, so a tab chosen by a click and one chosen by
// the add drawer take the same path.
void BlocklistView::setTab(BlocklistTab tab)
{
    m_tab = tab;
    refresh();
}

// Safe to repeat, since everything is derived again from the store, the tab and the search text.
// Locking disables the add buttons and makes the rows read-only; a session alone makes the rows
// read-only but leaves the add buttons enabled.
void BlocklistView::refresh()
{
    const bool isLocked = locked();
    const bool isFocusing = focusing();
    m_quickAdd->setEnabled(!isLocked);
    m_add->setEnabled(!isLocked);
    // Locked, nothing can be added either: the session's banner, which says adding is allowed, would not be true.
    m_lockBanner->setVisible(isFocusing && !isLocked);
    m_passwordBanner->setVisible(isLocked);
    m_tabs->setValue(QVariant::fromValue(int(m_tab)));
    m_search->setPlaceholderText(searchPlaceholder(m_tab));
    reconcileRows(isFocusing || isLocked);

    // The exceptions dialog is shown while its rule exists, and only then.
    if (m_editExId) {
        // The rule can vanish while its dialog is open. It is looked up by id because positions
        // shift when rules are added or removed.
        const auto& sites = m_store.state().blocklist.websites;
        const bool exists =
            std::any_of(sites.begin(), sites.end(), [this](const WebsiteRule& rule) { return rule.id == *m_editExId; });
        if (!exists)
            closeExceptions();
    }
}

void BlocklistView::startAfresh()
{
    // Set directly rather than through `setTab`, which would refresh once more before the search
    // and the overlays are reset.
    m_tab = BlocklistTab::Websites;
    m_editExId.reset();
    // In the order they are attached: the one shown goes last, so no other is built only to leave at once.
    for (ModalPresentation* modal : {m_addDrawer, m_quickDrawer, m_exceptionsDialog, m_unlockDialog})
        modal->setPresented(false);
    // Clearing the text would run a refresh by its signal. Blocking it leaves the single one
    // below, which also runs when the search was already empty.
    const QSignalBlocker quiet(m_search);
    m_search->clear();
    refresh();
}

// Replaces the shown positions while letting existing rows move with their rules. The order
// matters: read what the rows hold, work out where those rules are now, store the new positions,
// then tell the list.
void BlocklistView::reconcileRows(bool readOnly)
{
    const Blocklist& blocklist = m_store.state().blocklist;
    std::vector<qsizetype> shown = BlocklistFilter::matching(blocklist, m_tab, m_search->text());
    m_count->setSourceText(BlocklistFilter::countText(shown.size()));
    // Each row follows its rule; the rows hold what they showed until now.
    std::vector<std::pair<qsizetype, BlocklistItem>> rows;
    for (qsizetype index : m_list->builtIndices())
        rows.emplace_back(index, static_cast<BlocklistRow*>(m_list->rowAt(index))->item());
    // Has to run before `shown` is moved from on the next line. After a change of tab the rows
    // hold rules of the other kind, so the map comes back empty.
    const std::map<qsizetype, qsizetype> moved = BlocklistFilter::relocation(rows, blocklist, m_tab, shown);
    m_shown = std::move(shown);
    m_shownTab = m_tab;
    m_rowsReadOnly = readOnly;
    // The callbacks of the list read the members set just above, so they must already describe the
    // new content.
    m_list->setCount(
        qsizetype(m_shown.size()),
        [&moved](qsizetype index) {
            // Maps an old index to the new one, or to -1 if the rule is no longer shown. When one
            // rule is added at the top, old row 0 maps to 1. `moved` is captured by reference, so
            // this callback must not be kept beyond the call.
            const auto found = moved.find(index);
            return found == moved.end() ? qsizetype(-1) : found->second;
        },
        m_add);
    // The list and the empty text swap places: exactly one of the two is set visible.
    m_emptyBox->setVisible(m_shown.empty());
    m_list->setVisible(!m_shown.empty());
}

// Makes an empty row and wires its signals once; `showRow` gives it a rule later.
QWidget* BlocklistView::makeRow(QWidget* parent)
{
    auto* row = new BlocklistRow(parent);
    // The tab comes from the rule in the row at the time of the click, not from `m_tab`, so the id
    // is looked up among rules of its own kind.
    const auto tabOf = [row] {
        return std::holds_alternative<WebsiteRule>(row->item().rule) ? BlocklistTab::Websites : BlocklistTab::Apps;
    };
    connect(row, &BlocklistRow::exceptionsRequested, this, &BlocklistView::openExceptions);
    connect(row, &BlocklistRow::toggleRequested, this,
            [this, tabOf](const QString& id) { m_store.toggleBlocklistItem(tabOf(), id); });
    connect(row, &BlocklistRow::deleteRequested, this,
            [this, tabOf](const QString& id) { m_store.removeBlocklistItem(tabOf(), id); });
    return row;
}

// Checks that an index still leads to a position that exists. With shown positions 0, 2 and 5 and
// a list cut to 5 rules, index 2 is refused because 5 is not below 5. It does not tell whether the
// same rule is still there.
bool BlocklistView::isShown(qsizetype index) const
{
    // Between a change of the store and the refresh it brings, the list may lay out: the refresh shows
    // every row again.
    return index >= 0 && std::size_t(index) < m_shown.size() &&
           m_shown[std::size_t(index)] < BlocklistFilter::sizeOf(m_store.state().blocklist, m_shownTab);
}

QString BlocklistView::ruleIdAt(qsizetype index) const
{
    // Uses `m_shownTab`, since `m_tab` may already name the next tab while `m_shown` still belongs
    // to the previous one.
    return isShown(index) ? BlocklistFilter::idAt(m_store.state().blocklist, m_shownTab, m_shown[std::size_t(index)])
                          : QString();
}

void BlocklistView::showRow(BlocklistRow* row, qsizetype index)
{
    // A row whose position is gone keeps its former content until the refresh.
    if (!isShown(index))
        return;
    const Blocklist& blocklist = m_store.state().blocklist;
    const BlocklistItem item = BlocklistFilter::itemAt(blocklist, m_shownTab, m_shown[std::size_t(index)]);
    // The last row is drawn without a border: with three rules shown, index 2 gives 2 + 1 == 3.
    row->display(item, std::size_t(index) + 1 == m_shown.size(), m_rowsReadOnly);
    // The name changes with the rule, so a reused row can be found by the id it shows now.
    row->setObjectName(QStringLiteral("rule-") + item.id());
}

void BlocklistView::openExceptions(const QString& id)
{
    // Checked again here, so the dialog stays closed during a session or a lock even if a row
    // still sends the request.
    if (readOnly())
        return;
    m_editExId = id;
    m_exceptionsDialog->setPresented(false); // a new rule's dialog is built afresh
    m_exceptionsDialog->setPresented(true);
}

// Called by the dialog's own close callback and by `refresh` when the rule is gone.
void BlocklistView::closeExceptions()
{
    m_editExId.reset();
    m_exceptionsDialog->setPresented(false);
}

} // namespace tolvane
