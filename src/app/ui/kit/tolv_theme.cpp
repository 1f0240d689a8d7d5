/*
 * Holds the light and dark sets of base colours and derives a few more from them. Each set is
 * built on first use and handed out by reference for the rest of the program. The derived colours
 * read the set they are called on, so they follow the theme.
 */
#include "ui/kit/tolv_theme.h"

#include "ui/kit/color.h"

namespace tolvane {

const TolvTheme& TolvTheme::light()
{
    // The values are matched to the fields by position, so a field added or moved in the struct
    // needs the same change in both sets.
    static const TolvTheme theme{false,
                                 Color::fromHex(0x3399FF),
                                 Color::fromHex(0xFF6B6B),
                                 Color::fromHex(0x1A1A1A),
                                 Color::fromHex(0x6B7280),
                                 Color::fromHex(0x9CA3AF),
                                 Color::fromHex(0xFFFFFF),
                                 Color::fromHex(0xF3F4F6),
                                 Color::fromHex(0xD1D5DB),
                                 Color::fromHex(0xF9FAFB),
                                 Color::fromArgb(0x0D000000),
                                 Color::fromArgb(0x05000000)};
    return theme;
}

const TolvTheme& TolvTheme::dark()
{
    static const TolvTheme theme{true,
                                 Color::fromHex(0x66B3FF),
                                 Color::fromHex(0xFF8A8A),
                                 Color::fromHex(0xF9FAFB),
                                 Color::fromHex(0xD1D5DB),
                                 Color::fromHex(0x9CA3AF),
                                 Color::fromHex(0x1F2937),
                                 Color::fromHex(0x374151),
                                 Color::fromHex(0x242933),
                                 Color::fromHex(0x111827),
                                 Color::fromArgb(0x40000000),
                                 Color::fromArgb(0x20000000)};
    return theme;
}

QColor TolvTheme::hairline() const
{
    // In each theme this picks the grey that differs more from the card background.
    return isDark ? bgGray1 : bgGray2;
}

QColor TolvTheme::attention() const
{
    return Color::mixed(red, bgGray3, 0.34);
}

QColor TolvTheme::onBlue() const
{
    // The card colour is white in the light theme and dark in the dark one, where the blue is
    // lighter.
    return cardBg;
}

} // namespace tolvane
