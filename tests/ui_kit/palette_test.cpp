#include "ui/kit/color.h"
#include "ui/kit/palette.h"
#include "ui/kit/palette_context.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace tolvane {
namespace {

struct RoleCase {
    const char* role;
    QColor Palette::*member;
    const char* light;
    const char* dark;
};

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

TEST(PaletteContext, AWidgetOutsideAnyContextSeesTheDarkPalette)
{
    QWidget loose;
    EXPECT_EQ(PaletteContext::of(&loose), Palette::dark());
}

} // namespace
} // namespace tolvane
