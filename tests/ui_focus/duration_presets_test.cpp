/*
 * Checks editing, removing, selecting and adding the preset durations of the focus screen. The
 * object under test works directly on a list and a selected value owned by the caller, so the
 * tests look at their own pair afterwards. The selection is a number of minutes rather than an
 * index, which is why duplicates and values outside the list need cases of their own.
 */
#include "ui/focus/duration_presets.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

struct Pair {
    std::vector<qint64> values;
    qint64 selected;
    bool operator==(const Pair&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Pair;
// without it a failure would not show the values readably.
void PrintTo(const Pair& p, std::ostream* out)
{
    *out << '[';
    for (qint64 v : p.values)
        *out << v << ' ';
    *out << "] selected " << p.selected;
}

} // namespace

TEST(DurationPresets, EditClampsAndMovesTheSelectionOnlyWhenTold)
{
    struct Case {
        Pair before;
        qsizetype index;
        qint64 minutes;
        bool follows;
        Pair after;
    };
    // Minutes are held within 1 to 120, so 300 becomes 120 and 0 becomes 1. The selection takes
    // the clamped value, and only when the flag says that it follows.
    const Case cases[] = {
        {{{5, 10, 15}, 5}, 0, 300, true, {{120, 10, 15}, 120}},
        {{{5, 10, 15}, 5}, 0, 0, true, {{1, 10, 15}, 1}},
        {{{5, 10, 15}, 5}, 1, 45, false, {{5, 45, 15}, 5}},
        // Passing through the selected value while typing does not capture the selection.
        {{{5, 10, 15}, 10}, 0, 10, false, {{10, 10, 15}, 10}},
        {{{5, 10, 15}, 5}, 3, 45, true, {{5, 10, 15}, 5}}, // past the list: ignored
        {{{5, 10, 15}, 5}, -1, 45, true, {{5, 10, 15}, 5}},
    };
    for (const Case& c : cases) {
        Pair p = c.before;
        DurationPresets{p.values, p.selected, 5}.edit(c.index, c.minutes, c.follows);
        EXPECT_EQ(p, c.after) << c.index << ' ' << c.minutes;
    }
}

TEST(DurationPresets, EditingSessionTypedThroughTheSelectedValue)
{
    // Chip 0 (5) is edited while 10 is chosen; typing 1, 10, 100 must leave the selection on 10.
    Pair p{{5, 10}, 10};
    DurationPresets presets{p.values, p.selected, 5};
    // Asked once, before typing starts. After 10 is typed both chips hold 10, so asking again
    // could take chip 0 for the chosen one and drag the selection on to 100.
    const bool follows = presets.isSelected(0);
    for (qint64 typed : {1, 10, 100})
        presets.edit(0, typed, follows);
    EXPECT_EQ(p, (Pair{{100, 10}, 10}));
}

TEST(DurationPresets, RemoveKeepsOneAndMovesAChosenSelectionToTheFirst)
{
    struct Case {
        Pair before;
        qsizetype index;
        Pair after;
    };
    // Removing the chosen 5 selects 10, the new first entry. A selection of 50 that is not in the
    // list stays as it is, and so does 5 when only its duplicate goes. The last remaining entry
    // cannot be removed, and an index past the end changes nothing.
    const Case cases[] = {
        {{{5, 10, 15}, 5}, 0, {{10, 15}, 10}},
        {{{5, 10, 15}, 5}, 2, {{5, 10}, 5}},
        {{{30, 60, 90, 120}, 50}, 1, {{30, 90, 120}, 50}},
        {{{5, 5, 10}, 5}, 1, {{5, 10}, 5}},
        {{{5}, 5}, 0, {{5}, 5}},
        {{{}, 5}, 0, {{}, 5}},
        {{{5, 10}, 5}, 2, {{5, 10}, 5}},
    };
    for (const Case& c : cases) {
        Pair p = c.before;
        DurationPresets{p.values, p.selected, 5}.remove(c.index);
        EXPECT_EQ(p, c.after) << c.index;
    }
}

TEST(DurationPresets, SelectAndAdd)
{
    Pair p{{5, 10, 15}, 5};
    DurationPresets presets{p.values, p.selected, 5};
    EXPECT_TRUE(presets.select(2));
    EXPECT_EQ(p.selected, 15);
    EXPECT_FALSE(presets.select(3));
    EXPECT_EQ(p.selected, 15);
    // The list holds at most five entries: two adds take it from three to five and the third is
    // refused. Duplicates are allowed, and adding leaves the selection at 15.
    EXPECT_TRUE(presets.add());
    EXPECT_EQ(p.values, (std::vector<qint64>{5, 10, 15, 5}));
    EXPECT_TRUE(presets.add());
    EXPECT_FALSE(presets.add());
    EXPECT_EQ(p.values, (std::vector<qint64>{5, 10, 15, 5, 5}));
    EXPECT_EQ(p.selected, 15);

    Pair oneoff{{30, 60, 90, 120}, 45};
    // The third argument is the value that gets appended, here 60 although the list already has
    // it.
    EXPECT_TRUE((DurationPresets{oneoff.values, oneoff.selected, 60}.add()));
    EXPECT_EQ(oneoff.values.back(), 60);
}
