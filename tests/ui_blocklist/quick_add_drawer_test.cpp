/*
 * Drives the quick-add drawer, where groups of sites are ticked whole or one by one and then added
 * to the website rules together. Clicks and keys change the drawer's selection, which shows in the
 * boxes, the counts and the add button's title; adding passes it to the store, whose rules and
 * toast are checked afterwards. A test opens the window first, then the drawer, then a group if it
 * needs single sites. The sites come from QuickGroups but their numbers are mostly written out
 * here, so a group that grows or shrinks needs changes in these tests.
 */
#include "blocklist_window.h"
#include "ui/blocklist/quick_add_drawer.h"
#include "ui/kit/checkbox.h"
#include "ui/kit/text_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/toggle_switch.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

using namespace tolvane;

namespace {

class QuickAddDrawerTest : public test::BlocklistWindowTest {
protected:
    // The tests call this for its effect and fetch the drawer with modal() when they need it; null
    // means that the press failed.
    QuickAddDrawer* openDrawer()
    {
        press(QStringLiteral("quickAddButton"));
        if (HasFatalFailure())
            return nullptr;
        return modal<QuickAddDrawer>();
    }
    QWidget* category(const char* id) const { return find(QStringLiteral("category-") + QLatin1String(id)); }
    Checkbox* checkbox(const char* id) const { return category(id)->findChild<Checkbox*>(); }
    QString categoryCount(const char* id) const
    {
        return category(id)->findChild<TextLabel*>(QStringLiteral("categoryCount"))->text();
    }
    TextButton* addButton() const { return find<TextButton>(QStringLiteral("addSitesButton")); }
    // The tests open the site's group before they ask for its switch.
    ToggleSwitch* siteSwitch(const QString& site) const
    {
        return find(QStringLiteral("site-") + site)->findChild<ToggleSwitch*>();
    }
    // Hides the base class's open(), which is why the tests spell out BlocklistWindowTest::open
    // for the window.
    void open(const char* id) { test::click(category(id)->findChild<QWidget*>(QStringLiteral("openCategory"))); }
};

} // namespace

TEST_F(QuickAddDrawerTest, CountsAndThreeStateBoxes)
{
    BlocklistWindowTest::open();
    openDrawer();
    QStringList counts;
    // The order of these ids is the order of the expected counts below: "social" gives 0/8,
    // "adult" 0/5.
    for (const char* id : {"social", "video", "game", "shopping", "news", "adult"}) {
        counts.append(categoryCount(id));
        EXPECT_EQ(checkbox(id)->state(), Checkbox::State::Off);
    }
    EXPECT_EQ(counts, (QStringList{"0/8", "0/7", "0/6", "0/6", "0/5", "0/5"}));
    EXPECT_EQ(addButton()->title(), QStringLiteral("添加 0 个网站"));
    EXPECT_FALSE(addButton()->isEnabled()); // nothing to add is not offered

    test::click(checkbox("social"));
    test::settle(root.get());
    EXPECT_EQ(checkbox("social")->state(), Checkbox::State::On);
    EXPECT_EQ(categoryCount("social"), QStringLiteral("8/8"));
    EXPECT_EQ(addButton()->title(), QStringLiteral("添加 8 个网站"));
    EXPECT_EQ(modal<QuickAddDrawer>()->selection().openGroup(), std::nullopt); // the box does not open it
    // A second click on a full box empties it again, so On goes to Off without passing through
    // Partial.
    test::click(checkbox("social"));
    test::settle(root.get());
    EXPECT_EQ(checkbox("social")->state(), Checkbox::State::Off);

    // Inside a group: single sites, the head count and "全选".
    open("social");
    test::settle(root.get());
    EXPECT_EQ(find<TextLabel>(QStringLiteral("groupLabel"))->text(), QStringLiteral("社交网络"));
    const QuickGroup social = *QuickGroups::group(QStringLiteral("social"));
    // Three of eight sites: enough for a count of 3/8 and a partial box, not enough for the
    // select-all switch.
    for (int i = 0; i < 3; ++i)
        test::click(siteSwitch(social.sites.at(i)));
    test::settle(root.get());
    EXPECT_EQ(find<TextLabel>(QStringLiteral("groupCount"))->text(), QStringLiteral("3/8"));
    EXPECT_FALSE(find<ToggleSwitch>(QStringLiteral("selectAllSwitch"))->isOn());
    // Inside a group the button's title is shorter than in the list of groups.
    EXPECT_EQ(addButton()->title(), QStringLiteral("添加 3 个"));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("backButton")));
    EXPECT_EQ(checkbox("social")->state(), Checkbox::State::Partial);
    EXPECT_EQ(categoryCount("social"), QStringLiteral("3/8"));
    test::click(checkbox("social")); // partly chosen becomes fully chosen
    test::settle(root.get());
    EXPECT_EQ(checkbox("social")->state(), Checkbox::State::On);

    open("social");
    test::settle(root.get());
    EXPECT_TRUE(find<ToggleSwitch>(QStringLiteral("selectAllSwitch"))->isOn());
    // Turning the switch off clears all eight sites, not only those chosen one by one.
    test::click(find<ToggleSwitch>(QStringLiteral("selectAllSwitch")));
    test::settle(root.get());
    EXPECT_EQ(find<TextLabel>(QStringLiteral("groupCount"))->text(), QStringLiteral("0/8"));
    EXPECT_FALSE(siteSwitch(social.sites.at(0))->isOn());
}

