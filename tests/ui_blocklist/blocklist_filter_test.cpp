#include "support/qt_printers.h"
#include "ui/blocklist/blocklist_filter.h"

#include <gtest/gtest.h>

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

QStringList ids(const std::vector<BlocklistItem>& items)
{
    QStringList list;
    for (const BlocklistItem& item : items)
        list.append(item.id());
    return list;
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
        EXPECT_EQ(ids(BlocklistFilter::filtered(sample(), c.tab, c.query)), c.expected) << c.query.toStdString();
}

TEST(BlocklistFilter, FullCaseMappingOnBothSides)
{
    Blocklist list;
    list.websites = {{QStringLiteral("w"), QStringLiteral("STRASSE.example"), RuleType::Domain, {}, true, 0, {}},
                     {QStringLiteral("g"), QStringLiteral("ΣΊΣΥΦΟΣ"), RuleType::Keyword, {}, true, 0, {}}};
    EXPECT_EQ(ids(BlocklistFilter::filtered(list, BlocklistTab::Websites, QStringLiteral("strasse"))),
              QStringList{QStringLiteral("w")});
    EXPECT_EQ(ids(BlocklistFilter::filtered(list, BlocklistTab::Websites, QStringLiteral("σίσυ"))),
              QStringList{QStringLiteral("g")});

    // Where full and per-character mapping differ: İ lower-cases to i and a combining dot above (two
    // characters), not to a plain i. So the search finds it by what full mapping gives, on both sides.
    list.websites.push_back(
        {QStringLiteral("i"), QStringLiteral("İSTANBUL.example"), RuleType::Domain, {}, true, 0, {}});
    list.apps = {{QStringLiteral("a"), QStringLiteral("İZMIR"), QStringLiteral("izmir"), {}, true, 0}};
    const QString dotted = QStringLiteral("i\u0307stanbul");
    EXPECT_EQ(ids(BlocklistFilter::filtered(list, BlocklistTab::Websites, dotted)), QStringList{QStringLiteral("i")});
    EXPECT_EQ(ids(BlocklistFilter::filtered(list, BlocklistTab::Websites, QStringLiteral("İSTAN"))),
              QStringList{QStringLiteral("i")});
    EXPECT_TRUE(ids(BlocklistFilter::filtered(list, BlocklistTab::Websites, QStringLiteral("istanbul"))).isEmpty());
    EXPECT_EQ(ids(BlocklistFilter::filtered(list, BlocklistTab::Apps, QStringLiteral("i\u0307zmir izmir"))),
              QStringList{QStringLiteral("a")});
}

TEST(BlocklistFilter, CountText)
{
    EXPECT_EQ(BlocklistFilter::countText(0), QStringLiteral("0 项"));
    EXPECT_EQ(BlocklistFilter::countText(12), QStringLiteral("12 项"));
}
