/*
 * Drives the blocklist screen with clicks, keys and accessibility calls, and compares what the
 * widgets show with what the store holds. Tests open a window on the sample rules, change
 * something through a control or directly in the store, let the window settle and then look the
 * widgets up by object name. They cover the banners, searching, the rows' content, the reuse of
 * row widgets, where the focus goes after a deletion, and the names and reading order given to
 * screen readers. A session or a lock is put on after open(), which starts from a new store and
 * window.
 */
#include "blocklist_window.h"
#include "ui/blocklist/blocklist_row.h"
#include "ui/blocklist/elided_label.h"
#include "ui/blocklist/lock_banner.h"
#include "ui/kit/badge_label.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/segmented_control.h"
#include "ui/kit/text_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/toggle_switch.h"
#include "ui_support/accessibility_walk.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

using namespace tolvane;

namespace {

class BlocklistViewTest : public test::BlocklistWindowTest {
protected:
    // Returns the main texts of the visible rows from top to bottom, or nothing when the list
    // itself is hidden. Sorting is needed because findChildren() follows the object tree, not the
    // layout: a row made later for a rule at the front, such as new.example, still has to come
    // first.
    QStringList shownRows() const
    {
        QStringList rows;
        QWidget* list = find(QStringLiteral("ruleList"));
        if (!list->isVisible())
            return rows;
        for (BlocklistRow* row : list->findChildren<BlocklistRow*>()) {
            if (row->isVisible())
                rows.append(row->primaryLabel()->text());
        }
        // In layout order: sort by position.
        std::vector<std::pair<int, QString>> byY;
        // Pairs compare by y first, so rows at 112, 0 and 56 come out as 0, 56, 112. The text
        // would decide only between rows at the same height.
        for (BlocklistRow* row : list->findChildren<BlocklistRow*>()) {
            if (row->isVisible())
                byY.push_back({row->y(), row->primaryLabel()->text()});
        }
        std::sort(byY.begin(), byY.end());
        rows.clear();
        for (const auto& [y, text] : byY)
            rows.append(text);
        return rows;
    }
    QString count() const { return find<TextLabel>(QStringLiteral("ruleCount"))->text(); }
    // Finds the row by the id of its rule, not by its place, so a lookup stays right after rules
    // are added or deleted. It gives null for an id that has no row.
    BlocklistRow* row(const QString& id) const { return find<BlocklistRow>(QStringLiteral("rule-") + id); }
    void search(const QString& text)
    {
        // Typing adds to what the field holds, so the old text is cleared first. An empty text
        // types nothing and thus just ends the search.
        QLineEdit* field = find<QLineEdit>(QStringLiteral("searchField"));
        field->clear();
        type(field, text);
        test::settle(root.get());
    }
    void chooseTab(int index)
    {
        // Index 0 is the websites and 1 the applications.
        test::click(find<SegmentedControl>(QStringLiteral("blocklistTabs"))->segments().at(index));
        test::settle(root.get());
    }
};

} // namespace

