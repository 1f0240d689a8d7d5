/*
 * Checks how the text inputs turn what a user types into a value or a stored text. Pure functions
 * come first: times wrapped into one day, text reduced to numeric characters, digits clamped into
 * a range. The widget tests then send key events to real fields on a stage, because clamping the
 * value and rewriting the shown text happen at different moments. The last tests cover the length
 * limit. Tests that rely on keyboard focus first wait for the stage to become the active window.
 */
#include "support/qt_printers.h"
#include "ui/kit/input_chrome.h"
#include "ui/kit/number_field.h"
#include "ui/kit/palette_context.h"
#include "ui/kit/time_field.h"
#include "ui_support/announcements.h"
#include "ui_support/stage.h"
#include "ui_support/widget_probe.h"

#include <ostream>

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

namespace tolvane {
namespace {

struct NormalizeCase {
    QString typed;
    QString expected;
};

void PrintTo(const NormalizeCase& c, std::ostream* out)
{
    *out << '"' << c.typed.toStdString() << '"';
}

class TimeNormalize : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(TimeNormalize, GivesTwoDigitHoursAndMinutes)
{
    const QString once = TimeField::normalize(GetParam().typed);
    EXPECT_EQ(once, GetParam().expected) << GetParam().typed.toStdString();
    // A normalized time must be a fixed point, so that normalizing it again cannot shift it.
    EXPECT_EQ(TimeField::normalize(once), once);
}

// Hours and minutes add up and wrap at 1440: 12:75 is 795 minutes, so 13:15; 25:00 is 1500, one
// hour into the day; -1:00 is -60, which wraps to 23:00. A part that is not a number as a whole
// counts as 0, as " 9" and "30pm" do, while the signs in "+2:+3" are read. Without a colon, 930
// means 9 hours and 30 minutes; a third part is ignored.
INSTANTIATE_TEST_SUITE_P(
    Kit, TimeNormalize,
    ::testing::Values(NormalizeCase{"9:5", "09:05"}, NormalizeCase{"12:75", "13:15"}, NormalizeCase{"25:00", "01:00"},
                      NormalizeCase{"-1:00", "23:00"}, NormalizeCase{"930", "09:30"}, NormalizeCase{"7:30pm", "07:00"},
                      NormalizeCase{" 9:30", "00:30"}, NormalizeCase{"9:30:45", "09:30"}, NormalizeCase{"", "00:00"},
                      NormalizeCase{"abc", "00:00"}, NormalizeCase{":", "00:00"}, NormalizeCase{"+2:+3", "02:03"},
                      NormalizeCase{"99999999999999999999:00", "00:00"},
                      // Too many hours for minutes in 64 bits: the total saturates at the 64-bit limit
                      // (9223372036854775807 minutes, 1087 of them past midnight; the least: 352).
                      NormalizeCase{"999999999999999999:00", "18:07"},
                      NormalizeCase{"-999999999999999999:00", "05:52"}));

TEST(NumberField, KeepsOnlyNumericCharacters)
{
    EXPECT_EQ(NumberField::numericOnly(QStringLiteral("-5")), QStringLiteral("5"));
    EXPECT_EQ(NumberField::numericOnly(QStringLiteral("1,200")), QStringLiteral("1200"));
    EXPECT_EQ(NumberField::numericOnly(QStringLiteral("12ab3")), QStringLiteral("123"));
    // Numeric is meant in the Unicode sense: full-width digits and a fraction stay in the text,
    // even though clampedValue reads ASCII digits only.
    EXPECT_EQ(NumberField::numericOnly(QStringLiteral("１２")), QStringLiteral("１２"));
    EXPECT_EQ(NumberField::numericOnly(QStringLiteral("½")), QStringLiteral("½"));
    // Beyond the Basic Multilingual Plane: mathematical bold digits and a Counting Rod numeral are kept
    // whole, a letter beside them is dropped.
    EXPECT_EQ(NumberField::numericOnly(QString::fromUcs4(U"\U0001D7CF\U0001D7D0x\U0001D360")),
              QString::fromUcs4(U"\U0001D7CF\U0001D7D0\U0001D360"));
    // U+1D400 is a bold capital A from the same block as the bold digits above, so the choice must
    // go by the kind of character, not by its range.
    EXPECT_EQ(NumberField::numericOnly(QString::fromUcs4(U"1\U0001D400")), QStringLiteral("1"));
    // A lone surrogate is no character at all.
    EXPECT_EQ(NumberField::numericOnly(QString(QChar(0xD835)) + QStringLiteral("7")), QStringLiteral("7"));
}

struct ClampCase {
    QString digits;
    std::optional<int> expected;
};

void PrintTo(const ClampCase& c, std::ostream* out)
{
    *out << '"' << c.digits.toStdString() << '"';
}

class NumberClamp : public ::testing::TestWithParam<ClampCase> {};

TEST_P(NumberClamp, ReadsAsciiDigitsIntoTheRange)
{
    EXPECT_EQ(NumberField::clampedValue(GetParam().digits, 1, 120), GetParam().expected)
        << GetParam().digits.toStdString();
}

// "9999999999" exceeds a 32-bit int and must still clamp to 120 instead of being lost to overflow;
// the much longer run of nines gives no value at all, like an empty text.
INSTANTIATE_TEST_SUITE_P(Kit, NumberClamp,
                         ::testing::Values(ClampCase{"25", 25}, ClampCase{"500", 120}, ClampCase{"0", 1},
                                           ClampCase{"", std::nullopt}, ClampCase{"１２", std::nullopt},
                                           ClampCase{"½", std::nullopt},
                                           ClampCase{"99999999999999999999", std::nullopt},
                                           ClampCase{"9999999999", 120}, ClampCase{"007", 7}));

class NumberFieldWidget : public ::testing::Test {
protected:
    void SetUp() override
    {
        field = stage.put(new NumberField(25, 1, 120, 60));
        // Serves to take the focus away from the field.
        other = stage.put(new InputChrome(), QPoint(120, 20), QSize(100, 34));
        stage.activateWindow();
        // Focus takes effect only in the active window. A failed assertion here ends SetUp, and
        // GoogleTest then skips the test body.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&stage));
        field->lineEdit()->setFocus();
        ASSERT_TRUE(field->lineEdit()->hasFocus());
    }

