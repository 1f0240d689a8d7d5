/*
 * Drives the kit's small controls with simulated hovers, presses and clicks, then compares single
 * pixels with the expected palette colours. Toggle, segments, chip and checkbox report a click and
 * leave their own state alone, so it changes only through setters such as setOn, setValue and
 * setState. Opaque colours are compared exactly as hex; translucent ones are worked out by
 * blending over the page colour with test::over and compared through near, which allows for
 * rounding. A QSignalSpy counts only what is emitted after it is made, so it has to come before
 * the click.
 */
#include "support/qt_printers.h"
#include "ui/kit/badge_label.h"
#include "ui/kit/checkbox.h"
#include "ui/kit/chip.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/motion_value.h"
#include "ui/kit/palette_context.h"
#include "ui/kit/segmented_control.h"
#include "ui/kit/text_button.h"
#include "ui/kit/thin_scroll_bar.h"
#include "ui/kit/toggle_switch.h"
#include "ui_support/stage.h"
#include "ui_support/widget_probe.h"

#include <ostream>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace tolvane {
namespace {

using test::hexName;

// Light palette colours the tests expect, written out.
const QString bg = QStringLiteral("#f9fafb");
// Besides the unselected segment, this is the colour of the knob of a switched-on toggle and of
// the mark in a filled checkbox.
const QString surface = QStringLiteral("#ffffff");
const QString surfaceWarm = QStringLiteral("#f3f4f6");
const QString border = QStringLiteral("#d1d5db");
const QString accent = QStringLiteral("#3399ff");
const QString muted = QStringLiteral("#9ca3af");

// For colours that come from blending, where rounding can shift a channel by a step or so. Colours
// painted opaque are compared through hexName instead, with no tolerance.
bool near(const QColor& actual, const QColor& expected, int tolerance = 2)
{
    return test::colorDistance(actual, expected) <= tolerance;
}

// The toggle only asks: the signal carries the state the user wants, and the owner has to call
// setOn to bring it about.
TEST(ToggleSwitch, AClickAsksForTheOppositeAndChangesNothing)
{
    test::Stage stage;
    auto* toggle = stage.put(new ToggleSwitch(true));
    QSignalSpy asked(toggle, &ToggleSwitch::changeRequested);
    test::click(toggle);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_FALSE(asked.at(0).at(0).toBool());
    EXPECT_TRUE(toggle->isOn());
    // Still drawn on: the knob sits at the trailing end in accentOn.
    EXPECT_EQ(hexName(stage.colorAt(toggle, {23, 10})), surface);
    // The switched-on toggle has its knob around x = 23 and bare track at x = 8; switched off, the
    // knob is around x = 9 and the track shows at x = 28.
    EXPECT_EQ(hexName(stage.colorAt(toggle, {8, 10})), accent);
    EXPECT_EQ(toggle->size(), QSize(34, 20));
    // Reached with the Tab key; a mouse click does not give it the focus.
    EXPECT_EQ(toggle->focusPolicy(), Qt::TabFocus);
}

TEST(ToggleSwitch, OffShowsItsOutlineAndOnShowsNone)
{
    test::Stage stage;
    auto* off = stage.put(new ToggleSwitch(false));
    auto* on = stage.put(new ToggleSwitch(true), QPoint(80, 20));
    // The middle of the top edge, 17 of 34. Switched on, the same pixel has the colour of the
    // track, so no outline shows.
    EXPECT_EQ(hexName(stage.colorAt(off, {17, 0})), border);
    EXPECT_EQ(hexName(stage.colorAt(off, {28, 10})), surfaceWarm);
    EXPECT_EQ(hexName(stage.colorAt(off, {9, 10})), muted);
    EXPECT_EQ(hexName(stage.colorAt(on, {17, 0})), accent);
}

TEST(ToggleSwitch, ANewStateAnimatesTheKnob)
{
    test::Stage stage;
    auto* toggle = stage.put(new ToggleSwitch(false));
    toggle->setOn(true);
    auto* motion = toggle->findChild<MotionValue*>();
    ASSERT_NE(motion, nullptr);
    EXPECT_TRUE(motion->isRunning());
    EXPECT_EQ(motion->animation().duration(), 150);
    // Half of the 150 ms. The value is already above 0.5 there, so the easing runs ahead of a
    // linear motion.
    motion->animation().setCurrentTime(75);
    EXPECT_GT(motion->value(), 0.5);
    EXPECT_LT(motion->value(), 1);
    // Settling also brings the animation to its end, so the value can be compared with exactly 1.
    test::settle(&stage);
    EXPECT_EQ(motion->value(), 1);
}

TEST(ToggleSwitch, DisabledIgnoresClicksAndIsHalfOpaque)
{
    test::Stage stage;
    auto* toggle = stage.put(new ToggleSwitch(true));
    toggle->setEnabled(false);
    QSignalSpy asked(toggle, &ToggleSwitch::changeRequested);
    test::click(toggle);
    EXPECT_TRUE(asked.isEmpty());
    // Half accent and half page: (51 + 249) / 2 = 150 for red, and about (150, 202, 253) in all.
    EXPECT_TRUE(near(stage.colorAt(toggle, {8, 10}), test::over(QColor(0x33, 0x99, 0xff), 0.5, QColor(bg))));
}

// The value goes through fromLatin1, so it must be plain Latin text; the label is a QString and
// can hold Chinese.
SegmentedControl::Option option(const char* value, const QString& label)
{
    return {QString::fromLatin1(value), label};
}

// The page's scroll bar is a thin lane in the theme: no arrow buttons (a click at either end pages, as beside
// the handle), no track drawn, a handle as long as the part in view, in `border`.
TEST(ThinScrollBar, AThinLaneWithoutArrowsAndAHandleInThePalette)
{
    for (const AppTheme theme : {AppTheme::Light, AppTheme::Dark}) {
        test::Stage stage(theme, QSize(120, 260));
        auto* bar = stage.put(new ThinScrollBar(Qt::Vertical), QPoint(20, 20), QSize(ThinScrollBar::extent, 200));
        // With a range of 300 and a page of 100 the handle is 100 / (300 + 100) of the lane of
        // 200, thus 50 long. At value 0 it covers y 0 to 50, which makes y = 25 its middle and
        // leaves y = 120 on the bare lane.
        bar->setRange(0, 300);
        bar->setPageStep(100);
        EXPECT_EQ(bar->sizeHint().width(), 10);
        EXPECT_EQ(stage.colorAt(bar, QPoint(5, 25)), stage.palette().border); // the handle: a quarter of the lane
        EXPECT_EQ(stage.colorAt(bar, QPoint(5, 120)), stage.palette().bg);    // no track
        EXPECT_EQ(stage.colorAt(bar, QPoint(0, 25)), stage.palette().bg);     // inset from the lane's sides
        // Below the handle, so the click moves by one page, from 0 to 100. An arrow button at the
        // end would move by a single step instead.
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(5, 197));
        EXPECT_EQ(bar->value(), 100);
        // At value 100 the handle has moved down to about y 50 to 100, so y = 2 lies above it and
        // the click pages back.
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(5, 2));
        EXPECT_EQ(bar->value(), 0);
    }
}

