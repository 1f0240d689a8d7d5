#include "support/qt_printers.h"
#include "ui/blocklist/blocklist_filter.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace tolvane;

namespace {

Blocklist sample()
{
    Blocklist list;
    list.websites = {
        {QStringLiteral("w1"), QStringLiteral("Weibo.com"), RuleType::Domain, QStringLiteral("社交"), true, 0, {}},
        {QStringLiteral("w2"), QStringLiteral("*.douyin.com"), RuleType::Wildcard, {}, false, 3, {}},
        {QStringLiteral("w3"),
         QStringLiteral("短视频 合集"),
         RuleType::Keyword,
         {},
         true,
         0,
         {QStringLiteral("x.weibo")}},
    };
    list.apps = {
        {QStringLiteral("a1"), QStringLiteral("微信"), QStringLiteral("wechat"), QStringLiteral("工作"), true, 9},
        {QStringLiteral("a2"), QStringLiteral("Steam"), QStringLiteral("steam"), {}, false, 0},
    };
    return list;
}

// The ids of the rules that match, in the order the list shows them.
QStringList matchingIds(const Blocklist& blocklist, BlocklistTab tab, const QString& query)
{
    QStringList ids;
    for (qsizetype position : BlocklistFilter::matching(blocklist, tab, query))
        ids.append(BlocklistFilter::itemAt(blocklist, tab, position).id());
    return ids;
}

} // namespace