    void type(const QString& text)
    {
        // The text passes through empty first, and each key is an edit of its own: "500" goes
        // through 5 and 50. Tests therefore look at the last valueEdited signal and not at their
        // number.
        field->lineEdit()->selectAll();
        QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(field->lineEdit(), text);
    }

    void leave() { other->lineEdit()->setFocus(); }

    test::Stage stage;
    NumberField* field = nullptr;
    InputChrome* other = nullptr;
};

TEST_F(NumberFieldWidget, ClampsAtOnceAndShowsTheValueWhenFocusLeaves)
{
    QSignalSpy edited(field, &NumberField::valueEdited);
    type(QStringLiteral("500"));
    EXPECT_EQ(field->value(), 120);
    // While the field has focus the typed text stays, though value() is already 120; rewriting it
    // at once would disturb the typing.
    EXPECT_EQ(field->text(), QStringLiteral("500"));
    ASSERT_FALSE(edited.isEmpty());
    EXPECT_EQ(edited.last().at(0).toInt(), 120);
    leave();
    EXPECT_EQ(field->text(), QStringLiteral("120"));
    type(QStringLiteral("0"));
    EXPECT_EQ(field->value(), 1);
}

TEST_F(NumberFieldWidget, DropsSignsAndSeparators)
{
    type(QStringLiteral("-5"));
    EXPECT_EQ(field->text(), QStringLiteral("5"));
    EXPECT_EQ(field->value(), 5);
    field->lineEdit()->clear();
    // insert() brings the whole text in one edit, as a paste does, so the filter has to remove
    // characters from the middle too. The resulting 1200 then clamps to 120.
    field->lineEdit()->insert(QStringLiteral("1,200"));
    EXPECT_EQ(field->text(), QStringLiteral("1200"));
    EXPECT_EQ(field->value(), 120);
}

TEST_F(NumberFieldWidget, AnEmptyOrFullWidthTextLeavesTheValue)
{
    QSignalSpy edited(field, &NumberField::valueEdited);
    type(QString());
    EXPECT_EQ(field->value(), 25);
    field->lineEdit()->insert(QStringLiteral("１２"));
    EXPECT_EQ(field->text(), QStringLiteral("１２"));
    EXPECT_EQ(field->value(), 25);
    EXPECT_TRUE(edited.isEmpty());
    leave();
    EXPECT_EQ(field->text(), QStringLiteral("25"));
}

TEST_F(NumberFieldWidget, AnOutsideChangeWaitsWhileTheFieldIsEdited)
{
    type(QStringLiteral("3"));
    // The shown text must not change under the cursor. When focus leaves, 90 replaces the typed 3;
    // without focus, a new value shows at once.
    field->setValue(90);
    EXPECT_EQ(field->text(), QStringLiteral("3"));
    leave();
    EXPECT_EQ(field->text(), QStringLiteral("90"));
    field->setValue(60);
    EXPECT_EQ(field->text(), QStringLiteral("60"));
}

TEST(NumberFieldShown, ZeroWithAPlaceholderStartsEmptyAndShowsZeroAfterFocus)
{
    test::Stage stage;
    auto* field = stage.put(new NumberField(0, 0, 99, 60, QStringLiteral("不限")));
    auto* other = stage.put(new InputChrome(), QPoint(120, 20), QSize(100, 34));
    // Zero stays hidden behind the placeholder until the field has had the focus once; leaving it
    // writes the value out. The field without a placeholder shows 0 from the start.
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(field->lineEdit()->placeholderText(), QStringLiteral("不限"));
    EXPECT_EQ(field->height(), 28);
    EXPECT_EQ(field->width(), 60);
    auto* plain = stage.put(new NumberField(0, 0, 99), QPoint(20, 80));
    EXPECT_EQ(plain->text(), QStringLiteral("0"));
    stage.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&stage));
    field->lineEdit()->setFocus();
    other->lineEdit()->setFocus();
    EXPECT_EQ(field->text(), QStringLiteral("0"));
}

