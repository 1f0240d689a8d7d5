/*
 * Checks how site rules, app rules, blocklists, statistics and recent blocks are read from JSON,
 * written back and created. A test hands JSON text to decoded(), which calls the record's fromJson
 * and fails the test when no record comes back. Rules and statistics replace a damaged field with
 * a default, while a recent block is refused as a whole. expectRoundTrip writes a record, reads it
 * again and compares the two.
 */
#include "base/identifiers.h"
#include "decode_support.h"
#include "model/blocklist.h"
#include "model/stats.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace tolvane;
using test::decoded;

namespace {

// A rule whose id is missing or damaged gets a fresh random one, so the tests can check its form
// but not its value: upper-case hex without braces, the third group starting with the version
// digit 4.
bool isUuidText(const QString& id)
{
    static const QRegularExpression form(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    return form.match(id).hasMatch();
}

} // namespace

TEST(WebsiteRule, DecodingFallsBackPerField)
{
    const WebsiteRule empty = decoded<WebsiteRule>("{}");
    EXPECT_TRUE(isUuidText(empty.id)) << empty.id.toStdString();
    EXPECT_EQ(empty.pattern, QString());
    EXPECT_EQ(empty.type, RuleType::Domain);
    EXPECT_FALSE(empty.group.has_value());
    EXPECT_TRUE(empty.enabled);
    EXPECT_EQ(empty.hits, 0);
    EXPECT_TRUE(empty.exceptions.isEmpty());

    // Each field is judged alone and no conversion is tried: the pattern survives, while the text
    // "9" gives 0 hits and the unknown type gives Domain. One number among the exceptions empties
    // that whole list.
    const WebsiteRule damaged = decoded<WebsiteRule>(
        R"({"id": 4, "pattern": "a.com", "type": "regex", "group": 3, "enabled": "no", "hits": "9",
            "exceptions": ["x.a.com", 1], "extra": true})");
    EXPECT_TRUE(isUuidText(damaged.id));
    EXPECT_EQ(damaged.pattern, QStringLiteral("a.com"));
    EXPECT_EQ(damaged.type, RuleType::Domain);
    EXPECT_FALSE(damaged.group.has_value());
    EXPECT_TRUE(damaged.enabled);
    EXPECT_EQ(damaged.hits, 0);
    EXPECT_TRUE(damaged.exceptions.isEmpty());
    EXPECT_EQ(decoded<WebsiteRule>(R"({"type": "keyword"})").type, RuleType::Keyword);
}

TEST(WebsiteRule, GroupAndOrderInJson)
{
    WebsiteRule rule = WebsiteRule::create(QStringLiteral("a.com"), RuleType::Domain);
    EXPECT_FALSE(rule.toJson().contains("group"));
    // A null QString still fills the optional, so the key is written with an empty text, whereas
    // an unset group leaves the key out.
    rule.group = QString();
    EXPECT_EQ(rule.toJson().value("group"), QJsonValue(QString()));
    rule.exceptions = {QStringLiteral("b"), QStringLiteral("a")};
    ASSERT_NO_FATAL_FAILURE(test::expectRoundTrip(rule));
    WebsiteRule reordered = rule;
    reordered.exceptions = {QStringLiteral("a"), QStringLiteral("b")};
    EXPECT_FALSE(rule == reordered);
}

TEST(Rules, CreationIdsCarryTheKindAndMilliseconds)
{
    // The clock is read on both sides of the creation, which bounds the stamp in the id without
    // knowing its exact value.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const WebsiteRule site = WebsiteRule::create(QStringLiteral("a.com"), RuleType::Domain);
    const AppRule app = AppRule::create(QStringLiteral("微信"), QStringLiteral("WeChat.exe"));
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    ASSERT_TRUE(site.id.startsWith(u'w'));
    ASSERT_TRUE(app.id.startsWith(u'a'));
    const qint64 stamp = site.id.mid(1).toLongLong();
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
    EXPECT_EQ(site.id.size(), 14);
    EXPECT_TRUE(app.enabled);
    EXPECT_EQ(app.hits, 0);
    EXPECT_EQ(creationId('s', 1767225600123), QStringLiteral("s1767225600123"));
}