TEST_F(BlocklistViewTest, BannersAndAddButtonsFollowTheSessionAndTheLock)
{
    struct Case {
        const char* name;
        bool session;
        bool locked;
        bool lockBanner;
        bool passwordBanner;
        bool addEnabled;
        bool rowsEnabled;
    };
    // The table comes down to three rules: adding is possible unless the password lock is on, rows
    // can be changed only with neither in force, and the session's banner shows only without the
    // lock.
    const Case cases[] = {
        {"neither", false, false, false, false, true, true},
        {"session", true, false, true, false, true, false},
        {"password lock", false, true, false, true, false, false},
        // Locked during a session only the lock's banner shows: the session's says adding is allowed.
        {"both", true, true, false, true, false, false},
    };
    // Each case opens its own window, so no session or lock carries over. The checks after the
    // loop use the window of the last case, where both are in force.
    for (const Case& c : cases) {
        open(withRules());
        if (c.locked)
            lockWithPassword();
        if (c.session)
            startSession();
        // Despite its name, lockBanner belongs to the focus session; passwordBanner is the one for
        // the password lock.
        EXPECT_EQ(find(QStringLiteral("lockBanner"))->isVisible(), c.lockBanner) << c.name;
        EXPECT_EQ(find(QStringLiteral("passwordBanner"))->isVisible(), c.passwordBanner) << c.name;
        EXPECT_EQ(find(QStringLiteral("addButton"))->isEnabled(), c.addEnabled) << c.name;
        EXPECT_EQ(find(QStringLiteral("quickAddButton"))->isEnabled(), c.addEnabled) << c.name;
        EXPECT_TRUE(find(QStringLiteral("unlockEditButton"))->isEnabled()) << c.name;
        BlocklistRow* first = row(QStringLiteral("w1"));
        EXPECT_EQ(first->exceptionsButton()->isEnabled(), c.rowsEnabled) << c.name;
        EXPECT_EQ(first->enableSwitch()->isEnabled(), c.rowsEnabled) << c.name;
        EXPECT_EQ(first->deleteButton()->isEnabled(), c.rowsEnabled) << c.name;
    }
    // This banner is hidden at this point, as the lock is on too, but its texts can be read all
    // the same.
    auto* banner = find<LockBanner>(QStringLiteral("lockBanner"));
    EXPECT_EQ(banner->badge()->text(), QStringLiteral("专注进行中"));
    EXPECT_EQ(banner->messageLabel()->text(), QStringLiteral("黑名单已锁定 · 仅可添加，不可删除或关闭。"));
    auto* password = find<LockBanner>(QStringLiteral("passwordBanner"));
    EXPECT_EQ(password->badge()->text(), QStringLiteral("已锁定"));
    EXPECT_EQ(password->messageLabel()->text(), QStringLiteral("黑名单已锁定 · 输入解锁密码后才能修改。"));

    // The session ends: the rules are editable again, but the lock holds.
    store->endSession(false);
    test::settle(root.get());
    EXPECT_FALSE(find(QStringLiteral("lockBanner"))->isVisible());
    EXPECT_TRUE(find(QStringLiteral("passwordBanner"))->isVisible());
}

TEST_F(BlocklistViewTest, SearchTabsAndCount)
{
    open(withRules());
    EXPECT_EQ(shownRows(), (QStringList{"weibo.com", "*.douyin.com", "短视频"}));
    EXPECT_EQ(count(), QStringLiteral("3 项"));
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("searchField"))->placeholderText(), QStringLiteral("搜索域名或关键字…"));
    EXPECT_FALSE(find(QStringLiteral("emptyList"))->isVisible());

    // The spaces at both ends are dropped and case is ignored, so this finds the same rule as
    // "douyin".
    search(QStringLiteral("  DOUYIN "));
    EXPECT_EQ(shownRows(), QStringList{"*.douyin.com"});
    EXPECT_EQ(count(), QStringLiteral("1 项"));

    // No website contains "wec", but the process name wechat does. That gives an empty list here
    // and one match after the change of tab.
    search(QStringLiteral("wec"));
    EXPECT_TRUE(shownRows().isEmpty());
    EXPECT_EQ(count(), QStringLiteral("0 项"));
    EXPECT_TRUE(find(QStringLiteral("emptyList"))->isVisible());
    EXPECT_EQ(find<TextLabel>(QStringLiteral("emptyList"))->text(), QStringLiteral("没有匹配的规则"));

    chooseTab(1); // the search text stays and applies to the applications
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("searchField"))->text(), QStringLiteral("wec"));
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("searchField"))->placeholderText(), QStringLiteral("搜索应用…"));
    EXPECT_EQ(shownRows(), QStringList{"微信"});
    EXPECT_EQ(count(), QStringLiteral("1 项"));
    // The query runs across the name and the process name, which are searched as "微信 wechat" with
    // one space between them.
    search(QStringLiteral("信 wech"));
    EXPECT_EQ(shownRows(), QStringList{"微信"});
    search(QString());
    EXPECT_EQ(shownRows(), (QStringList{"微信", "Steam"}));
    EXPECT_EQ(view->tab(), BlocklistTab::Apps);
}

