/*
 * Checks how FlowLayout breaks items into rows, first through its static functions on plain sizes
 * and then through a layout holding real widgets. The table cases compare the overall size and the
 * row count for the same input, so a wrong break shows up even where the size happens to agree.
 * The later tests check exact frames, the sizes Qt asks a layout for, and that a hidden widget
 * gives up its place.
 */
#include "ui/kit/flow_layout.h"

#include <limits>

#include <ostream>

#include <gtest/gtest.h>

#include <QWidget>

namespace tolvane {
namespace {

QList<QSizeF> widths(std::initializer_list<qreal> ws, qreal h = 20)
{
    QList<QSizeF> sizes;
    for (qreal w : ws)
        sizes.append(QSizeF(w, h));
    return sizes;
}

struct FlowCase {
    const char* name;
    QList<QSizeF> sizes;
    std::optional<qreal> proposed;
    qreal spacing;
    std::optional<qreal> lineSpacing;
    QSizeF expected;
    int rows;
};

void PrintTo(const FlowCase& c, std::ostream* out)
{
    *out << c.name;
}

class FlowSizes : public ::testing::TestWithParam<FlowCase> {};

TEST_P(FlowSizes, AreTheRowsTheyNeed)
{
    const FlowCase& c = GetParam();
    EXPECT_EQ(FlowLayout::sizeThatFits(c.sizes, c.proposed, c.spacing, c.lineSpacing), c.expected) << c.name;
    // No proposed width means unlimited room, so arrange is given infinity and keeps the items in
    // one row.
    const qreal max = c.proposed.value_or(std::numeric_limits<qreal>::infinity());
    EXPECT_EQ(int(FlowLayout::arrange(c.sizes, max, c.spacing).size()), c.rows) << c.name;
}

// With 100 available and a gap of 8, two items of 40 take 88 and a third would need 136, so it
// wraps and the height is 20 + 8 + 20 = 48. Two items of 46 fill exactly 100 and stay together. An
// item 150 wide gets its own row, and the reported width is capped at 100.
INSTANTIATE_TEST_SUITE_P(
    Kit, FlowSizes,
    ::testing::Values(
        FlowCase{"no items", {}, 100.0, 8, std::nullopt, QSizeF(0, 0), 0},
        FlowCase{"third wraps", widths({40, 40, 40}), 100.0, 8, std::nullopt, QSizeF(88, 48), 2},
        FlowCase{"exact fit stays", widths({46, 46}), 100.0, 8, std::nullopt, QSizeF(100, 20), 1},
        FlowCase{"wide item alone", widths({150}), 100.0, 8, std::nullopt, QSizeF(100, 20), 1},
        FlowCase{"wide item between", widths({30, 150, 30}), 100.0, 8, 4.0, QSizeF(100, 68), 3},
        FlowCase{"no width: one row", widths({40, 40, 40}), std::nullopt, 8, std::nullopt, QSizeF(136, 20), 1},
        FlowCase{"line spacing", {QSizeF(60, 20), QSizeF(60, 30)}, 100.0, 8, 4.0, QSizeF(60, 54), 2},
        FlowCase{"spacing as line gap", {QSizeF(60, 20), QSizeF(60, 30)}, 100.0, 8, std::nullopt, QSizeF(60, 58), 2}));

TEST(FlowLayout, CentresItemsVerticallyInTheirRow)
{
    const QList<QSizeF> sizes{QSizeF(30, 10), QSizeF(30, 30), QSizeF(90, 20)};
    // The first row is 30 high, so the item 10 high is lowered by (30 - 10) / 2 = 10, from y = 5
    // to 15.
    const QList<QRectF> frames = FlowLayout::place(sizes, QRectF(5, 5, 100, 200), 8, std::nullopt);
    EXPECT_EQ(frames.at(0), QRectF(5, 15, 30, 10));
    EXPECT_EQ(frames.at(1), QRectF(43, 5, 30, 30));
    // The third starts a row 8 below the first (30 high).
    EXPECT_EQ(frames.at(2), QRectF(5, 43, 90, 20));
}

TEST(FlowLayout, PlacesRealWidgetsAndAnswersHeightForWidth)
{
    QWidget box;
    auto* flow = new FlowLayout(&box, 8);
    QList<QWidget*> items;
    for (int i = 0; i < 3; ++i) {
        auto* item = new QWidget;
        item->setFixedSize(40, 20);
        flow->addWidget(item);
        items.append(item);
    }
    EXPECT_TRUE(flow->hasHeightForWidth());
    EXPECT_EQ(flow->heightForWidth(100), 48);
    EXPECT_EQ(flow->heightForWidth(200), 20);
    EXPECT_EQ(flow->sizeHint(), QSize(136, 20));
    box.resize(100, 48);
    flow->setGeometry(QRect(0, 0, 100, 48));
    EXPECT_EQ(items.at(2)->geometry(), QRect(0, 28, 40, 20));
    // With the middle item hidden, the third moves up into the first row at x = 40 + 8 = 48.
    items.at(1)->hide();
    flow->setGeometry(QRect(0, 0, 100, 48));
    EXPECT_EQ(items.at(2)->geometry(), QRect(48, 0, 40, 20));
}

} // namespace
} // namespace tolvane