TEST(AppRule, Decoding)
{
    const AppRule empty = decoded<AppRule>("{}");
    EXPECT_TRUE(isUuidText(empty.id));
    EXPECT_TRUE(empty.name.isEmpty());
    EXPECT_TRUE(empty.processName.isEmpty());
    EXPECT_TRUE(empty.enabled);
    const AppRule rule = decoded<AppRule>(R"({"id": "a1", "name": "微信", "processName": "WeChat.exe",
                                              "group": "工作", "enabled": false, "hits": 9})");
    EXPECT_EQ(rule.group, std::optional<QString>(QStringLiteral("工作")));
    EXPECT_FALSE(rule.enabled);
    ASSERT_NO_FATAL_FAILURE(test::expectRoundTrip(rule));
}

TEST(Blocklist, ListsAreReadAsAWhole)
{
    EXPECT_EQ(Blocklist().groups,
              (QStringList{QStringLiteral("工作"), QStringLiteral("学习"), QStringLiteral("睡前")}));
    // The three default groups belong to a newly constructed list. Decoding an object without the
    // key gives no groups, not the defaults.
    const Blocklist empty = decoded<Blocklist>("{}");
    EXPECT_TRUE(empty.groups.isEmpty());
    EXPECT_TRUE(empty.websites.empty());
    // An element of the wrong kind, here the 2 and the 7, empties its whole list. The app is still
    // an object, so it stays.
    const Blocklist spoiled = decoded<Blocklist>(
        R"({"groups": ["a", 2], "websites": [{"pattern": "a.com"}, 7], "apps": [{"name": "x", "hits": 1.5}]})");
    EXPECT_TRUE(spoiled.groups.isEmpty());
    EXPECT_TRUE(spoiled.websites.empty());
    ASSERT_EQ(spoiled.apps.size(), 1u); // a damaged field costs only that field
    EXPECT_EQ(spoiled.apps[0].hits, 0);
    ASSERT_NO_FATAL_FAILURE(test::expectRoundTrip(Blocklist()));
}

TEST(Stats, Decoding)
{
    EXPECT_TRUE(decoded<Stats>("{}") == Stats());
    EXPECT_EQ(Stats().weekly, std::vector<qint64>(7, 0));
    // An empty weekly list is taken as it stands, but one bad element returns focusMinutes to its
    // seven zeros. In topSites, b.com has no count, so a.com is lost with it.
    const Stats s = decoded<Stats>(
        R"({"weekly": [], "focusMinutes": [1, "x"], "todayBlocks": 3,
            "topSites": [{"pattern": "a.com", "count": 3}, {"pattern": "b.com"}],
            "topApps": [{"name": "QQ", "count": 2}]})");
    EXPECT_TRUE(s.weekly.empty());
    EXPECT_EQ(s.focusMinutes, std::vector<qint64>(7, 0));
    EXPECT_EQ(s.todayBlocks, 3);
    EXPECT_TRUE(s.topSites.empty());
    ASSERT_EQ(s.topApps.size(), 1u);
    EXPECT_TRUE(decoded<Stats>(R"({"topApps": [{"name": "QQ", "count": "2"}]})").topApps.empty());
    ASSERT_NO_FATAL_FAILURE(test::expectRoundTrip(s));

    Stats sum;
    sum.focusMinutes = {10, 0, 20, 0, 0, 5, 0};
    EXPECT_EQ(sum.totalFocusMinutes(), 35);
    sum.focusMinutes = {};
    EXPECT_EQ(sum.totalFocusMinutes(), 0);
}

TEST(RecentBlock, StrictEntries)
{
    // Nothing falls back here: an unknown kind (the stored texts are website and app), a missing
    // time, a number as id and an array in place of an object each refuse the entry.
    const char* bad[] = {
        R"({"id": "r", "label": "x", "kind": "site", "time": "10:00"})",
        R"({"id": "r", "label": "x", "kind": "app"})",
        R"({"id": 1, "label": "x", "kind": "app", "time": "10:00"})",
        R"(["r"])",
    };
    for (const char* text : bad)
        EXPECT_FALSE(RecentBlock::fromJson(test::json(text)).has_value()) << text;
    const auto ok =
        RecentBlock::fromJson(test::json(R"({"id": "r", "label": "x", "kind": "app", "time": "10:00", "more": 1})"));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->kind, BlockKind::App);
    // The same input twice gives different random ids, and equality includes the id.
    const RecentBlock a = RecentBlock::create(QStringLiteral("x"), BlockKind::App, QStringLiteral("10:00"));
    const RecentBlock b = RecentBlock::create(QStringLiteral("x"), BlockKind::App, QStringLiteral("10:00"));
    EXPECT_TRUE(isUuidText(a.id));
    EXPECT_FALSE(a == b);
    ASSERT_NO_FATAL_FAILURE(test::expectRoundTrip(a));
}