// From the keyboard: opening a group takes the focus into it, to a panel named by the group; 返回 brings it
// back onto the group it left. The footer's buttons never take it on the way.
TEST_F(QuickAddDrawerTest, OpeningAndLeavingAGroupKeepTheFocusInThePage)
{
    BlocklistWindowTest::open();
    openDrawer();
    QWidget* opener = category("video")->findChild<QWidget*>(QStringLiteral("openCategory"));
    opener->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(opener->hasFocus());
    QStringList passedThrough;
    // Connected after the opener has the focus, so the first entry is where the focus goes next.
    // Recording every change catches a stop that is over before the test could look at
    // focusWidget().
    const QMetaObject::Connection watch =
        QObject::connect(qApp, &QApplication::focusChanged, root.get(), [&](QWidget*, QWidget* now) {
            passedThrough << (now ? now->objectName() : QStringLiteral("(nothing)"));
        });
    QTest::keyClick(opener, Qt::Key_Space);
    test::settle(root.get());
    QWidget* group = find(QStringLiteral("groupList"));
    ASSERT_NE(group, nullptr);
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused, find(QStringLiteral("selectAllSwitch")));
    QAccessibleInterface* panel = QAccessible::queryAccessibleInterface(group);
    EXPECT_EQ(panel->role(), QAccessible::Pane);
    EXPECT_EQ(panel->text(QAccessible::Name), QStringLiteral("视频娱乐"));

    QWidget* back = find(QStringLiteral("backButton"));
    back->setFocus(Qt::BacktabFocusReason);
    QTest::keyClick(back, Qt::Key_Space);
    test::settle(root.get());
    // Looked up again instead of compared with opener, so the check also holds if the list of
    // groups was built anew.
    EXPECT_EQ(QApplication::focusWidget(), category("video")->findChild<QWidget*>(QStringLiteral("openCategory")));
    // The window outlives the local list the lambda writes to, so the connection must end before
    // the test does.
    QObject::disconnect(watch);
    // Exactly three stops: a footer button or a moment without focus would show up as an extra
    // entry.
    EXPECT_EQ(passedThrough, (QStringList{"selectAllSwitch", "backButton", "openCategory"}));
}