TEST(BlocklistFilter, SearchesTheShownTab)
{
    struct Case {
        BlocklistTab tab;
        QString query;
        QStringList expected;
    };
    const Case cases[] = {
        {BlocklistTab::Websites, QString(), {"w1", "w2", "w3"}},
        {BlocklistTab::Websites, QStringLiteral(" \t "), {"w1", "w2", "w3"}},
        {BlocklistTab::Websites, QStringLiteral("WEIBO"), {"w1"}}, // not the exceptions of w3
        {BlocklistTab::Websites, QStringLiteral("  douyin.COM "), {"w2"}},
        {BlocklistTab::Websites, QStringLiteral("视频 合"), {"w3"}}, // inner spaces stay
        {BlocklistTab::Websites, QStringLiteral("视频  合"), {}},
        {BlocklistTab::Websites, QStringLiteral("域名"), {}},    // not the type
        {BlocklistTab::Websites, QStringLiteral("社交"), {}},    // not the group
        {BlocklistTab::Websites, QStringLiteral("weibo\n"), {}}, // line breaks are not trimmed
        {BlocklistTab::Apps, QString(), {"a1", "a2"}},
        {BlocklistTab::Apps, QStringLiteral("信 wec"), {"a1"}}, // the end of the name and the process name
        {BlocklistTab::Apps, QStringLiteral("STEAM"), {"a2"}},
        {BlocklistTab::Apps, QStringLiteral("工作"), {}},
        {BlocklistTab::Apps, QStringLiteral("weibo"), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchingIds(sample(), c.tab, c.query), c.expected) << c.query.toStdString();
}

TEST(BlocklistFilter, FullCaseMappingOnBothSides)
{
    Blocklist list;
    list.websites = {{QStringLiteral("w"), QStringLiteral("STRASSE.example"), RuleType::Domain, {}, true, 0, {}},
                     {QStringLiteral("g"), QStringLiteral("ΣΊΣΥΦΟΣ"), RuleType::Keyword, {}, true, 0, {}}};
    EXPECT_EQ(matchingIds(list, BlocklistTab::Websites, QStringLiteral("strasse")), QStringList{QStringLiteral("w")});
    EXPECT_EQ(matchingIds(list, BlocklistTab::Websites, QStringLiteral("σίσυ")), QStringList{QStringLiteral("g")});

    // Where full and per-character mapping differ: İ lower-cases to i and a combining dot above (two
    // characters), not to a plain i. So the search finds it by what full mapping gives, on both sides.
    list.websites.push_back(
        {QStringLiteral("i"), QStringLiteral("İSTANBUL.example"), RuleType::Domain, {}, true, 0, {}});
    list.apps = {{QStringLiteral("a"), QStringLiteral("İZMIR"), QStringLiteral("izmir"), {}, true, 0}};
    const QString dotted = QStringLiteral("i\u0307stanbul");
    EXPECT_EQ(matchingIds(list, BlocklistTab::Websites, dotted), QStringList{QStringLiteral("i")});
    EXPECT_EQ(matchingIds(list, BlocklistTab::Websites, QStringLiteral("İSTAN")), QStringList{QStringLiteral("i")});
    EXPECT_TRUE(matchingIds(list, BlocklistTab::Websites, QStringLiteral("istanbul")).isEmpty());
    EXPECT_EQ(matchingIds(list, BlocklistTab::Apps, QStringLiteral("i\u0307zmir izmir")),
              QStringList{QStringLiteral("a")});
}

// The rows of the list follow their rules through every change; the row of a rule that went has no place.
TEST(BlocklistFilter, RowsFollowTheirRules)
{
    const auto site = [](const char* id, const char* pattern) {
        return WebsiteRule{QString::fromLatin1(id), QString::fromLatin1(pattern), RuleType::Domain, {}, true, 0, {}};
    };
    Blocklist before;
    before.websites = {site("a", "a.example"), site("b", "b.example"), site("c", "c.example"), site("d", "d.example")};
    before.apps = {{QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("b"), {}, true, 0}};
    struct Case {
        const char* name;
        std::function<void(Blocklist&)> change;
        BlocklistTab tab;
        QString query;
        std::map<qsizetype, qsizetype> expected;
    };
    const Case cases[] = {
        {"nothing", [](Blocklist&) {}, BlocklistTab::Websites, {}, {{0, 0}, {1, 1}, {3, 3}}},
        {"a switch",
         [](Blocklist& b) { b.websites[1].enabled = false; },
         BlocklistTab::Websites,
         {},
         {{0, 0}, {1, 1}, {3, 3}}},
        {"b deleted",
         [](Blocklist& b) { b.websites.erase(b.websites.begin() + 1); },
         BlocklistTab::Websites,
         {},
         {{0, 0}, {3, 2}}},
        {"one added first",
         [&](Blocklist& b) { b.websites.insert(b.websites.begin(), site("n", "n.example")); },
         BlocklistTab::Websites,
         {},
         {{0, 1}, {1, 2}, {3, 4}}},
        {"searched", [](Blocklist&) {}, BlocklistTab::Websites, QStringLiteral("d."), {{3, 0}}},
        {"the other tab", [](Blocklist&) {}, BlocklistTab::Apps, {}, {}},
        // Twins of an imported list: each row goes to the twin nearest to it.
        {"twins",
         [&](Blocklist& b) {
             b.websites = {site("b", "b1.example"), site("x", "x.example"),  site("a", "a.example"),
                           site("x", "y.example"),  site("b", "b2.example"), site("d", "d.example")};
         },
         BlocklistTab::Websites,
         {},
         {{0, 2}, {1, 0}, {3, 5}}},
    };
    // Rows 0, 1 and 3 are built: a, b and d.
    std::vector<std::pair<qsizetype, BlocklistItem>> rows;
    for (qsizetype index : {0, 1, 3})
        rows.emplace_back(index, BlocklistFilter::itemAt(before, BlocklistTab::Websites, index));
    for (const Case& c : cases) {
        Blocklist after = before;
        c.change(after);
        EXPECT_EQ(BlocklistFilter::relocation(rows, after, c.tab, BlocklistFilter::matching(after, c.tab, c.query)),
                  c.expected)
            << c.name;
    }
}

TEST(BlocklistFilter, CountText)
{
    EXPECT_EQ(BlocklistFilter::countText(0), QStringLiteral("0 项"));
    EXPECT_EQ(BlocklistFilter::countText(12), QStringLiteral("12 项"));
}