TEST(SegmentedControl, ATapOnAnySegmentAsksForItsValue)
{
    test::Stage stage;
    auto* control = stage.put(new SegmentedControl(
        {option("dark", QStringLiteral("深色")), option("light", QStringLiteral("浅色"))}, QStringLiteral("dark")));
    QSignalSpy asked(control, &SegmentedControl::changeRequested);
    // The first click is on the segment that is already selected; it is reported all the same.
    test::click(control->segments().at(0));
    test::click(control->segments().at(1));
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked.at(0).at(0).toString(), QStringLiteral("dark"));
    EXPECT_EQ(asked.at(1).at(0).toString(), QStringLiteral("light"));
    // The second click asked for the other value, but the highlight waits for setValue.
    EXPECT_TRUE(control->segments().at(0)->isSelected());
    EXPECT_EQ(control->height(), 32);
}

TEST(SegmentedControl, OnlyTheSegmentOfTheValueIsHighlighted)
{
    test::Stage stage;
    auto* control = stage.put(new SegmentedControl(
        {option("a", QStringLiteral("甲")), option("b", QStringLiteral("乙"))}, QStringLiteral("b")));
    SegmentButton* first = control->segments().at(0);
    SegmentButton* second = control->segments().at(1);
    EXPECT_EQ(hexName(stage.colorAt(second, {3, 3})), surfaceWarm);
    EXPECT_EQ(hexName(stage.colorAt(first, {3, 3})), surface);
    // A value that none of the options has is accepted and leaves every segment unselected.
    control->setValue(QStringLiteral("none"));
    EXPECT_EQ(hexName(stage.colorAt(second, {3, 3})), surface);
    EXPECT_FALSE(first->isSelected());
    EXPECT_FALSE(second->isSelected());
    // The track: inset 2 on every side, outlined in border.
    EXPECT_EQ(first->geometry().topLeft(), QPoint(2, 2));
    // right() is the last column inside the first segment, so the gap to the next one needs the
    // extra 1 taken off.
    EXPECT_EQ(second->x() - first->geometry().right() - 1, 2);
    EXPECT_EQ(hexName(stage.colorAt(control, {control->width() / 2, 0})), border);
}

