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

TEST(Text, ControlCharactersAreEscaped)
{
    EXPECT_EQ(escapeControlCharacters(QStringLiteral("a\nb\r\tc\x1b\u2028")),
              QStringLiteral("a\\nb\\r\\tc\\u001B\\u2028"));
    EXPECT_EQ(escapeControlCharacters(QStringLiteral("普通 text")), QStringLiteral("普通 text"));
}
