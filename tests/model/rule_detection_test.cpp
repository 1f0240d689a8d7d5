#include "model/rule_detection.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace tolvane;

TEST(RuleDetection, Detect)
{
    const std::pair<QString, RuleType> cases[] = {
        {QString(), RuleType::Domain},
        {QStringLiteral("   "), RuleType::Domain},
        {QStringLiteral("*"), RuleType::Wildcard},
        {QStringLiteral(" *.a.b "), RuleType::Wildcard},
        {QStringLiteral("a.b"), RuleType::Domain},
        {QStringLiteral("A.B"), RuleType::Domain},
        {QStringLiteral("a-b.c-d"), RuleType::Domain},
        {QStringLiteral("1.2.3.4"), RuleType::Domain},
        {QStringLiteral("a..b"), RuleType::Domain},
        {QStringLiteral("a_b.c"), RuleType::Domain},
        {QStringLiteral("read a.b later"), RuleType::Domain},
        {QStringLiteral("ab"), RuleType::Keyword},
        {QStringLiteral("a."), RuleType::Keyword},
        {QStringLiteral(".b"), RuleType::Keyword},
        {QStringLiteral("two words"), RuleType::Keyword},
        {QStringLiteral("短视频.中文"), RuleType::Keyword},
        {QStringLiteral("\n\u3000a.b\u2028"), RuleType::Domain},
    };
    for (const auto& [pattern, expected] : cases)
        EXPECT_EQ(RuleDetection::detect(pattern), expected) << pattern.toStdString();
}

TEST(RuleDetection, AnAddressIsReducedToItsHostName)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("https://a.example/x"), QStringLiteral("a.example")},
        {QStringLiteral(" HTTP://Sub.A.Example:8080/p?q=1#f\n"), QStringLiteral("Sub.A.Example")},
        {QStringLiteral("https://user:pw@a.example/"), QStringLiteral("a.example")},
        {QStringLiteral("https://*.a.example/"), QStringLiteral("*.a.example")},
        {QStringLiteral("https://"), QString()},
        {QStringLiteral("a.example/path"), QStringLiteral("a.example")},
        {QStringLiteral("a.example:443"), QStringLiteral("a.example")},
        {QStringLiteral("a.example?x"), QStringLiteral("a.example")},
        {QStringLiteral("*.a.example/"), QStringLiteral("*.a.example")},
        // Not addresses: kept as typed (trimmed).
        {QStringLiteral("  a.example  "), QStringLiteral("a.example")},
        {QStringLiteral("短视频"), QStringLiteral("短视频")},
        {QStringLiteral("news/sports"), QStringLiteral("news/sports")},
        {QStringLiteral("a.example/x and more"), QStringLiteral("a.example/x and more")},
        {QStringLiteral("a.example:port"), QStringLiteral("a.example:port")},
        {QStringLiteral("/a.example"), QStringLiteral("/a.example")},
    };
    for (const auto& [typed, expected] : cases)
        EXPECT_EQ(RuleDetection::reduceToHost(typed), expected) << typed.toStdString();
}

TEST(RuleDetection, Preview)
{
    EXPECT_EQ(RuleDetection::preview(QStringLiteral(" a.b ")), QStringLiteral("匹配 a.b 及其子域名的所有页面"));
    EXPECT_EQ(RuleDetection::preview(QStringLiteral("*.a")), QStringLiteral("匹配 *.a 对应的所有域名"));
    EXPECT_EQ(RuleDetection::preview(QStringLiteral("ab")), QStringLiteral("匹配标题 / 地址含「ab」的页面"));
    EXPECT_EQ(RuleDetection::preview(QStringLiteral(" \n\r\n ")), QStringLiteral("输入后自动识别匹配方式"));
}

TEST(RuleDetection, ParseExceptions)
{
    const std::pair<QString, QStringList> cases[] = {
        {QStringLiteral("a.b, c.d，e.f"), {QStringLiteral("a.b"), QStringLiteral("c.d"), QStringLiteral("e.f")}},
        {QStringLiteral(" ,，\t\n "), {}},
        {QStringLiteral("A.B a.b A.B"), {QStringLiteral("A.B"), QStringLiteral("a.b"), QStringLiteral("A.B")}},
        {QStringLiteral("a.b\u3000"), {QStringLiteral("a.b")}},
        {QStringLiteral("a.b\u3000c.d"), {QStringLiteral("a.b\u3000c.d")}},
        {QStringLiteral("a.b\r\nc.d"), {QStringLiteral("a.b\r\nc.d")}},
        {QStringLiteral("a.b\nc.d\n"), {QStringLiteral("a.b"), QStringLiteral("c.d")}},
        {QString(), {}},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(RuleDetection::parseExceptions(text), expected) << text.toStdString();
}