TEST(SegmentedControl, KeepsSegmentsByPositionWhenOptionsChange)
{
    test::Stage stage;
    auto* control = stage.put(new SegmentedControl({option("x", QStringLiteral("一"))}, QStringLiteral("x")));
    SegmentButton* kept = control->segments().at(0);
    control->setOptions({option("x", QStringLiteral("壹")), option("y", QStringLiteral("贰"))});
    ASSERT_EQ(control->segments().size(), 2);
    // The same button object is kept for the first position and only gets a new label, so pointers
    // to it survive a change of options while that position still exists.
    EXPECT_EQ(control->segments().at(0), kept);
    EXPECT_EQ(kept->label(), QStringLiteral("壹"));
    // No options means no segments. The test does not use the kept pointer after this.
    control->setOptions({});
    EXPECT_TRUE(control->segments().isEmpty());
}

TEST(Chip, SelectedIsFilledAndIgnoresHover)
{
    test::Stage stage;
    auto* chip = stage.put(new Chip(QStringLiteral("25 分钟"), std::nullopt, true));
    EXPECT_EQ(chip->height(), 28);
    EXPECT_EQ(hexName(stage.colorAt(chip, {2, 14})), accent);
    test::hover(chip);
    // The outline at x = 0 would turn muted on an unselected chip; on a selected one it stays
    // accent.
    EXPECT_EQ(hexName(stage.colorAt(chip, {0, 14})), accent);
}

TEST(Chip, HoverTurnsTheOutlineMutedAndLeavingReturnsIt)
{
    test::Stage stage;
    auto* chip = stage.put(new Chip(QStringLiteral("45 分钟")));
    EXPECT_EQ(hexName(stage.colorAt(chip, {chip->width() / 2, 0})), border);
    EXPECT_EQ(hexName(stage.colorAt(chip, {3, 14})), bg);
    test::hover(chip);
    EXPECT_TRUE(chip->isHot());
    EXPECT_EQ(hexName(stage.colorAt(chip, {chip->width() / 2, 0})), muted);
    test::unhover(chip);
    // last() takes the MotionValue that comes last among the chip's children, so adding another
    // one to Chip can change which motion is checked here.
    auto* motion = chip->findChildren<MotionValue*>().last();
    // Checked before the next pixel is read, because that reading expects the finished colour.
    EXPECT_TRUE(motion->isRunning());
    EXPECT_EQ(hexName(stage.colorAt(chip, {chip->width() / 2, 0})), border);
}

TEST(Chip, DisabledKeepsTheIdleLookAndDoesNotReport)
{
    test::Stage stage;
    auto* chip = stage.put(new Chip(QStringLiteral("停用")));
    chip->setEnabled(false);
    QSignalSpy clicked(chip, &QAbstractButton::clicked);
    test::hover(chip);
    test::click(chip);
    EXPECT_TRUE(clicked.isEmpty());
    // Disabling also keeps the pointer from making the chip hot, so the outline is the idle one at
    // half strength, about (229, 232, 235).
    EXPECT_FALSE(chip->isHot());
    EXPECT_TRUE(near(stage.colorAt(chip, {chip->width() / 2, 0}), test::over(QColor(border), 0.5, QColor(bg))));
}

