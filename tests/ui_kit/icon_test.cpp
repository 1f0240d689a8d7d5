/*
 * Checks the icon set from its names down to its pixels: raw names parse back to their ids, each
 * id has layers within the drawing grid, arcs and polylines build the expected path elements, and
 * the widget paints in a palette colour. The path checks read a QPainterPath element by element
 * through two small helpers and need no window. The last test renders on a stage it builds itself.
 * The tests share no state.
 */
#include "ui/kit/icon.h"
#include "ui/kit/icon_geometry.h"
#include "ui/kit/icon_path.h"
#include "ui_support/stage.h"
#include "ui_support/widget_probe.h"

#include <cmath>
#include <numbers>

#include "support/qt_printers.h"

#include <ostream>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

// QPainterPath stores a cubic as one CurveToElement followed by two CurveToDataElements, so
// counting only the first kind gives one per curve: two arc segments take six elements and count
// as 2.
int curveCount(const QPainterPath& path)
{
    int curves = 0;
    for (int i = 0; i < path.elementCount(); ++i)
        curves += path.elementAt(i).type == QPainterPath::CurveToElement ? 1 : 0;
    return curves;
}

// The path must have at least one element: with none the index would be -1.
QPointF lastPoint(const QPainterPath& path)
{
    const QPainterPath::Element e = path.elementAt(path.elementCount() - 1);
    return {e.x, e.y};
}

TEST(IconID, RawValuesAreTheCaseNamesAndNothingElseParses)
{
    EXPECT_EQ(rawValue(IconID::ChevronLeft), QStringLiteral("chevronLeft"));
    EXPECT_EQ(rawValue(IconID::Radar), QStringLiteral("radar"));
    EXPECT_EQ(iconFromRawValue(u"chevronLeft"), IconID::ChevronLeft);
    EXPECT_EQ(iconFromRawValue(u"alert"), IconID::Alert);
    for (const char* bad : {"Radar", "chevronleft", "", "radar ", "icon"})
        EXPECT_FALSE(iconFromRawValue(QString::fromLatin1(bad)).has_value()) << bad;
    int count = 0;
    for (IconID id : allCases<IconID>()) {
        EXPECT_EQ(iconFromRawValue(rawValue(id)), id);
        ++count;
    }
    EXPECT_EQ(count, 26);
}

// One icon with the number of stroked and filled layers its geometry must have; Target, for
// example, has two strokes and one fill.
struct LayerCase {
    IconID id;
    int strokes;
    int fills;
};

void PrintTo(const LayerCase& c, std::ostream* out)
{
    *out << rawValue(c.id).toStdString();
}

class IconLayers : public ::testing::TestWithParam<LayerCase> {};

TEST_P(IconLayers, HaveTheirStrokesAndFills)
{
    int strokes = 0;
    int fills = 0;
    for (const IconElement& e : IconGeometry::elements(GetParam().id)) {
        EXPECT_FALSE(e.path.isEmpty());
        (e.kind == IconElement::Kind::Stroke ? strokes : fills) += 1;
    }
    EXPECT_EQ(strokes, GetParam().strokes) << rawValue(GetParam().id).toStdString();
    EXPECT_EQ(fills, GetParam().fills) << rawValue(GetParam().id).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Kit, IconLayers,
                         ::testing::Values(LayerCase{IconID::Radar, 3, 0}, LayerCase{IconID::Settings, 6, 0},
                                           LayerCase{IconID::Play, 0, 1}, LayerCase{IconID::Stop, 0, 1},
                                           LayerCase{IconID::Target, 2, 1}, LayerCase{IconID::Alert, 2, 1},
                                           LayerCase{IconID::Trash, 2, 0}, LayerCase{IconID::Moon, 1, 0},
                                           LayerCase{IconID::Lock, 2, 0}, LayerCase{IconID::Stats, 4, 0}));

TEST(IconGeometry, EveryIconHasLayersInsideTheGrid)
{
    for (IconID id : allCases<IconID>()) {
        const auto& layers = IconGeometry::elements(id);
        ASSERT_FALSE(layers.empty()) << rawValue(id).toStdString();
        for (const IconElement& e : layers) {
            const QRectF bounds = e.path.boundingRect();
            EXPECT_GE(bounds.left(), 0.9);
            EXPECT_LE(bounds.right(), 23.1);
        }
    }
}

TEST(IconPath, AnArcWithoutSweepOrRadiusAddsNothing)
{
    QPainterPath path;
    path.moveTo(1, 1);
    // The path already holds one element from moveTo, so a count still at 1 shows that no sweep,
    // no radius and a sweep of 1e-10 each added neither a line nor a curve.
    IconPath::addArc(path, {12, 12}, 4, 0, 0);
    IconPath::addArc(path, {12, 12}, 0, 0, 1);
    IconPath::addArc(path, {12, 12}, 4, 0, 1e-10);
    EXPECT_EQ(path.elementCount(), 1);
}

