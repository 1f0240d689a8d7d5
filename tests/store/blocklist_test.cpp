/*
 * Drives a StateStore through its blocklist calls and reads the outcome back from its state, its
 * toast and its stateChanged signal. Each test builds its own store from a hand-made, seeded or
 * default AppState, so nothing carries over from one test to the next. Websites and apps sit in
 * separate lists where new entries go to the front, so the expected indexes depend on the order of
 * the calls. Ids and times are checked against the fixture's `timers`, the clock the store is
 * expected to use.
 */
#include "store_fixture.h"

using namespace tolvane;
using test::StoreTest;

namespace {

class BlocklistStoreTest : public StoreTest {};

} // namespace

// The known pattern is skipped before numbering, so new.example gets the suffix -0 although it
// comes second in the argument. Two additions to the five seeded websites make 7, and the toast
// says 2, not the 3 patterns passed.
TEST_F(BlocklistStoreTest, QuickAddKeepsNewPatternsInOrder)
{
    auto store = makeStore(AppState::seeded());
    const QString existing = store->state().blocklist.websites.at(0).pattern;
    store->addBlocklistWebsites({existing, QStringLiteral("new.example"), QStringLiteral("two.example")});
    const auto& sites = store->state().blocklist.websites;
    ASSERT_EQ(sites.size(), 7u);
    const QString ms = QString::number(timers.now().toMSecsSinceEpoch());
    EXPECT_EQ(sites[0].id, QStringLiteral("w") + ms + QStringLiteral("-0"));
    EXPECT_EQ(sites[0].pattern, QStringLiteral("new.example"));
    EXPECT_EQ(sites[1].id, QStringLiteral("w") + ms + QStringLiteral("-1"));
    EXPECT_EQ(sites[0].type, RuleType::Domain);
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("已添加 2 个网站")));

    // Connected after the first add, so the counter sees only the two calls below. Neither changes
    // the list, one passing a known pattern and the other none at all, so no signal may come.
    int emitted = 0;
    QObject::connect(store.get(), &StateStore::stateChanged, [&](const AppState&) { ++emitted; });
    store->addBlocklistWebsites({existing});
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("所选网站已在黑名单中")));
    store->addBlocklistWebsites({});
    EXPECT_EQ(emitted, 0);
}

TEST_F(BlocklistStoreTest, ToggleRemoveAndTabs)
{
    AppState state;
    // Both rules have the id x: the tab decides which list a call works on, and the rule of the
    // same id in the other list must stay as it was.
    state.blocklist.websites = {{QStringLiteral("x"), QStringLiteral("a.com"), RuleType::Domain, {}, true, 0, {}}};
    state.blocklist.apps = {{QStringLiteral("x"), QStringLiteral("QQ"), QStringLiteral("QQ.exe"), {}, true, 0}};
    auto store = makeStore(state);
    store->toggleBlocklistItem(BlocklistTab::Apps, QStringLiteral("x"));
    EXPECT_TRUE(store->state().blocklist.websites[0].enabled);
    EXPECT_FALSE(store->state().blocklist.apps[0].enabled);
    EXPECT_TRUE(store->enabledAppProcesses().isEmpty());
    EXPECT_EQ(store->enabledWebsitePatterns(), QStringList{QStringLiteral("a.com")});
    // An unknown id is no error: the toast is the same as after a real deletion.
    store->removeBlocklistItem(BlocklistTab::Websites, QStringLiteral("nope"));
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("已删除规则")));
    store->removeBlocklistItem(BlocklistTab::Websites, QStringLiteral("x"));
    EXPECT_TRUE(store->state().blocklist.websites.empty());
    EXPECT_EQ(store->state().blocklist.apps.size(), 1u);

    store->addBlocklistItem(BlocklistItem::app(AppRule::create(QStringLiteral("微信"), QStringLiteral("WeChat.exe"))));
    EXPECT_EQ(store->state().blocklist.apps.front().name, QStringLiteral("微信"));
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("已添加黑名单规则")));
}

TEST_F(BlocklistStoreTest, Exceptions)
{
    AppState state;
    state.blocklist.websites = {{QStringLiteral("w"), QStringLiteral("a.com"), RuleType::Domain, {}, false, 0, {}}};
    auto store = makeStore(state);
    // Four calls leave two exceptions: the blank one is dropped, the second is trimmed, the third
    // repeats it and is ignored, and the fourth differs in case and so counts as new.
    store->addBlocklistException(QStringLiteral("w"), QStringLiteral("  \t"));
    store->addBlocklistException(QStringLiteral("w"), QStringLiteral(" docs.a.com "));
    store->addBlocklistException(QStringLiteral("w"), QStringLiteral("docs.a.com"));
    store->addBlocklistException(QStringLiteral("w"), QStringLiteral("Docs.a.com"));
    EXPECT_EQ(store->state().blocklist.websites[0].exceptions,
              (QStringList{QStringLiteral("docs.a.com"), QStringLiteral("Docs.a.com")}));
    // The map is keyed by the rule's pattern, a.com, not by its id w.
    EXPECT_EQ(store->websiteExceptions().at(QStringLiteral("a.com")).size(), 2); // disabled rules too
    store->removeBlocklistException(QStringLiteral("w"), QStringLiteral("docs.a.com"));
    EXPECT_EQ(store->state().blocklist.websites[0].exceptions, QStringList{QStringLiteral("Docs.a.com")});
}

