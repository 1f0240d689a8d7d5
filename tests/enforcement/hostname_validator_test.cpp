/*
 * Runs the hostname validator over a table of names, then checks the list of refused entries it
 * returns.
 */
#include "enforcement/hostname_validator.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace tolvane;

TEST(HostnameValidator, AcceptsOnlyPlainLowerCaseNames)
{
    const QString label63(63, u'a');
    // Three labels of 63, one of 61 and three dots give 3 * 63 + 61 + 3 = 253 characters, the
    // longest name accepted. The row that adds one more "b" makes the last label 62, still allowed
    // for a label, so there the total length alone is what refuses the name.
    const QString longest = label63 + u'.' + label63 + u'.' + label63 + u'.' + QString(61, u'b');
    ASSERT_EQ(longest.size(), 253);
    struct Case {
        QString name;
        bool valid;
    };
    const Case cases[] = {
        {QStringLiteral("a.b"), true},
        {QStringLiteral("my-site.example.com"), true},
        {QStringLiteral("1.example.com"), true},
        {QStringLiteral("123.456"), false},
        {QStringLiteral("192.168.0.1"), false},
        {QStringLiteral("127.0.0.1"), false},
        {QStringLiteral("www.192.168.0.1"), true},
        {longest, true},
        {QString(), false},
        {QStringLiteral("localhost"), false},
        {QStringLiteral("Example.com"), false},
        {QStringLiteral("a..b"), false},
        {QStringLiteral(".a.b"), false},
        {QStringLiteral("a.b."), false},
        {QStringLiteral("-a.b"), false},
        {QStringLiteral("a-.b"), false},
        {QStringLiteral("a_b.com"), false},
        {label63 + QStringLiteral("a.com"), false},
        {longest + QStringLiteral("b"), false},
        {QStringLiteral("a.com\n127.0.0.1 evil.com"), false},
        {QStringLiteral("a.com #"), false},
        {QStringLiteral("a\t.com"), false},
        {QStringLiteral("münchen.de"), false},
        {QStringLiteral("a\u3002com"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HostnameValidator::isValid(c.name), c.valid) << c.name.toStdString();
    // A repeated entry is reported as often as it was given, so the refused list is not made
    // unique.
    EXPECT_EQ(HostnameValidator::invalidEntries({QStringLiteral("a.com"), QStringLiteral("X"), QStringLiteral("X")}),
              (QStringList{QStringLiteral("X"), QStringLiteral("X")}));
}