TEST(InputChrome, TheBorderTurnsAccentWhileFocusedAndDimsWhenDisabled)
{
    test::Stage stage(AppTheme::Light);
    auto* input = stage.put(new InputChrome(), QPoint(20, 20), QSize(200, 34));
    // Sets the look by hand, so that the colours do not depend on where the keyboard focus is.
    input->setFocused(false);
    const QPoint edge(100, 0);
    EXPECT_EQ(test::hexName(stage.colorAt(input, edge)), QStringLiteral("#d1d5db"));
    EXPECT_EQ(test::hexName(stage.colorAt(input, {100, 17})), QStringLiteral("#f9fafb"));
    input->setFocused(true);
    EXPECT_EQ(test::hexName(stage.colorAt(input, edge)), QStringLiteral("#3399ff"));
    // The focused border is dimmed, not replaced: red, for example, is 51 * 0.55 + 249 * 0.45,
    // about 140. The distance of 2 leaves room for rounding.
    input->setChromeEnabled(false);
    // Accent at 55 % over the page background.
    EXPECT_LE(test::colorDistance(stage.colorAt(input, edge),
                                  test::over(QColor(0x33, 0x99, 0xff), 0.55, QColor(0xf9, 0xfa, 0xfb))),
              2);
}

TEST(InputChrome, TheFocusedLookFollowsKeyboardFocusUnlessTheOwnerDecides)
{
    test::Stage stage;
    auto* a = stage.put(new InputChrome(), QPoint(20, 20), QSize(150, 34));
    auto* b = stage.put(new InputChrome(), QPoint(200, 20), QSize(150, 34));
    stage.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&stage));
    // b takes the focus first, so that a gains and loses it exactly once after the spy is
    // attached.
    b->lineEdit()->setFocus();
    QSignalSpy focus(a, &InputChrome::focusChanged);
    a->lineEdit()->setFocus();
    EXPECT_TRUE(a->isFocusedLook());
    b->lineEdit()->setFocus();
    EXPECT_FALSE(a->isFocusedLook());
    ASSERT_EQ(focus.size(), 2);
    EXPECT_TRUE(focus.at(0).at(0).toBool());
    EXPECT_FALSE(focus.at(1).at(0).toBool());
    // b still has the keyboard focus here; the look set by its owner overrides it.
    b->setFocused(false);
    EXPECT_FALSE(b->isFocusedLook());
}

TEST(InputChrome, ThePlaceholderShowsOnlyWhenThereIsOneAndItIsWanted)
{
    test::Stage stage;
    auto* input = stage.put(new InputChrome(), QPoint(20, 20), QSize(200, 34));
    EXPECT_FALSE(input->isPlaceholderShown());
    input->setPlaceholder(QStringLiteral("例如 youtube.com"));
    EXPECT_TRUE(input->isPlaceholderShown());
    EXPECT_EQ(input->lineEdit()->accessibleName(), QStringLiteral("例如 youtube.com"));
    input->setText(QStringLiteral("x"));
    EXPECT_FALSE(input->isPlaceholderShown());
    // Asked for explicitly, the placeholder shows even beside a text; once it is removed, the same
    // request has nothing to show.
    input->setShowPlaceholder(true);
    EXPECT_TRUE(input->isPlaceholderShown());
    input->setPlaceholder(std::nullopt);
    EXPECT_FALSE(input->isPlaceholderShown());
}

TEST(InputChrome, AClickOnThePaddingFocusesTheInput)
{
    test::Stage stage;
    auto* input = stage.put(new InputChrome(), QPoint(20, 20), QSize(200, 34));
    stage.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&stage));
    // Three pixels from the left edge is padding outside the line edit, so the click has to be
    // passed on.
    test::click(input, QPoint(3, 17));
    EXPECT_TRUE(input->lineEdit()->hasFocus());
}

} // namespace
} // namespace tolvane