struct ArcCase {
    const char* name;
    // In radians; the sign gives the direction.
    qreal sweep;
    // The size of the sweep divided by a quarter turn, rounded up: 4.463696 / 1.570796 is about
    // 2.84, so 3 segments, and 2.731392 gives 1.74, so 2.
    int segments;
};

void PrintTo(const ArcCase& c, std::ostream* out)
{
    *out << c.name;
}

class ArcSegments : public ::testing::TestWithParam<ArcCase> {};

TEST_P(ArcSegments, NeverExceedAQuarterTurn)
{
    QPainterPath path;
    // Angle 0 on a circle of radius 4 around (12, 12) is (16, 12), so the path already stands
    // where the arc begins.
    path.moveTo(16, 12);
    IconPath::addArc(path, {12, 12}, 4, 0, GetParam().sweep);
    EXPECT_EQ(curveCount(path), GetParam().segments) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Kit, ArcSegments,
                         ::testing::Values(ArcCase{"quarter", std::numbers::pi / 2, 1},
                                           ArcCase{"lock", std::numbers::pi, 2}, ArcCase{"moon outer", 4.463696, 3},
                                           ArcCase{"moon inner", -2.731392, 2}, ArcCase{"unlock", 2.60434, 2},
                                           ArcCase{"full", 2 * std::numbers::pi, 4}));

TEST(IconPath, TheLockShackleEndsAboveTheBodyAndTheMoonCloses)
{
    const QPainterPath shackle = IconGeometry::elements(IconID::Lock).at(1).path;
    // move, line, two arc segments (three points each), line.
    EXPECT_EQ(curveCount(shackle), 2);
    // With nine elements, index 8 is the final line and index 7 the end point of the second arc
    // segment.
    const QPainterPath::Element arcEnd = shackle.elementAt(shackle.elementCount() - 2);
    EXPECT_NEAR(arcEnd.x, 16, 1e-9);
    EXPECT_NEAR(arcEnd.y, 7.5, 1e-9);
    EXPECT_EQ(lastPoint(shackle), QPointF(16, 10.5));

    const QPainterPath moon = IconGeometry::elements(IconID::Moon).at(0).path;
    EXPECT_EQ(curveCount(moon), 5);
    QPointF arcEnd2;
    // The end point of a cubic is the second element after its CurveToElement. Later curves
    // overwrite earlier ones, so the loop leaves the end of the last curve, before any line that
    // closes the shape.
    for (int i = 0; i + 2 < moon.elementCount(); ++i) {
        if (moon.elementAt(i).type == QPainterPath::CurveToElement)
            arcEnd2 = QPointF(moon.elementAt(i + 2).x, moon.elementAt(i + 2).y);
    }
    const QPointF beforeClose = arcEnd2;
    EXPECT_LT(QLineF(beforeClose, QPointF(20, 13)).length(), 0.01);
}

TEST(IconPath, AnEmptyPolylineAddsNothingAndClosedOnesClose)
{
    QPainterPath path;
    path.moveTo(3, 3);
    IconPath::addPolyline(path, {});
    EXPECT_EQ(path.elementCount(), 1);
    EXPECT_EQ(path.currentPosition(), QPointF(3, 3));
    QPainterPath triangle;
    IconPath::addPolyline(triangle, {{0, 0}, {4, 0}, {0, 4}}, true);
    // Without the closing step the position would still be the last point, (0, 4).
    EXPECT_EQ(triangle.currentPosition(), QPointF(0, 0));
}

TEST(IconGeometry, FittingScalesTheGridIntoTheCentredSquare)
{
    QPainterPath grid;
    grid.addRect(0, 0, 24, 24);
    // The square's side is the shorter one, 20, and the spare width is split evenly: (40 - 20) / 2
    // puts the left edge at 10.
    EXPECT_EQ(IconGeometry::fitted(grid, QRectF(0, 0, 40, 20)).boundingRect(), QRectF(10, 0, 20, 20));
    EXPECT_EQ(IconGeometry::fitted(grid, QRectF(5, 5, 48, 48)).boundingRect(), QRectF(5, 5, 48, 48));
    EXPECT_TRUE(IconGeometry::fitted(grid, QRectF(0, 0, 0, 16)).isEmpty());
}

TEST(Icon, DrawsInItsPaletteColourAndNothingAtSizeZero)
{
    test::Stage stage(AppTheme::Light);
    auto* icon = stage.put(new Icon(IconID::Stop, 24));
    icon->setColor(PaletteColor(&Palette::danger));
    // The stop square is filled from 6.5 to 17.5 grid units.
    EXPECT_EQ(test::hexName(stage.colorAt(icon, {12, 12})), QStringLiteral("#ff6b6b"));
    EXPECT_EQ(test::hexName(stage.colorAt(icon, {2, 2})), QStringLiteral("#f9fafb"));
    // The widget gets a 24 px area although the icon size is 0, so there is a pixel to sample.
    auto* none = stage.put(new Icon(IconID::Stop, 0), QPoint(100, 20), QSize(24, 24));
    EXPECT_EQ(test::hexName(stage.colorAt(none, {12, 12})), QStringLiteral("#f9fafb"));
}

} // namespace
} // namespace tolvane
