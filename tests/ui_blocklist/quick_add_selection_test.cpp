/*
 * Checks how a quick-add selection of sites turns into tick marks, counts, an add label and the
 * patterns to be added. Each test drives a fresh selection through whole-group toggles,
 * single-site changes or the open group, then reads the derived values back. The groups come from
 * the program's own catalogue, so the expected numbers depend on its contents and order.
 */
#include "support/qt_printers.h"
#include "ui/blocklist/quick_add_selection.h"

#include <gtest/gtest.h>

using namespace tolvane;
using Mark = QuickAddSelection::Mark;

namespace {

// An unknown id throws, so a misspelt group ends the test instead of letting it run on with
// another group.
const QuickGroup& group(const char* id)
{
    for (const QuickGroup& g : QuickGroups::all()) {
        if (g.id == QLatin1String(id))
            return g;
    }
    throw std::runtime_error("no such group");
}

} // namespace

TEST(QuickAddSelection, StartsEmpty)
{
    QuickAddSelection selection;
    QStringList counts;
    for (const QuickGroup& g : QuickGroups::all()) {
        counts.append(selection.countText(g));
        EXPECT_EQ(selection.mark(g), Mark::Off);
    }
    EXPECT_EQ(counts, (QStringList{"0/8", "0/7", "0/6", "0/6", "0/5", "0/5"}));
    EXPECT_EQ(selection.addText(), QStringLiteral("添加 0 个网站"));
    EXPECT_FALSE(selection.canAdd());
    EXPECT_FALSE(selection.current().has_value());
}

TEST(QuickAddSelection, GroupsTickAsAWholeAndPartlyChosenBecomesFull)
{
    QuickAddSelection selection;
    const QuickGroup& social = group("social");
    const QuickGroup& news = group("news");
    selection.toggle(social);
    EXPECT_EQ(selection.mark(social), Mark::On);
    EXPECT_EQ(selection.countText(social), QStringLiteral("8/8"));
    EXPECT_EQ(selection.addText(), QStringLiteral("添加 8 个网站"));
    selection.toggle(news);
    selection.toggle(social); // clears the 8 only
    EXPECT_EQ(selection.mark(social), Mark::Off);
    // 8 social and 5 news sites were chosen; clearing social leaves 5.
    EXPECT_EQ(selection.size(), 5);

    for (int i = 0; i < 3; ++i)
        selection.setSite(social.sites.at(i), true);
    EXPECT_EQ(selection.mark(social), Mark::Partial);
    EXPECT_EQ(selection.countText(social), QStringLiteral("3/8"));
    // Toggling a partly chosen group fills it, here from 3/8 to 8/8; only a full group is cleared
    // by a toggle.
    selection.toggle(social);
    EXPECT_EQ(selection.mark(social), Mark::On);
    selection.setSite(social.sites.at(0), false);
    EXPECT_EQ(selection.mark(social), Mark::Partial);
    EXPECT_EQ(selection.mark(news), Mark::On);
}

TEST(QuickAddSelection, ChoicesStayAcrossGroupsAndAreAddedInTextOrder)
{
    QuickAddSelection selection;
    const QuickGroup& video = group("video");
    selection.setOpenGroup(video.id);
    ASSERT_TRUE(selection.current().has_value());
    EXPECT_EQ(selection.current()->label, QStringLiteral("视频娱乐"));
    selection.setSite(video.sites.at(4), true);
    selection.setSite(video.sites.at(1), true);
    EXPECT_EQ(selection.addText(), QStringLiteral("添加 2 个"));
    selection.setOpenGroup(std::nullopt);
    selection.toggle(group("adult"));
    // The 2 video picks outlive closing their group, and 5 adult sites join them. With no group
    // open the label takes its longer form.
    EXPECT_EQ(selection.addText(), QStringLiteral("添加 7 个网站"));
    EXPECT_TRUE(selection.canAdd());

    // Site 4 was picked before site 1, so sorting here proves that click order does not reach the
    // patterns.
    QStringList expected = group("adult").sites;
    expected << video.sites.at(4) << video.sites.at(1);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(selection.patterns(), expected);

    // An unknown id counts as no open group and leaves the 7 choices alone.
    selection.setOpenGroup(QStringLiteral("nope"));
    EXPECT_FALSE(selection.current().has_value());
    EXPECT_EQ(selection.addText(), QStringLiteral("添加 7 个网站"));
}