TEST(Chip, AClickReportsOnceAndKeepsTheSelection)
{
    test::Stage stage;
    auto* chip = stage.put(new Chip(QStringLiteral("微信"), IconID::Wallet));
    QSignalSpy clicked(chip, &QAbstractButton::clicked);
    test::click(chip);
    EXPECT_EQ(clicked.size(), 1);
    // A click does not toggle the chip; its owner sets the selection.
    EXPECT_FALSE(chip->isSelected());
    auto* plain = new Chip(QStringLiteral("微信"));
    // The icon makes the chip 16 wider than one with the same text.
    EXPECT_EQ(chip->sizeHint().width() - plain->sizeHint().width(), 16);
    // It was never placed on the stage and has no parent, so the test has to free it.
    delete plain;
}

TEST(Checkbox, ShowsEachStateAndOnlyReportsClicks)
{
    test::Stage stage;
    auto* box = stage.put(new Checkbox(Checkbox::State::Off));
    EXPECT_EQ(box->size(), QSize(18, 18));
    EXPECT_EQ(hexName(stage.colorAt(box, {9, 0})), border);
    EXPECT_EQ(hexName(stage.colorAt(box, {9, 9})), surfaceWarm);
    box->setState(Checkbox::State::Partial);
    EXPECT_EQ(hexName(stage.colorAt(box, {9, 0})), accent);
    // The partial state shows a bar through the centre; y = 5 lies above it and shows the accent
    // fill.
    EXPECT_EQ(hexName(stage.colorAt(box, {9, 9})), surface);
    EXPECT_EQ(hexName(stage.colorAt(box, {9, 5})), accent);
    box->setState(Checkbox::State::On);
    // The check passes through the centre bottom-left of the square; the bar's place is plain accent.
    EXPECT_EQ(hexName(stage.colorAt(box, {13, 9})), accent);
    // One picture of the whole stage serves all the pixel reads in the loops, so the points have
    // to be mapped from the box to the stage.
    const QImage on = stage.snapshot();
    int markPixels = 0;
    // Covers 12 by 12 pixels, leaving out 3 on every side of the 18 so that the box's edge is not
    // counted as part of the mark.
    for (int y = 3; y < 15; ++y) {
        for (int x = 3; x < 15; ++x)
            markPixels += test::colorDistance(test::pixel(on, box->mapTo(&stage, QPoint(x, y))), QColor(surface)) < 48;
    }
    // The wide distance of 48 also counts softened pixels at the edges of the stroke. A low count
    // is enough: the point is that a check is drawn at all.
    EXPECT_GE(markPixels, 6);
    QSignalSpy clicked(box, &QAbstractButton::clicked);
    test::click(box);
    EXPECT_EQ(clicked.size(), 1);
    EXPECT_EQ(box->state(), Checkbox::State::On);
}

// What one tone must look like on a light page, idle and pressed. The fill is read 3 in from the
// left at half height, the edge in the middle of the top row. A tone without an outline has its
// fill as its edge.
struct ToneCase {
    ButtonTone tone;
    QString fill;
    QString pressedFill; // drawn at pressedOpacity over the page
    qreal pressedOpacity;
    QString edge;
    QString pressedOutline; // drawn at 0.92 over the pressed fill; empty: no outline
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ToneCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ToneCase& c, std::ostream* out)
{
    *out << "tone " << int(c.tone);
}

// Holds nothing of its own; it ties the cases listed below to the parameterised test.
class TextButtonTones : public ::testing::TestWithParam<ToneCase> {};

