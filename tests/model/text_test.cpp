#include "base/text.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace tolvane;

TEST(Text, TrimmingSets)
{
    const QString inner = QStringLiteral("a b");
    const QString spaces = QStringLiteral(" \t\u00A0\u3000\u2009");
    EXPECT_EQ(trimWhitespace(spaces + inner + spaces), inner);
    EXPECT_EQ(trimWhitespace(QStringLiteral("\na\n")), QStringLiteral("\na\n"));
    EXPECT_EQ(trimWhitespaceAndNewlines(QStringLiteral("\r\n\u2028 a\u0085\u000B")), QStringLiteral("a"));
    EXPECT_EQ(trimWhitespace(spaces), QString());
    EXPECT_EQ(trimSpacesAndTabs(QStringLiteral("\t a\u3000b \t")), QStringLiteral("a\u3000b"));
    EXPECT_EQ(trimSpacesAndTabs(QStringLiteral("\u00A0a\n")), QStringLiteral("\u00A0a\n"));
    EXPECT_EQ(trimSpacesAndTabs(QStringView(u" \t ")), QStringView());
}

TEST(Text, GraphemesAreUserPerceivedCharacters)
{
    EXPECT_EQ(graphemeCount(QString()), 0);
    EXPECT_EQ(graphemeCount(QStringLiteral("专注")), 2);
    EXPECT_EQ(graphemeCount(QStringLiteral("e\u0301")), 1);
    EXPECT_EQ(graphemeCount(QStringLiteral("👩‍💻a")), 2);
    EXPECT_EQ(graphemeCount(QStringLiteral("\r\n")), 1);
    EXPECT_EQ(leftGraphemes(QStringLiteral("👩‍💻ab"), 2), QStringLiteral("👩‍💻a"));
    EXPECT_EQ(leftGraphemes(QStringLiteral("ab"), 5), QStringLiteral("ab"));
    EXPECT_EQ(leftGraphemes(QStringLiteral("ab"), 0), QString());
}

// One character may carry any number of combining marks: a text is also bounded in UTF-16 units, cut between
// characters, and a first character longer than the bound alone between its code points.
TEST(Text, TextsAreBoundedInUnitsAsWellAsCharacters)
{
    const QString marked = QStringLiteral("a") + QString(5, QChar(0x0301)); // one character of six units
    const QString skinTone = QStringLiteral("👍🏽");                    // one character of four units
    struct Case {
        const char* name;
        QString text;
        qsizetype characters;
        qsizetype units;
        QString kept;
    };
    const Case cases[] = {
        {"short", QStringLiteral("abc"), 5, 20, QStringLiteral("abc")},
        {"characters bound", QStringLiteral("abcdef"), 4, 20, QStringLiteral("abcd")},
        {"units bound", QStringLiteral("abcdef"), 10, 4, QStringLiteral("abcd")},
        {"marks kept with their letter", marked.repeated(3), 10, 12, marked.repeated(2)},
        {"a mark never left without its letter", marked.repeated(3), 10, 17, marked.repeated(2)},
        {"a modifier is not split off", QStringLiteral("ab") + skinTone, 10, 5, QStringLiteral("ab")},
        {"a long first character is cut", marked + QStringLiteral("b"), 10, 4, marked.left(4)},
        {"not inside a code point", skinTone + skinTone, 10, 3, skinTone.left(2)},
        {"no bound", QStringLiteral("abc"), 0, 20, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(leftGraphemesWithin(c.text, c.characters, c.units), c.kept) << c.name;
    // A text of a megabyte is read no further than the bound.
    const QString huge = (QStringLiteral("a") + QString(2000, QChar(0x0301))).repeated(253);
    EXPECT_EQ(leftGraphemesWithin(huge, 253, 1012), huge.left(1012));
}

TEST(Text, ControlCharactersAreEscaped)
{
    EXPECT_EQ(escapeControlCharacters(QStringLiteral("a\nb\r\tc\x1b\u2028")),
              QStringLiteral("a\\nb\\r\\tc\\u001B\\u2028"));
    EXPECT_EQ(escapeControlCharacters(QStringLiteral("普通 text")), QStringLiteral("普通 text"));
}

// What a reported text may hold that would move or hide what is drawn around it.
TEST(Text, ReportedTextsKeepNoFormatControls)
{
    const auto check = [](const QString& in, const QString& expected) {
        EXPECT_EQ(withoutFormatCharacters(in), expected) << in.toStdString();
        EXPECT_EQ(withoutFormatCharacters(expected), expected) << in.toStdString();
    };
    check(QStringLiteral("zz\u202emoc.elgoog"), QStringLiteral("zzmoc.elgoog"));
    check(QStringLiteral("\u2066a\u2067b\u2068c\u2069\u202a\u202b\u202c\u202d.com"), QStringLiteral("abc.com"));
    check(QStringLiteral("\u200ex\u200f\u061c\u200b\u2060\ufeff\u00ad.com"), QStringLiteral("x.com"));
    check(QString::fromUcs4(U"tag\U000E0041\U000E007F.com"), QStringLiteral("tag.com"));
    // Joiners, combining marks, other scripts and pictographs are text; control characters are left to what
    // keeps or shows the text (the statistics file escapes them, the log shows them escaped).
    check(QStringLiteral("a\nb\x1b\u2028.com"), QStringLiteral("a\nb\x1b\u2028.com"));
    check(QString::fromUcs4(U"\U0001F469\u200D\U0001F4BB \u0915\u094D\u200C \u4E2D\u6587 e\u0301"),
          QString::fromUcs4(U"\U0001F469\u200D\U0001F4BB \u0915\u094D\u200C \u4E2D\u6587 e\u0301"));
    check(QStringLiteral("www.example.com"), QStringLiteral("www.example.com"));
    // A lone surrogate is kept as it came.
    check(QString(QChar(0xD800)) + QStringLiteral("a"), QString(QChar(0xD800)) + QStringLiteral("a"));
}
