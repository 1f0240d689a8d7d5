/*
 * Checks the built-in quick groups of sites: their order, ids and sizes, the form of their
 * domains, and the lookup of one group by id.
 */
#include "model/quick_groups.h"
#include "model/rule_detection.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace tolvane;

TEST(QuickGroups, SixGroupsOfPlainDistinctDomains)
{
    const std::vector<std::pair<const char*, int>> expected = {{"social", 8},   {"video", 7}, {"game", 6},
                                                               {"shopping", 6}, {"news", 5},  {"adult", 5}};
    const auto& groups = QuickGroups::all();
    ASSERT_EQ(groups.size(), expected.size());
    // Shared by the six groups, so a site listed in two of them fails as well. The final 37 is 8 +
    // 7 + 6 + 6 + 5 + 5.
    QSet<QString> seen;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        EXPECT_EQ(groups[i].id, QString::fromLatin1(expected[i].first));
        EXPECT_EQ(groups[i].sites.size(), expected[i].second) << expected[i].first;
        for (const QString& site : groups[i].sites) {
            EXPECT_EQ(site, site.toLower());
            EXPECT_FALSE(site.startsWith(QStringLiteral("www.")));
            EXPECT_EQ(RuleDetection::detect(site), RuleType::Domain) << site.toStdString();
            const qsizetype labels = site.count(u'.') + 1;
            EXPECT_TRUE(labels == 2 || labels == 3) << site.toStdString();
            EXPECT_FALSE(seen.contains(site)) << site.toStdString();
            seen.insert(site);
        }
    }
    EXPECT_EQ(seen.size(), 37);
}

TEST(QuickGroups, LookupById)
{
    const auto news = QuickGroups::group(QStringLiteral("news"));
    ASSERT_TRUE(news);
    EXPECT_EQ(news->label, QStringLiteral("新闻资讯"));
    EXPECT_EQ(news->sites.size(), 5);
    // The lookup is exact: another letter case or an empty id finds no group.
    EXPECT_FALSE(QuickGroups::group(QStringLiteral("News")));
    EXPECT_FALSE(QuickGroups::group(QString()));
    // The order of the sites is part of a group's equality.
    QuickGroup reordered = *news;
    std::reverse(reordered.sites.begin(), reordered.sites.end());
    EXPECT_FALSE(reordered == *news);
}