TEST_F(QuickAddDrawerTest, AddsTheChosenSitesInTextOrderAcrossGroups)
{
    AppState state;
    const QuickGroup video = *QuickGroups::group(QStringLiteral("video"));
    const QuickGroup news = *QuickGroups::group(QStringLiteral("news"));
    // One of them is listed already: the store skips it.
    state.blocklist.websites = {{QStringLiteral("w1"), news.sites.at(0), RuleType::Domain, {}, true, 0, {}}};
    BlocklistWindowTest::open(state);
    openDrawer();
    open("video");
    test::settle(root.get());
    // Chosen in reverse order and before the news group, so the sorted result cannot come from the
    // order of the clicks.
    test::click(siteSwitch(video.sites.at(3)));
    test::click(siteSwitch(video.sites.at(0)));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("backButton")));
    test::click(checkbox("news"));
    test::settle(root.get());
    // Two video sites and all five news sites. The button counts what is chosen, including the one
    // already listed.
    EXPECT_EQ(addButton()->title(), QStringLiteral("添加 7 个网站"));
    test::click(addButton());
    test::settle(root.get());
    EXPECT_EQ(modal(), nullptr);

    // Four news sites without the listed one, plus two video sites, make the six the toast
    // reports.
    QStringList expected = news.sites.mid(1);
    expected << video.sites.at(3) << video.sites.at(0);
    std::sort(expected.begin(), expected.end());
    QStringList added;
    // New rules stand in front: the six are at indices 0 to 5 and the old rule is the last of the
    // seven.
    for (std::size_t i = 0; i < 6; ++i)
        added.append(store->state().blocklist.websites.at(i).pattern);
    EXPECT_EQ(added, expected);
    EXPECT_EQ(store->state().blocklist.websites.size(), 7u);
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("已添加 6 个网站")));
}

TEST_F(QuickAddDrawerTest, OnlyListedSitesChosenAddsNothing)
{
    AppState state;
    const QuickGroup adult = *QuickGroups::group(QStringLiteral("adult"));
    // Each site serves as its own id, which keeps the ids distinct.
    for (const QString& site : adult.sites)
        state.blocklist.websites.push_back({site, site, RuleType::Domain, {}, true, 0, {}});
    BlocklistWindowTest::open(state);
    openDrawer();
    // All five chosen sites are already rules, so the list stays at five and the toast says so.
    test::click(checkbox("adult"));
    test::click(addButton());
    test::settle(root.get());
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("所选网站已在黑名单中")));
    EXPECT_EQ(store->state().blocklist.websites.size(), 5u);

    // Cancelling calls nothing.
    openDrawer();
    test::click(checkbox("game"));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("cancelButton")));
    EXPECT_EQ(modal(), nullptr);
    EXPECT_EQ(store->state().blocklist.websites.size(), 5u);
}

// Space turns a group's box or a site's switch on and off; Return on it adds what is chosen, as 添加 does,
// and leaves the box as it was. With nothing chosen Return does nothing: the box stays off and the drawer open.
TEST_F(QuickAddDrawerTest, ReturnOnABoxOrSwitchAddsTheChosenSites)
{
    const QuickGroup game = *QuickGroups::group(QStringLiteral("game"));
    struct Case {
        const char* name;
        bool inGroup; // the switches inside 游戏, not the list of groups
        bool chooseFirst;
        qsizetype added;
    };
    // Expected additions: the whole group for its box, one for a single switch, none where nothing
    // was chosen first.
    for (const Case& c : {Case{"group's box", false, true, game.sites.size()}, Case{"site's switch", true, true, 1},
                          Case{"group's box, nothing chosen", false, false, 0},
                          Case{"site's switch, nothing chosen", true, false, 0}}) {
        SCOPED_TRACE(c.name);
        // Opened anew for each case, so the number of rules at the end is the number this case
        // added.
        BlocklistWindowTest::open();
        openDrawer();
        if (c.inGroup) {
            open("game");
            test::settle(root.get());
        }
        // The two helpers return different pointer types; the cast gives the conditional a common
        // one.
        QWidget* box = c.inGroup ? static_cast<QWidget*>(siteSwitch(game.sites.at(0))) : checkbox("game");
        box->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(box->hasFocus());
        if (c.chooseFirst) {
            QTest::keyClick(box, Qt::Key_Space);
            test::settle(root.get());
            ASSERT_TRUE(addButton()->isEnabled());
        }
        QTest::keyClick(box, Qt::Key_Return);
        test::settle(root.get());
        EXPECT_EQ(store->state().blocklist.websites.size(), std::size_t(c.added));
        if (c.added > 0) {
            EXPECT_EQ(modal(), nullptr);
        } else {
            EXPECT_NE(modal<QuickAddDrawer>(), nullptr);
            // Still nothing chosen: Return must not have toggled the box on its way.
            EXPECT_EQ(modal<QuickAddDrawer>()->selection().patterns().size(), 0);
            EXPECT_TRUE(box->hasFocus());
        }
    }
}
