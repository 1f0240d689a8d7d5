/*
 * Shows a list of preset groups or the sites of one opened group, and sends the chosen patterns to
 * the store in one call. The choice and the open group both live in m_selection; the widgets only
 * mirror them. A click changes m_selection first, then refresh() writes marks, counts, switches
 * and the add button back from it. openGroup() swaps the pages: the category list is built once
 * and hidden, while a group's page is built on opening and deleted on leaving. Nothing reaches the
 * store before add().
 */
#include "ui/blocklist/quick_add_drawer.h"

#include "store/state_store.h"
#include "ui/kit/checkbox.h"
#include "ui/kit/icon.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/kit_accessibility.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/metrics.h"
#include "ui/kit/palette_context.h"
#include "ui/kit/primary_action.h"
#include "ui/kit/reading_order.h"
#include "ui/kit/settings_row.h"
#include "ui/kit/text_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/toggle_switch.h"
#include "ui/kit/typo.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tolvane {
namespace {

// Translates the selection's mark into the checkbox's own state type, case by case, so neither
// enum depends on the other's order.
Checkbox::State checkboxState(QuickAddSelection::Mark mark)
{
    switch (mark) {
    case QuickAddSelection::Mark::Off:
        return Checkbox::State::Off;
    case QuickAddSelection::Mark::On:
        return Checkbox::State::On;
    case QuickAddSelection::Mark::Partial:
        return Checkbox::State::Partial;
    }
    // Reached only by a value outside the three named ones; it gives the function a result on
    // every path.
    return Checkbox::State::Off;
}

// A row of the lists, at least 48 px high, with a 1 px `borderSoft` rule below unless it is the last.
class DividedRow : public QWidget {
public:
    DividedRow(bool divider, int spacing, QWidget* parent)
        : QWidget(parent)
        , m_divider(divider)
        , m_row(new QHBoxLayout(this))
    {
        setMinimumHeight(Metrics::settingsRowMinHeight);
        // The divider's pixel is kept out of the children's area, so a child filling the row
        // cannot cover the line.
        m_row->setContentsMargins(0, 0, 0, divider ? 1 : 0);
        m_row->setSpacing(spacing);
    }

    QHBoxLayout* row() const { return m_row; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_divider)
            return;
        QPainter painter(this);
        // The bottom pixel row: at a height of 48 the line lies at y = 47, inside the margin
        // reserved in the constructor.
        painter.fillRect(QRect(0, height() - 1, width(), 1), PaletteContext::of(this).borderSoft);
    }

private:
    bool m_divider;
    QHBoxLayout* m_row;
};

// The part of a category row that opens its group: label, count, space and a chevron, all of it clickable.
class OpenGroupButton : public KitButton {
public:
    OpenGroupButton(const QString& label, QWidget* parent)
        : KitButton(parent)
        , m_label(label)
        , m_count(new TextLabel(QString(), Typo::mono(11), PaletteColor(&Palette::muted), this))
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        m_count->setObjectName(QStringLiteral("categoryCount"));
        auto* name = new TextLabel(label, Typo::ui(12.5, QFont::Medium), PaletteColor(&Palette::fg), this);
        auto* chevron = new Icon(IconID::ChevronRight, 14, 1.6, this);
        chevron->setColor(PaletteColor(&Palette::muted));
        // Without this a press on the label, count or chevron would go to that child first;
        // passing the mouse through makes the whole row act as one button.
        for (QWidget* child : std::initializer_list<QWidget*>{name, m_count, chevron})
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        row->addWidget(name);
        row->addWidget(m_count);
        row->addStretch(1);
        row->addWidget(chevron);
    }

    TextLabel* count() const { return m_count; }
    // Put together on each call, because refresh() changes the count while the label stays fixed.
    QString visibleText() const override { return m_label + u' ' + m_count->sourceText(); }
    // The content is child widgets, so their layout gives the size.
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    // Left empty on purpose: the children draw themselves, and no button background or frame comes
    // under them.
    void paintEvent(QPaintEvent*) override {}

private:
    QString m_label;
    TextLabel* m_count;
};

} // namespace