TEST_F(BlocklistViewTest, RowsShowTheirRuleAndTheLastHasNoDivider)
{
    AppState state = withRules();
    // 300 letters and ".com" make 304 characters, too long for the 1000 pixel window, so the label
    // has to elide. Being last, this rule also takes over the row without a divider.
    state.blocklist.websites.push_back(
        {QStringLiteral("w4"), QString(300, u'x') + QStringLiteral(".com"), RuleType::Domain, {}, true, 0, {}});
    open(state);
    BlocklistRow* weibo = row(QStringLiteral("w1"));
    EXPECT_EQ(weibo->primaryLabel()->text(), QStringLiteral("weibo.com"));
    EXPECT_EQ(weibo->secondaryLabel()->text(), QStringLiteral("域名"));
    EXPECT_EQ(weibo->hitsBadge()->text(), QStringLiteral("12 次"));
    // The number is the count of exceptions, three for w1. With none, as for w2 below, the title
    // is the bare word.
    EXPECT_EQ(weibo->exceptionsButton()->title(), QStringLiteral("例外 · 3"));
    EXPECT_TRUE(weibo->enableSwitch()->isOn());
    EXPECT_TRUE(weibo->showsBorder());
    EXPECT_EQ(row(QStringLiteral("w2"))->secondaryLabel()->text(), QStringLiteral("通配"));
    // No hits is shown as a count of zero, not as a missing badge.
    EXPECT_EQ(row(QStringLiteral("w2"))->hitsBadge()->text(), QStringLiteral("0 次"));
    EXPECT_EQ(row(QStringLiteral("w2"))->exceptionsButton()->title(), QStringLiteral("例外"));
    // Every row shows the same "例外": a screen reader hears which rule it is for.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(weibo->exceptionsButton())->text(QAccessible::Name),
              QStringLiteral("例外 · 3 weibo.com"));
    EXPECT_EQ(row(QStringLiteral("w2"))->exceptionsButton()->accessibleText(), QStringLiteral("例外 *.douyin.com"));
    EXPECT_FALSE(row(QStringLiteral("w2"))->enableSwitch()->isOn());
    // The switch says what it switches.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(weibo->enableSwitch())->text(QAccessible::Name),
              QStringLiteral("启用 weibo.com"));
    EXPECT_EQ(row(QStringLiteral("w3"))->secondaryLabel()->text(), QStringLiteral("关键字"));
    BlocklistRow* longRow = row(QStringLiteral("w4"));
    EXPECT_FALSE(longRow->showsBorder());
    EXPECT_TRUE(longRow->primaryLabel()->shownText().endsWith(u'…'));
    EXPECT_LE(longRow->width(), view->width()); // the long pattern does not widen the row

    chooseTab(1);
    BlocklistRow* wechat = row(QStringLiteral("a1"));
    EXPECT_EQ(wechat->primaryLabel()->text(), QStringLiteral("微信"));
    EXPECT_EQ(wechat->secondaryLabel()->text(), QStringLiteral("wechat"));
    EXPECT_EQ(wechat->hitsBadge()->text(), QStringLiteral("9 次"));
    // Exceptions exist only for websites; an application's row keeps the button but hides it.
    EXPECT_FALSE(wechat->exceptionsButton()->isVisible());
}

TEST_F(BlocklistViewTest, SwitchAndDeleteGoToTheStoreAndRowsAreKeptById)
{
    open(withRules());
    // This pointer is compared again after each change. The row of a rule that stays must remain
    // the same widget, or the focus and any pointer to it would be lost with every refresh.
    BlocklistRow* weibo = row(QStringLiteral("w1"));
    test::click(weibo->enableSwitch());
    test::settle(root.get());
    EXPECT_FALSE(store->state().blocklist.websites[0].enabled);
    EXPECT_EQ(row(QStringLiteral("w1")), weibo); // refreshed in place
    EXPECT_FALSE(weibo->enableSwitch()->isOn());

    test::click(row(QStringLiteral("w2"))->deleteButton());
    test::settle(root.get());
    EXPECT_EQ(store->state().blocklist.websites.size(), 2u);
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("已删除规则")));
    EXPECT_EQ(shownRows(), (QStringList{"weibo.com", "短视频"}));
    EXPECT_EQ(count(), QStringLiteral("2 项"));
    EXPECT_FALSE(row(QStringLiteral("w1"))->showsBorder() && row(QStringLiteral("w3"))->showsBorder());

    // The store puts a new rule at the front, so a row has to be made above the existing ones
    // while the row of w1 is kept.
    store->addBlocklistItem(BlocklistItem::website(
        {QStringLiteral("w9"), QStringLiteral("new.example"), RuleType::Domain, {}, true, 0, {}}));
    test::settle(root.get());
    EXPECT_EQ(shownRows(), (QStringList{"new.example", "weibo.com", "短视频"}));
    EXPECT_EQ(row(QStringLiteral("w1")), weibo);

    chooseTab(1);
    // Steam starts enabled, so the click turns it off. Once a1 is deleted it is the only
    // application left, which is why apps[0] below is a2.
    test::click(row(QStringLiteral("a2"))->enableSwitch());
    test::click(row(QStringLiteral("a1"))->deleteButton());
    test::settle(root.get());
    ASSERT_EQ(store->state().blocklist.apps.size(), 1u);
    EXPECT_FALSE(store->state().blocklist.apps[0].enabled);
}