TEST_P(TextButtonTones, FillAndOutlineAsTheToneSays)
{
    test::Stage stage;
    auto* button = stage.put(new TextButton(QStringLiteral("开始"), GetParam().tone));
    EXPECT_EQ(hexName(stage.colorAt(button, {3, 17})), GetParam().fill);
    EXPECT_EQ(hexName(stage.colorAt(button, {button->width() / 2, 0})), GetParam().edge);
    // Pressed without a release, so the button stays down while both pixels are read.
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    const QColor pressed = stage.colorAt(button, {3, 17});
    // For the primary tone this is #2c84db at 0.92 over the page: red is 44 × 0.92 + 249 × 0.08,
    // about 60, and the whole colour about (60, 141, 222).
    EXPECT_TRUE(near(pressed, test::over(QColor(GetParam().pressedFill), GetParam().pressedOpacity, QColor(bg))))
        << hexName(pressed).toStdString();
    // The outline stays while pressed (the button at 0.92, the outline over its fill); a primary button
    // has none, so its edge is its pressed fill. Secondary's outline and fill differ little: exact colours.
    const QColor pressedEdge = stage.colorAt(button, {button->width() / 2, 0});
    // Blends over the fill as measured, not as calculated, so the rounding of the fill does not
    // count against the tolerance of 1.
    const QColor edgeExpected =
        GetParam().pressedOutline.isEmpty() ? pressed : test::over(QColor(GetParam().pressedOutline), 0.92, pressed);
    EXPECT_TRUE(near(pressedEdge, edgeExpected, 1))
        << hexName(pressedEdge).toStdString() << " against " << hexName(edgeExpected).toStdString();
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

// Runs the test once for each tone; a new tone needs a row here. The danger tone is a tint of 12 %
// on a button drawn at 92 %, so its opacity is 0.12 × 0.92 = 0.1104, which gives about (250, 234,
// 235) over the page.
INSTANTIATE_TEST_SUITE_P(
    Kit, TextButtonTones,
    ::testing::Values(ToneCase{ButtonTone::Primary, accent, QStringLiteral("#2c84db"), 0.92, accent, QString()},
                      ToneCase{ButtonTone::Secondary, surfaceWarm, QStringLiteral("#d1d2d4"), 0.92, border, border},
                      ToneCase{ButtonTone::Ghost, bg, surface, 0.92, border, border},
                      ToneCase{ButtonTone::Danger, bg, QStringLiteral("#ff6b6b"), 0.12 * 0.92, border, border}));

TEST(TextButton, SizesFollowTheSmallFlag)
{
    TextButton regular(QStringLiteral("保存"));
    TextButton small(QStringLiteral("保存"), ButtonTone::Ghost, true);
    EXPECT_EQ(regular.sizeHint().height(), 34);
    EXPECT_EQ(small.sizeHint().height(), 28);
    // The braces matter: with parentheses around QString() this line would declare a function, not
    // a button.
    TextButton empty{QString()};
    EXPECT_EQ(empty.sizeHint().width(), 28);
    TextButton emptySmall{QString(), ButtonTone::Ghost, true};
    EXPECT_EQ(emptySmall.sizeHint().width(), 20);
    TextButton withIcon(QStringLiteral("保存"));
    withIcon.setIcon(IconID::Play);
    // The icon and the space beside it add 19 to the width of the same title.
    EXPECT_EQ(withIcon.sizeHint().width() - regular.sizeHint().width(), 13 + 6);
}

TEST(TextButton, DisabledIsHalfOpaqueAndDoesNotReport)
{
    test::Stage stage;
    auto* button = stage.put(new TextButton(QStringLiteral("开始"), ButtonTone::Primary));
    button->setEnabled(false);
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    test::click(button);
    EXPECT_TRUE(clicked.isEmpty());
    EXPECT_TRUE(near(stage.colorAt(button, {3, 17}), test::over(QColor(accent), 0.5, QColor(bg))));
    // With dimming off the button keeps its full colour although it is still disabled.
    button->setDimsWhenDisabled(false);
    EXPECT_EQ(hexName(stage.colorAt(button, {3, 17})), accent);
}

// QAbstractButton reads an ampersand in its text as a mnemonic and would make Alt+B a shortcut
// here. The title has to come back unchanged and no shortcut may appear.
TEST(TextButton, AnAmpersandIsShownAndNeverAMnemonic)
{
    TextButton button(QStringLiteral("A&B"));
    EXPECT_EQ(button.title(), QStringLiteral("A&B"));
    EXPECT_TRUE(button.shortcut().isEmpty());
}

TEST(IconButton, HoverShowsTheWarmBackgroundAndDisabledIsDimmed)
{
    test::Stage stage;
    auto* button = stage.put(new IconButton(IconID::Trash));
    EXPECT_EQ(button->size(), QSize(32, 32));
    EXPECT_EQ(hexName(stage.colorAt(button, {2, 16})), bg);
    test::hover(button);
    EXPECT_EQ(hexName(stage.colorAt(button, {2, 16})), surfaceWarm);
    // The pointer is still over the button, so disabling it has to take the hover background away
    // as well.
    button->setEnabled(false);
    EXPECT_EQ(hexName(stage.colorAt(button, {2, 16})), bg);
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    auto* stop = stage.put(new IconButton(IconID::Stop, 24), QPoint(100, 20));
    stop->setEnabled(false);
    // The muted glyph at 40 % over the page, without the hover background.
    test::hover(stop);
    // The point lies on the glyph: 156 × 0.4 + 249 × 0.6 is about 212 for red, and about (212,
    // 215, 221) in all.
    EXPECT_TRUE(near(stage.colorAt(stop, {16, 16}), test::over(QColor(muted), 0.4, QColor(bg))));
    test::click(button);
    EXPECT_TRUE(clicked.isEmpty());
}

TEST(IconButton, ATintHoldsInEveryState)
{
    test::Stage stage;
    auto* button = stage.put(new IconButton(IconID::Stop, 24));
    button->setTint(PaletteColor(&Palette::danger));
    EXPECT_EQ(hexName(stage.colorAt(button, {16, 16})), QStringLiteral("#ff6b6b"));
    test::hover(button);
    EXPECT_EQ(hexName(stage.colorAt(button, {16, 16})), QStringLiteral("#ff6b6b"));
    // The tint is removed while the pointer is still over the button, so the glyph goes to its
    // hover colour first and to muted only when the pointer leaves.
    button->setTint(std::nullopt);
    EXPECT_EQ(hexName(stage.colorAt(button, {16, 16})), QStringLiteral("#1a1a1a"));
    test::unhover(button);
    EXPECT_EQ(hexName(stage.colorAt(button, {16, 16})), muted);
}

TEST(BadgeLabel, UpperCasesLatinTextAndOutlinesAllButNeutral)
{
    test::Stage stage;
    auto* neutral = stage.put(new BadgeLabel(QStringLiteral("domain")));
    auto* accented = stage.put(new BadgeLabel(QStringLiteral("严格 strict"), BadgeTone::Accent), QPoint(20, 60));
    EXPECT_EQ(neutral->shownText(), QStringLiteral("DOMAIN"));
    EXPECT_EQ(accented->shownText(), QStringLiteral("严格 STRICT"));
    EXPECT_EQ(neutral->height(), 20);
    // The neutral badge has no outline, so its top row shows the plain fill.
    EXPECT_EQ(hexName(stage.colorAt(neutral, {neutral->width() / 2, 0})), surfaceWarm);
    // accent at 40 % outline, accent at 16 % fill, both over the page background.
    const QColor outline = stage.colorAt(accented, {accented->width() / 2, 0});
    // The outline is drawn over the fill.
    const QColor tinted = test::over(QColor(accent), 0.16, QColor(bg));
    // The outline blends over the tinted fill, not over the page. The fill is about (217, 234,
    // 252), and accent at 40 % over that gives about (151, 202, 253).
    EXPECT_TRUE(near(outline, test::over(QColor(accent), 0.4, tinted), 3)) << hexName(outline).toStdString();
    const QColor fill = stage.colorAt(accented, {3, 10});
    EXPECT_TRUE(near(fill, tinted, 3)) << hexName(fill).toStdString();
    // The colours depend only on the tone and the palette, so they can be checked without making a
    // widget.
    const BadgeLabel::Colors colors = BadgeLabel::colors(BadgeTone::Attention, Palette::light());
    EXPECT_EQ(hexName(colors.text), QStringLiteral("#fd9c9c"));
    EXPECT_EQ(BadgeLabel::colors(BadgeTone::Neutral, Palette::light()).outlineWidth, 0);
}

TEST(KitControls, AThemeChangeRecoloursWithoutRebuilding)
{
    test::Stage stage(AppTheme::Light);
    auto* toggle = stage.put(new ToggleSwitch(true));
    EXPECT_EQ(hexName(stage.colorAt(toggle, {8, 10})), accent);
    // The theme changes on the context while the toggle stays the same object. Both its colours
    // have to follow: the track to the dark accent and the knob to the dark surface.
    stage.context()->setTheme(AppTheme::Dark);
    EXPECT_EQ(hexName(stage.colorAt(toggle, {8, 10})), QStringLiteral("#66b3ff"));
    EXPECT_EQ(hexName(stage.colorAt(toggle, {23, 10})), QStringLiteral("#1f2937"));
}

} // namespace
} // namespace tolvane
