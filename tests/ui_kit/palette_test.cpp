/*
 * Pins the colours of the light and dark palettes: the raw roles, the shades blended from them,
 * and the palette a widget gets from the contexts above it. Parameterised suites take one colour
 * per table row and compare it in both themes with written hex values. The other tests check
 * arithmetic and relations, such as contrast, clamping, equal roles or the nearest context
 * winning. Changing a base colour therefore means changing its row and the blended values derived
 * from it.
 */
#include "ui/kit/color.h"
#include "ui/kit/decorations.h"
#include "ui/kit/palette.h"
#include "ui/kit/palette_context.h"

#include "support/qt_printers.h"
#include "ui_support/widget_probe.h"

#include <ostream>

#include <gtest/gtest.h>

#include <QWidget>

namespace tolvane {
namespace {

struct RoleCase {
    const char* role;
    // A pointer to member lets one test body read any role from either palette; a role added to
    // Palette is checked here only once it has a row in the table.
    QColor Palette::*member;
    const char* light;
    const char* dark;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RoleCase; without it a failing case would be printed as raw bytes.
void PrintTo(const RoleCase& c, std::ostream* out)
{
    *out << c.role;
}

class PaletteRoles : public ::testing::TestWithParam<RoleCase> {};

TEST_P(PaletteRoles, HoldTheThemeColours)
{
    const RoleCase& c = GetParam();
    EXPECT_EQ((Palette::light().*c.member).name(), QString::fromLatin1(c.light)) << c.role;
    EXPECT_EQ((Palette::dark().*c.member).name(), QString::fromLatin1(c.dark)) << c.role;
}

INSTANTIATE_TEST_SUITE_P(Kit, PaletteRoles,
                         ::testing::Values(RoleCase{"bg", &Palette::bg, "#f9fafb", "#111827"},
                                           RoleCase{"surface", &Palette::surface, "#ffffff", "#1f2937"},
                                           RoleCase{"surfaceWarm", &Palette::surfaceWarm, "#f3f4f6", "#374151"},
                                           RoleCase{"fg", &Palette::fg, "#1a1a1a", "#f9fafb"},
                                           RoleCase{"fg2", &Palette::fg2, "#6b7280", "#d1d5db"},
                                           RoleCase{"muted", &Palette::muted, "#9ca3af", "#9ca3af"},
                                           RoleCase{"meta", &Palette::meta, "#3399ff", "#66b3ff"},
                                           RoleCase{"border", &Palette::border, "#d1d5db", "#374151"},
                                           RoleCase{"borderSoft", &Palette::borderSoft, "#e8eaed", "#2b3544"},
                                           RoleCase{"accent", &Palette::accent, "#3399ff", "#66b3ff"},
                                           RoleCase{"accentOn", &Palette::accentOn, "#ffffff", "#1f2937"},
                                           RoleCase{"success", &Palette::success, "#3399ff", "#66b3ff"},
                                           RoleCase{"warn", &Palette::warn, "#fd9c9c", "#ae6368"},
                                           RoleCase{"danger", &Palette::danger, "#ff6b6b", "#ff8a8a"}));

// The ring lies on whatever the control stands on: the window, a card or a warm panel.
TEST(FocusRingColour, StandsOutAtThreeToOneOnEverySurfaceOfBothThemes)
{
    for (const Palette* palette : {&Palette::light(), &Palette::dark()}) {
        // The plain accent would not do in the light theme: #3399ff on white reaches about 2.94,
        // just short of the 3.0 asked below.
        const QColor ring = Decorations::focusRingColor(*palette);
        // A translucent ring would blend with what lies under it, and the ratio of the ring colour
        // alone would no longer describe what is seen.
        EXPECT_EQ(ring.alpha(), 255);
        for (const QColor& surface : {palette->bg, palette->surface, palette->surfaceWarm})
            EXPECT_GE(test::contrastRatio(ring, surface), 3.0)
                << test::hexName(ring).toStdString() << " on " << test::hexName(surface).toStdString();
    }
}

TEST(FocusRingColour, TheContrastRatioIsMeasuredAsWcagDefinesIt)
{
    // The extremes give (1.0 + 0.05) / (0.0 + 0.05) = 21. The other two pairs lie just under 3 and
    // 4.5, where a small error in the luminance would move a colour across the threshold.
    EXPECT_NEAR(test::contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(test::contrastRatio(QColor(0x33, 0x99, 0xff), Qt::white), 2.94, 0.01);
    EXPECT_NEAR(test::contrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
}

TEST(PaletteContext, AWidgetOutsideAnyContextSeesTheDarkPalette)
{
    QWidget loose;
    EXPECT_EQ(PaletteContext::of(&loose), Palette::dark());
}

} // namespace
} // namespace tolvane

namespace tolvane {
namespace {

TEST(Color, HexIgnoresTheTopByteAndArgbKeepsIt)
{
    // fromHex is opaque whatever the top byte holds, while fromArgb reads that byte as the alpha:
    // 0x40 becomes 64.
    EXPECT_EQ(Color::fromHex(0xFF3399FF), Color::fromHex(0x3399FF));
    EXPECT_EQ(Color::fromHex(0x3399FF).alpha(), 255);
    EXPECT_EQ(Color::fromArgb(0x00000000), QColor(0, 0, 0, 0));
    EXPECT_EQ(Color::fromArgb(0x40000000), QColor(0, 0, 0, 64));
}

struct MixCase {
    double amount;
    QColor expected;
};

void PrintTo(const MixCase& c, std::ostream* out)
{
    *out << "amount " << c.amount;
}

class ColorMix : public ::testing::TestWithParam<MixCase> {};

TEST_P(ColorMix, MovesEveryComponentTowardTheOtherColourClamped)
{
    // The components move in different directions, so a swapped pair shows up. At 0.5, red goes
    // from 0 to 100, green from 100 to 50, blue from 200 to 150 and alpha from 255 to 155.
    const QColor from(0, 100, 200, 255);
    const QColor to(200, 0, 100, 55);
    const QColor mixed = Color::mixed(from, to, GetParam().amount);
    const QColor expected = GetParam().expected;
    EXPECT_NEAR(mixed.red(), expected.red(), 1);
    EXPECT_NEAR(mixed.green(), expected.green(), 1);
    EXPECT_NEAR(mixed.blue(), expected.blue(), 1);
    EXPECT_NEAR(mixed.alpha(), expected.alpha(), 1);
}

// Amounts outside 0 to 1 are clamped: -1 gives the first colour unchanged and 2 the second.
INSTANTIATE_TEST_SUITE_P(Kit, ColorMix,
                         ::testing::Values(MixCase{0, QColor(0, 100, 200, 255)}, MixCase{1, QColor(200, 0, 100, 55)},
                                           MixCase{-1, QColor(0, 100, 200, 255)}, MixCase{2, QColor(200, 0, 100, 55)},
                                           MixCase{0.5, QColor(100, 50, 150, 155)}));

TEST(Color, MixingWithTransparentHalfwayHalvesTheAlpha)
{
    EXPECT_NEAR(Color::mixed(QColor(255, 0, 0), QColor(0, 0, 0, 0), 0.5).alphaF(), 0.5, 0.01);
}

TEST(Color, OpacityMultipliesTheOwnAlpha)
{
    // 128 * 0.5 = 64: the opacity scales the alpha already there; replacing it would give about
    // 128.
    EXPECT_EQ(Color::withOpacity(QColor(10, 20, 30, 128), 0.5).alpha(), 64);
    EXPECT_EQ(Color::withOpacity(QColor(10, 20, 30), 0.5).red(), 10);
}

struct DerivedCase {
    const char* name;
    QColor (*pick)(const Palette&);
    const char* light;
    const char* dark;
};

void PrintTo(const DerivedCase& c, std::ostream* out)
{
    *out << c.name;
}

class PaletteDerived : public ::testing::TestWithParam<DerivedCase> {};

TEST_P(PaletteDerived, GivesTheBlendedColours)
{
    const DerivedCase& c = GetParam();
    EXPECT_EQ(c.pick(Palette::light()).name(), QString::fromLatin1(c.light)) << c.name;
    EXPECT_EQ(c.pick(Palette::dark()).name(), QString::fromLatin1(c.dark)) << c.name;
}

// The expected values fit a mix with black or white. Hover keeps 92 % of each component (51
// becomes 47, 0x2f), active and pressed keep 86 % (51 becomes 44, 0x2c), and lifted goes 6 % of
// the way to white (209 becomes 212, 0xd4).
INSTANTIATE_TEST_SUITE_P(
    Kit, PaletteDerived,
    ::testing::Values(
        DerivedCase{"accentHover", [](const Palette& p) { return p.accentHover(); }, "#2f8deb", "#5ea5eb"},
        DerivedCase{"accentActive", [](const Palette& p) { return p.accentActive(); }, "#2c84db", "#589adb"},
        DerivedCase{"lifted border", [](const Palette& p) { return Color::lifted(p.border); }, "#d4d8dd", "#434c5b"},
        DerivedCase{"pressed surfaceWarm", [](const Palette& p) { return Color::pressed(p.surfaceWarm); }, "#d1d2d4",
                    "#2f3846"}));

TEST(Palette, SharesOneBlueAndPutsTextOnAccentInTheCardColour)
{
    for (const Palette* p : {&Palette::light(), &Palette::dark()}) {
        EXPECT_EQ(p->success, p->accent);
        EXPECT_EQ(p->meta, p->accent);
        EXPECT_EQ(p->accentOn, p->surface);
    }
    // Compared as whole colours, since the two shadows differ only in alpha, 13 against 64 of 255,
    // which name() would not show.
    EXPECT_EQ(Palette::light().raisedShadow, QColor(0, 0, 0, 13));
    EXPECT_EQ(Palette::dark().raisedShadow, QColor(0, 0, 0, 64));
}

TEST(Palette, OfTheLightThemeIsTheLightPaletteAndOtherwiseTheDarkOne)
{
    EXPECT_EQ(Palette::of(AppTheme::Light), Palette::light());
    EXPECT_EQ(Palette::of(AppTheme::Dark), Palette::dark());
    EXPECT_FALSE(Palette::light() == Palette::dark());
    EXPECT_EQ(Palette(TolvTheme::light()), Palette::light());
}

TEST(Palette, BlendsTowardAGivenColour)
{
    const Palette& p = Palette::light();
    EXPECT_EQ(p.borderTint(p.danger, 0), p.border);
    EXPECT_EQ(p.borderTint(p.danger, 1).name(), QStringLiteral("#ff6b6b"));
    EXPECT_EQ(p.washOverBackground(p.accent), Color::mixed(p.bg, p.accent, 0.08));
    EXPECT_EQ(p.washOverBackground(p.accent, 1).name(), QStringLiteral("#3399ff"));
    // The alphas are fractions of 255: 0.16 gives 41, 0.4 gives 102 and 0.12 gives 31.
    EXPECT_EQ(p.tint(p.accent).alpha(), 41);
    EXPECT_EQ(p.tintBorder(p.accent).alpha(), 102);
    EXPECT_EQ(p.wash(p.danger).alpha(), 31);
    EXPECT_EQ(Palette::scrim(), QColor(0, 0, 0, 102));
}

TEST(PaletteContext, TheNearestContextColoursASubtree)
{
    QWidget window;
    new PaletteContext(&window, Palette::light());
    auto* panel = new QWidget(&window);
    auto* inner = new QWidget(panel);
    EXPECT_EQ(PaletteContext::of(inner), Palette::light());
    // Added after inner was already looked up once, so the search has to start from the widget at
    // each call; an earlier result must not be kept.
    auto* other = new PaletteContext(panel, Palette::dark());
    EXPECT_EQ(PaletteContext::find(inner), other);
    EXPECT_EQ(PaletteContext::of(inner), Palette::dark());
}

TEST(PaletteContext, AThemeChangeIsAnnouncedOnceAndSetsTheQtPaletteOfPlainChildren)
{
    QWidget window;
    auto* context = new PaletteContext(&window, Palette::dark());
    auto* plain = new QWidget(&window);
    int announced = 0;
    QObject::connect(context, &PaletteContext::paletteChanged, [&] { ++announced; });
    context->setTheme(AppTheme::Light);
    // The second call asks for the theme already set and must stay silent.
    context->setTheme(AppTheme::Light);
    EXPECT_EQ(announced, 1);
    // A plain QWidget knows nothing of Palette; the colours reach it through its QPalette, where
    // Text is fg and Window is bg of the light theme.
    EXPECT_EQ(plain->palette().color(QPalette::Text).name(), QStringLiteral("#1a1a1a"));
    EXPECT_EQ(plain->palette().color(QPalette::Window).name(), QStringLiteral("#f9fafb"));
}

} // namespace
} // namespace tolvane