// The focus on a control of a row that goes moves to the same control of the next row, else of the row
// before, else to 添加: never to the window's first control or to nothing.
TEST_F(BlocklistViewTest, TheFocusOfADeletedRowGoesToTheNearestRow)
{
    open(withRules());
    // Deletes as a keyboard user would: the button takes the focus and Space presses it. The row
    // may go while the window settles, so the button must not be used after that.
    const auto deleteByKey = [&](const QString& id) {
        IconButton* button = row(id)->deleteButton();
        button->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(button->hasFocus()) << id.toStdString();
        QTest::keyClick(button, Qt::Key_Space);
        test::settle(root.get());
    };
    // The rows are w1, w2, w3. With w2 gone the next one is w3, and the focus has to stay on the
    // same kind of button.
    deleteByKey(QStringLiteral("w2"));
    EXPECT_EQ(QApplication::focusWidget(), row(QStringLiteral("w3"))->deleteButton());
    deleteByKey(QStringLiteral("w3")); // the last row: the one before it
    EXPECT_EQ(QApplication::focusWidget(), row(QStringLiteral("w1"))->deleteButton());
    // Three rules less two deletions. Without this check the focus could look right although a key
    // press had deleted nothing.
    ASSERT_EQ(store->state().blocklist.websites.size(), 1u);

    // Removed from elsewhere while its 例外 has the focus: the same button of the next row.
    store->addBlocklistItem(BlocklistItem::website(
        {QStringLiteral("w9"), QStringLiteral("new.example"), RuleType::Domain, {}, true, 0, {}}));
    test::settle(root.get());
    ASSERT_EQ(shownRows(), (QStringList{"new.example", "weibo.com"}));
    row(QStringLiteral("w9"))->exceptionsButton()->setFocus(Qt::TabFocusReason);
    // The rule goes through the store and not through its own button, so the view has to move the
    // focus on any change that takes a row away.
    store->removeBlocklistItem(BlocklistTab::Websites, QStringLiteral("w9"));
    test::settle(root.get());
    EXPECT_EQ(QApplication::focusWidget(), row(QStringLiteral("w1"))->exceptionsButton());

    // With no row after or before it, only the add button is left to take the focus.
    deleteByKey(QStringLiteral("w1")); // the list is empty now
    EXPECT_EQ(QApplication::focusWidget(), find(QStringLiteral("addButton")));
}

TEST_F(BlocklistViewTest, ReadOnlyRowsChangeNothing)
{
    // A session and the password lock are tried one at a time, so each has to make the rows
    // read-only by itself.
    for (bool session : {true, false}) {
        open(withRules());
        if (session)
            startSession();
        else
            lockWithPassword();
        // A copy, not a reference: a reference would follow the store, and the comparison below
        // could never fail.
        const Blocklist before = store->state().blocklist;
        BlocklistRow* weibo = row(QStringLiteral("w1"));
        test::click(weibo->enableSwitch());
        test::click(weibo->deleteButton());
        test::click(weibo->exceptionsButton());
        // An accessibility action reaches the button without a mouse event, so it has to be
        // refused separately from the clicks.
        test::pressThroughAccessibility(weibo->deleteButton());
        test::settle(root.get());
        EXPECT_TRUE(store->state().blocklist == before) << session;
        // The click on the exceptions button must not have opened its dialog either.
        EXPECT_EQ(modal(), nullptr);
        // The texts keep their colours.
        EXPECT_EQ(weibo->hitsBadge()->text(), QStringLiteral("12 次"));
    }
}