// The drawer's head: the title and subtitle, or the open group's back button, label and count; the close
// button stays in both.
class QuickAddDrawer::Head : public QWidget {
public:
    explicit Head(QuickAddDrawer* drawer)
        : QWidget(drawer)
        , m_pages(new QStackedLayout)
        , m_label(new TextLabel(QString(), Typo::listTitle(), PaletteColor(&Palette::fg)))
        , m_count(new TextLabel(QString(), Typo::mono(10.5), PaletteColor(&Palette::muted)))
    {
        setFixedWidth(Metrics::drawerWidth - 32);
        // Parented at once: a stacked layout shows its first page when it is added, and a page without a
        // parent would open as a window of its own and take the activation (and the keyboard) from the window.
        auto* titles = new QWidget(this);
        auto* texts = new QVBoxLayout(titles);
        texts->setContentsMargins(0, 0, 0, 0);
        texts->setSpacing(2);
        auto* title = new TextLabel(QStringLiteral("一键添加热门网站"), Typo::ui(13, QFont::DemiBold),
                                    PaletteColor(&Palette::fg));
        title->setObjectName(QStringLiteral("drawerTitle"));
        auto* subtitle = new TextLabel(QStringLiteral("按类别挑选要加入黑名单的网站"), Typo::listSub(),
                                       PaletteColor(&Palette::muted));
        subtitle->setObjectName(QStringLiteral("drawerSubtitle"));
        texts->addWidget(title);
        texts->addWidget(subtitle);

        auto* group = new QWidget(this);
        auto* groupRow = new QHBoxLayout(group);
        groupRow->setContentsMargins(0, 0, 0, 0);
        groupRow->setSpacing(10);
        m_backButton = new IconButton(IconID::ChevronLeft, 16, Metrics::iconButton, group);
        m_backButton->setObjectName(QStringLiteral("backButton"));
        m_backButton->setToolTip(QStringLiteral("返回"));
        m_label->setObjectName(QStringLiteral("groupLabel"));
        m_count->setObjectName(QStringLiteral("groupCount"));
        m_count->setLetterSpacing(0.42);
        groupRow->addWidget(m_backButton);
        groupRow->addWidget(m_label);
        groupRow->addWidget(m_count);
        groupRow->addStretch(1);

        // The order matters: showGroup() picks index 0 for the titles and index 1 for the group.
        m_pages->addWidget(titles);
        m_pages->addWidget(group);
        m_closeButton = new IconButton(IconID::Close, 16, Metrics::iconButton, this);
        m_closeButton->setObjectName(QStringLiteral("drawerClose"));
        m_closeButton->setToolTip(QStringLiteral("关闭"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        row->addLayout(m_pages, 1);
        row->addWidget(m_closeButton, 0, Qt::AlignVCenter);
    }

    // Without a group only the page changes; the label and count keep their last text on the
    // hidden page and are overwritten when the next group opens.
    void showGroup(const std::optional<QuickGroup>& group, const QString& count)
    {
        m_pages->setCurrentIndex(group ? 1 : 0);
        if (group) {
            m_label->setSourceText(group->label);
            m_count->setSourceText(count);
        }
    }

    // Public so that the drawer can connect both buttons itself; the head decides nothing about
    // closing or going back.
    IconButton* m_backButton;
    IconButton* m_closeButton;

private:
    QStackedLayout* m_pages;
    TextLabel* m_label;
    TextLabel* m_count;
};

// Each way of closing ends in m_onClose, which is called without a check, so the caller must pass
// a callable function. The drawer does not hide or delete itself here.
QuickAddDrawer::QuickAddDrawer(StateStore& store, std::function<void()> onClose, QWidget* parent)
    : DrawerChrome(QStringLiteral("一键添加热门网站"), QStringLiteral("按类别挑选要加入黑名单的网站"), parent)
    , m_store(store)
    , m_onClose(std::move(onClose))
    , m_head(new Head(this))
    , m_categories(new QWidget)
{
    setCustomHead(m_head);
    buildCategories();
    contentLayout()->addWidget(m_categories);

    auto* cancel = new TextButton(QStringLiteral("取消"), ButtonTone::Ghost);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    m_addButton = new TextButton(QString(), ButtonTone::Primary);
    m_addButton->setObjectName(QStringLiteral("addSitesButton"));
    m_addButton->setIcon(IconID::Plus);
    m_addButton->setIconSize(14);
    footerLayout()->addWidget(cancel);
    footerLayout()->addWidget(m_addButton);
    PrimaryAction::set(this, m_addButton);

    connect(this, &DrawerChrome::closeRequested, this, [this] { m_onClose(); });
    connect(m_head->m_closeButton, &QAbstractButton::clicked, this, [this] { m_onClose(); });
    connect(m_head->m_backButton, &QAbstractButton::clicked, this, [this] { openGroup(std::nullopt); });
    connect(cancel, &QAbstractButton::clicked, this, [this] { m_onClose(); });
    connect(m_addButton, &QAbstractButton::clicked, this, &QuickAddDrawer::add);
    // Comes last because refresh() uses the head, the category rows and the add button, which must
    // exist by then; it also gives the button its first title.
    refresh();
}

void QuickAddDrawer::buildCategories()
{
    auto* list = new QVBoxLayout(m_categories);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    const auto& groups = QuickGroups::all();
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const QuickGroup& group = groups[i];
        // The last row gets no divider: with three groups, i = 0 and 1 pass true and i = 2 passes
        // false.
        auto* row = new DividedRow(i + 1 < groups.size(), 10, m_categories);
        // openGroup() finds the row again by this name when it returns the focus, so the prefix
        // must match there.
        row->setObjectName(QStringLiteral("category-") + group.id);
        auto* checkbox = new Checkbox(Checkbox::State::Off, row);
        checkbox->setObjectName(QStringLiteral("categoryCheckbox"));
        checkbox->setAccessibleName(group.label);
        auto* open = new OpenGroupButton(group.label, row);
        open->setObjectName(QStringLiteral("openCategory"));
        row->row()->addWidget(checkbox);
        row->row()->addWidget(open, 1);
        list->addWidget(row);
        // The lambdas keep a copy of the id and look the group up at each click, so they hold no
        // reference to the loop's variable.
        const QString id = group.id;
        connect(checkbox, &QAbstractButton::clicked, this, [this, id] { toggle(*QuickGroups::group(id)); });
        connect(open, &QAbstractButton::clicked, this, [this, id] { openGroup(id); });
        // Keeps the widgets that refresh() updates; the rows live as long as the drawer's category
        // list, so these pointers are not renewed.
        m_categoryRows.push_back({id, checkbox, open->count()});
    }
}

// Builds the page with its switches off and sets m_group, m_selectAll and m_siteRows. The caller
// must have put the previous page aside and must call refresh() afterwards, which gives the
// switches their real state.
void QuickAddDrawer::buildGroup(const QuickGroup& group)
{
    m_group = new QWidget;
    m_group->setObjectName(QStringLiteral("groupList"));
    // A named panel: the focus coming into the group says which group it is.
    setAccessibleRole(m_group, QAccessible::Pane);
    m_group->setAccessibleName(group.label);
    auto* list = new QVBoxLayout(m_group);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    auto* all = new SettingsRow(QStringLiteral("全选"), QStringLiteral("勾选该类全部域名"), true, m_group);
    m_selectAll = new ToggleSwitch(false, all);
    m_selectAll->setObjectName(QStringLiteral("selectAllSwitch"));
    all->addTrailing(m_selectAll);
    list->addWidget(all);
    const QString id = group.id;
    // The requested on/off value is dropped: the selection works out the new state of the whole
    // group from its own marks.
    connect(m_selectAll, &ToggleSwitch::changeRequested, this, [this, id] { toggle(*QuickGroups::group(id)); });
    m_siteRows.clear();
    for (qsizetype i = 0; i < group.sites.size(); ++i) {
        const QString site = group.sites.at(i);
        auto* row = new DividedRow(i + 1 < group.sites.size(), 12, m_group);
        row->setObjectName(QStringLiteral("site-") + site);
        auto* text = new TextLabel(site, Typo::mono(12), PaletteColor(&Palette::fg), row);
        auto* toggle = new ToggleSwitch(false, row);
        toggle->setObjectName(QStringLiteral("siteSwitch"));
        toggle->setAccessibleName(site);
        row->row()->addWidget(text);
        row->row()->addStretch(1);
        row->row()->addWidget(toggle);
        list->addWidget(row);
        // Unlike the switch for the whole group, this one passes on the requested state, so the
        // site is set rather than flipped.
        connect(toggle, &ToggleSwitch::changeRequested, this, [this, site](bool on) { setSite(site, on); });
        m_siteRows.push_back({site, toggle});
    }
    contentLayout()->addWidget(m_group);
}

// Switches to the group with this id, or back to the categories for nullopt. The order is strict:
// note the focus, change the selection, make the new page, move the focus, and only then hide the
// old page and refresh.
void QuickAddDrawer::openGroup(const std::optional<QString>& id)
{
    // A focus on what goes (the category opened, the group left, its back button) moves to the page that
    // comes before anything hides: into the opened group, or back onto the category that was open.
    QWidget* focused = window()->focusWidget();
    const bool focusLeaves =
        focused && (m_categories->isAncestorOf(focused) || (m_group && m_group->isAncestorOf(focused)) ||
                    focused == m_head->m_backButton);
    // Read before setOpenGroup() overwrites it; it names the category to return the focus to.
    const std::optional<QString> left = m_selection.openGroup();
    m_selection.setOpenGroup(id);
    // Takes the old page out of m_group, since buildGroup() stores the new one there. The switch
    // pointers are dropped with it, so refresh() cannot reach widgets about to be deleted.
    QWidget* gone = std::exchange(m_group, nullptr);
    m_selectAll = nullptr;
    m_siteRows.clear();
    QWidget* target = nullptr;
    if (const std::optional<QuickGroup> group = m_selection.current()) {
        buildGroup(*group);
        m_group->show();
        target = ReadingOrder::next(m_group, nullptr, true);
    } else {
        m_categories->show();
        if (QWidget* row = left ? m_categories->findChild<QWidget*>(QStringLiteral("category-") + *left) : nullptr)
            target = row->findChild<QWidget*>(QStringLiteral("openCategory"));
        // Used when no group was open before or its row was not found.
        if (!target)
            target = ReadingOrder::next(m_categories, nullptr, true);
    }
    // A focus elsewhere, such as on the footer's buttons, is left where it is.
    if (focusLeaves && target)
        ReadingOrder::focus(target, Qt::OtherFocusReason);
    if (gone) {
        // deleteLater() waits for the event loop, so the old page is hidden now and does not show
        // beside the new one until then.
        gone->hide();
        gone->deleteLater();
    }
    // Hides the categories if a group is open, which must wait until the focus has left them, and
    // sets the new page's switches.
    refresh();
}

void QuickAddDrawer::toggle(const QuickGroup& group)
{
    m_selection.toggle(group);
    refresh();
}

void QuickAddDrawer::setSite(const QString& site, bool on)
{
    m_selection.setSite(site, on);
    refresh();
}

void QuickAddDrawer::add()
{
    // The disabled button does not cover this: add() is public and can be called directly.
    if (!m_selection.canAdd())
        return;
    m_store.addBlocklistWebsites(m_selection.patterns());
    // Called last, as the callback may close the drawer; nothing here touches a member after it.
    m_onClose();
}

// Writes the whole view from m_selection and changes nothing in it, so it can be called again at
// no cost to the choice. Each change of the selection in this class must be followed by it.
void QuickAddDrawer::refresh()
{
    const std::optional<QuickGroup> current = m_selection.current();
    m_head->showGroup(current, current ? m_selection.countText(*current) : QString());
    m_categories->setVisible(!current);
    for (const CategoryRow& row : m_categoryRows) {
        // Dereferenced without a check: the ids in m_categoryRows were taken from
        // QuickGroups::all().
        const QuickGroup group = *QuickGroups::group(row.id);
        row.checkbox->setState(checkboxState(m_selection.mark(group)));
        row.count->setSourceText(m_selection.countText(group));
    }
    if (current && m_selectAll) {
        // The switch has two states, so a Partial mark shows as off here, while the category's
        // checkbox shows it as partial.
        m_selectAll->setOn(m_selection.mark(*current) == QuickAddSelection::Mark::On);
        for (const SiteRow& row : m_siteRows)
            row.toggle->setOn(m_selection.contains(row.site));
    }
    m_addButton->setTitle(m_selection.addText());
    // The same condition as the check in add(), so the button is enabled just when a click would
    // add something.
    m_addButton->setEnabled(m_selection.canAdd());
}

} // namespace tolvane