namespace tolvane {
namespace {

TEST(InputChrome, TheTypedTextFollowsAThemeChange)
{
    test::Stage stage(AppTheme::Light);
    auto* input = stage.put(new InputChrome(), QPoint(20, 20), QSize(200, 34));
    EXPECT_EQ(input->lineEdit()->palette().color(QPalette::Text).name(), QStringLiteral("#1a1a1a"));
    // The QPalette of the inner line edit and the painted background both have to follow; a stale
    // text colour would be dark on dark, #1a1a1a on #111827.
    stage.context()->setTheme(AppTheme::Dark);
    EXPECT_EQ(input->lineEdit()->palette().color(QPalette::Text).name(), QStringLiteral("#f9fafb"));
    input->setFocused(false);
    EXPECT_EQ(test::hexName(stage.colorAt(input, {100, 17})), QStringLiteral("#111827"));
}

} // namespace
} // namespace tolvane

namespace tolvane {
namespace {

void paste(QLineEdit* edit, const QString& text)
{
    // Uses the clipboard and the shortcut, so that the text takes the line edit's own paste path;
    // whatever the clipboard held is replaced.
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
}

// A paste past what a field takes is refused whole, never cut where the limit falls (a name cut in the middle,
// a password hashed from its first part), and the reason is shown and said; up to the limit it is taken.
TEST(InputChrome, AnEditPastTheLimitIsRefusedWholeAndSaysWhy)
{
    test::Stage stage;
    auto* input = stage.put(new InputChrome(), QPoint(20, 20), QSize(200, 34));
    stage.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&stage));
    QLineEdit* edit = input->lineEdit();
    edit->setFocus();
    test::Announcements announcements;
    QSignalSpy refused(input, &InputChrome::lengthRefused);
    QSignalSpy edited(edit, &QLineEdit::textEdited);

    paste(edit, QString(1200000, u'x'));
    EXPECT_EQ(edit->text(), QString());
    // The refusal may arrive after the key event has returned, so it is waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return refused.size() == 1; }));
    EXPECT_EQ(edited.size(), 0);
    const QString reason = QStringLiteral("内容过长：这里最多 32767 个字符，未输入");
    EXPECT_EQ(QToolTip::text(), reason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return announcements.heard().contains(reason); }));

    // Exactly the limit is taken. One more character would make 32768; it is refused, and the
    // count of refusals goes from 1 to 2.
    paste(edit, QString(32767, u'y'));
    EXPECT_EQ(edit->text().size(), 32767);
    QTest::keyClick(edit, Qt::Key_Z);
    EXPECT_EQ(edit->text(), QString(32767, u'y'));
    ASSERT_TRUE(QTest::qWaitFor([&] { return refused.size() == 2; }));
}

// Counted in user-perceived characters; a longer text the program set may be shortened, not lengthened.
TEST(InputChrome, ALimitOfCharactersCountsWhatTheUserSees)
{
    test::Stage stage;
    auto* input = stage.put(new InputChrome(), QPoint(20, 20), QSize(200, 34));
    stage.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&stage));
    input->setLengthLimit(3, std::nullopt, QStringLiteral("最多 3 个字符"));
    QLineEdit* edit = input->lineEdit();
    edit->setFocus();
    QSignalSpy refused(input, &InputChrome::lengthRefused);
    // One visible character in two QChars: a pair of them takes 4 code units but counts as 2 of
    // the 3 allowed. Adding "ab" would make 4, so it is refused whole and not cut to "a"; a third
    // accented letter still fits.
    const QString accented = QStringLiteral("e\u0301");
    paste(edit, accented + accented);
    paste(edit, QStringLiteral("ab"));
    EXPECT_EQ(edit->text(), accented + accented);
    paste(edit, accented);
    EXPECT_EQ(edit->text(), accented.repeated(3));
    ASSERT_TRUE(QTest::qWaitFor([&] { return refused.size() == 1; }));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("最多 3 个字符"));

    // setText is not bound by the limit, so six characters stay. Deleting one leaves five, still
    // too many but shorter, which is allowed; typing x would lengthen the text again and is
    // refused.
    input->setText(QStringLiteral("abcdef"));
    EXPECT_EQ(edit->text(), QStringLiteral("abcdef"));
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("abcde"));
    QTest::keyClick(edit, Qt::Key_X);
    EXPECT_EQ(edit->text(), QStringLiteral("abcde"));
}

} // namespace
} // namespace tolvane