TEST_F(BlocklistViewTest, EveryControlIsNamedForAccessibility)
{
    open(withRules());
    // Names are checked with both the lock and the session on, when the add buttons and the rows'
    // controls are disabled: a disabled control needs its name just as much.
    lockWithPassword();
    startSession();
    for (const test::AccessibleItem& item : test::unnamedInteractive(root.get()))
        ADD_FAILURE() << test::describe(item).toStdString();
    const QList<test::AccessibleItem> tree = test::accessibleTree(root.get());
    // Compares whole names. The delete button therefore has to carry the pattern of its rule; a
    // bare 删除 would not match.
    auto named = [&](const QString& name) {
        return std::any_of(tree.begin(), tree.end(), [&](const test::AccessibleItem& i) { return i.name == name; });
    };
    EXPECT_TRUE(named(QStringLiteral("添加")));
    EXPECT_TRUE(named(QStringLiteral("一键添加")));
    EXPECT_TRUE(named(QStringLiteral("解锁编辑")));
    EXPECT_TRUE(named(QStringLiteral("删除 weibo.com")));
    EXPECT_TRUE(named(QStringLiteral("例外 · 3 weibo.com")));
}

// A screen reader reads a layer's objects in the order of its accessible tree: top to bottom, leading to
// trailing, as the layer is laid out.
TEST_F(BlocklistViewTest, DrawersAndDialogsAreReadInTheirReadingOrder)
{
    open(withRules());
    // Collects the names of the open layer in tree order, then dismisses it so that the next
    // button pressed belongs to the screen again.
    auto readOrder = [&] {
        QStringList names;
        for (const test::AccessibleItem& item : test::accessibleTree(host->currentContent()))
            names << item.name;
        host->dismissCurrent();
        test::settle(root.get());
        return names;
    };
    // Both names must be present: indexOf() gives -1 for a missing one, which counts as a failure
    // and not as coming first. Places 0 and 3 pass, while 3 and 0 or -1 and 3 do not.
    auto before = [](const QStringList& names, const char* first, const char* second) {
        const qsizetype a = names.indexOf(QString::fromUtf8(first));
        const qsizetype b = names.indexOf(QString::fromUtf8(second));
        return a >= 0 && b >= 0 && a < b;
    };
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("quickAddButton")));
    const QStringList quick = readOrder();
    EXPECT_TRUE(before(quick, "一键添加热门网站", "社交网络")) << quick.join(u'|').toStdString();
    EXPECT_TRUE(before(quick, "关闭", "社交网络")) << quick.join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("addButton")));
    const QStringList add = readOrder();
    EXPECT_TRUE(before(add, "添加黑名单规则", "关闭")) << add.join(u'|').toStdString();
    EXPECT_TRUE(before(add, "关闭", "网页")) << add.join(u'|').toStdString();
    test::click(row(QStringLiteral("w1"))->exceptionsButton());
    test::settle(root.get());
    const QStringList exceptions = readOrder();
    // Each exception is followed by its own remove button before the next exception begins, and
    // the last remove button comes before the 例外 item.
    EXPECT_TRUE(before(exceptions, "a.weibo.com", "移除 a.weibo.com")) << exceptions.join(u'|').toStdString();
    EXPECT_TRUE(before(exceptions, "移除 a.weibo.com", "b.weibo.com")) << exceptions.join(u'|').toStdString();
    EXPECT_TRUE(before(exceptions, "移除 c.weibo.com", "例外")) << exceptions.join(u'|').toStdString();
}

TEST_F(BlocklistViewTest, EveryDrawerAndDialogIsNamedForAccessibility)
{
    open(withRules());
    // Reports all unnamed controls of the open layer and closes it. An ASSERT in a lambda leaves
    // only the lambda, hence the wrapper around each call.
    auto check = [&](const char* what) {
        ASSERT_NE(modal(), nullptr) << what;
        for (const test::AccessibleItem& item : test::unnamedInteractive(host->currentContent()))
            ADD_FAILURE() << what << ": " << test::describe(item).toStdString();
        host->dismissCurrent();
        test::settle(root.get());
    };
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("addButton")));
    ASSERT_NO_FATAL_FAILURE(check("add drawer"));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("quickAddButton")));
    ASSERT_NO_FATAL_FAILURE(check("quick add"));
    // The check before this closed the drawer, so it is opened again to get to a category inside
    // it.
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("quickAddButton")));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("openCategory")));
    ASSERT_NO_FATAL_FAILURE(check("quick add group"));
    test::click(row(QStringLiteral("w1"))->exceptionsButton());
    test::settle(root.get());
    ASSERT_NO_FATAL_FAILURE(check("exceptions"));
    // Locking disables the add buttons and the rows' exceptions buttons, so the unlock dialog has
    // to be the last one checked.
    lockWithPassword();
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("unlockEditButton")));
    ASSERT_NO_FATAL_FAILURE(check("unlock"));
}