TEST_F(BlocklistStoreTest, RecordBlockCountsHitsAndKeepsTwentyRecent)
{
    AppState state;
    state.blocklist.websites = {{QStringLiteral("w"), QStringLiteral("a.com"), RuleType::Domain, {}, true, 0, {}}};
    state.blocklist.apps = {{QStringLiteral("a"), QStringLiteral("微信"), QStringLiteral("WeChat.exe"), {}, true, 0}};
    auto store = makeStore(state);
    // An app block finds its rule by name or by process, so these two calls both count for the
    // same rule and give 2 hits.
    store->recordBlock(QStringLiteral("微信"), BlockKind::App);
    store->recordBlock(QStringLiteral("WeChat.exe"), BlockKind::App);
    store->recordBlock(QStringLiteral("a.com"), BlockKind::Website);
    // No rule has this pattern, so no hit is counted, but the block still enters the recent list.
    store->recordBlock(QStringLiteral("unknown.com"), BlockKind::Website);
    EXPECT_EQ(store->state().blocklist.apps[0].hits, 2);
    EXPECT_EQ(store->state().blocklist.websites[0].hits, 1);
    const RecentBlock& newest = store->state().recentBlocks.front();
    EXPECT_EQ(newest.label, QStringLiteral("unknown.com"));
    EXPECT_EQ(newest.time, QStringLiteral("10:00")); // 09:00 UTC in Berlin
    // The 4 blocks above and these 16 make exactly 20, so the oldest is still at the back. The
    // next, x21, is the 21st: it pushes the oldest out and leaves WeChat.exe last.
    for (int i = 0; i < 16; ++i)
        store->recordBlock(QStringLiteral("x%1").arg(i), BlockKind::Website);
    EXPECT_EQ(store->state().recentBlocks.back().label, QStringLiteral("微信"));
    store->recordBlock(QStringLiteral("x21"), BlockKind::Website);
    ASSERT_EQ(store->state().recentBlocks.size(), 20u);
    EXPECT_EQ(store->state().recentBlocks.back().label, QStringLiteral("WeChat.exe"));
    EXPECT_EQ(store->state().recentBlocks.front().label, QStringLiteral("x21"));
}

TEST_F(BlocklistStoreTest, WallAndSavedMinutes)
{
    auto store = makeStore();
    store->openWall(QStringLiteral("a.com"), BlockKind::Website);
    EXPECT_EQ(store->wall(), std::optional<WallPayload>(WallPayload{QStringLiteral("a.com"), BlockKind::Website}));
    store->closeWall();
    EXPECT_FALSE(store->wall().has_value());
    // Half a minute for each block, rounded up: 3 blocks give 1.5 and so 2, 5 give 2.5 and so 3,
    // while 4 give exactly 2.
    const std::pair<qint64, qint64> saved[] = {{0, 0}, {1, 1}, {3, 2}, {4, 2}, {5, 3}};
    for (const auto& [blocked, minutes] : saved)
        EXPECT_EQ(StateStore::savedMinutes(blocked), minutes) << blocked;
}

TEST_F(BlocklistStoreTest, ANewRuleNeverTakesAnIdAlreadyListed)
{
    const QString ms = QString::number(timers.now().toMSecsSinceEpoch());
    AppState state;
    // As an import may bring them: ids a rule made now would also get.
    state.blocklist.websites = {{QStringLiteral("w") + ms + QStringLiteral("-0"),
                                 QStringLiteral("old.example"),
                                 RuleType::Domain,
                                 {},
                                 true,
                                 0,
                                 {}}};
    state.blocklist.apps = {{QStringLiteral("a1"), QStringLiteral("QQ"), QStringLiteral("qq"), {}, true, 0}};
    auto store = makeStore(state);
    const WebsiteRule site{QStringLiteral("w1"), QStringLiteral("a.example"), RuleType::Domain, {}, true, 0, {}};
    store->addBlocklistItem(BlocklistItem::website(site)); // made in one millisecond ...
    store->addBlocklistItem(BlocklistItem::website(site)); // ... three times
    store->addBlocklistItem(BlocklistItem::website(site));
    store->addBlocklistItem(
        BlocklistItem::app({QStringLiteral("a1"), QStringLiteral("微信"), QStringLiteral("wechat"), {}, true, 0}));
    // These would be numbered -0 and -1. The first id is already listed and gets a further -1; the
    // second is free and stays as it is.
    store->addBlocklistWebsites({QStringLiteral("x.example"), QStringLiteral("y.example")});

    QStringList ids;
    for (const WebsiteRule& rule : store->state().blocklist.websites)
        ids.append(rule.id);
    EXPECT_EQ(ids, (QStringList{QStringLiteral("w") + ms + QStringLiteral("-0-1"),
                                QStringLiteral("w") + ms + QStringLiteral("-1"), QStringLiteral("w1-2"),
                                QStringLiteral("w1-1"), QStringLiteral("w1"),
                                QStringLiteral("w") + ms + QStringLiteral("-0")}));
    EXPECT_EQ(store->state().blocklist.apps.front().id, QStringLiteral("a1-1"));
    EXPECT_EQ(store->state().blocklist.apps.front().name, QStringLiteral("微信"));

    // Each id now names one rule: switching and deleting touch that rule alone.
    store->removeBlocklistItem(BlocklistTab::Websites, QStringLiteral("w1-1"));
    store->toggleBlocklistItem(BlocklistTab::Websites, QStringLiteral("w1"));
    // With w1-1 gone, index 2 is w1-2 and index 3 is w1, so only the rule whose whole id matches
    // was switched off.
    EXPECT_EQ(store->state().blocklist.websites.size(), 5u);
    EXPECT_FALSE(store->state().blocklist.websites[3].enabled);
    EXPECT_TRUE(store->state().blocklist.websites[2].enabled);
}
