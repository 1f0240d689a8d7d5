/*
 * Checks how preferred language tags become a locale, that both text tables hold the same keys,
 * and how a translator turns a key and named arguments into text. The translator tests run on the
 * real tables, so rewording a text quoted here means changing the expectation too.
 */
#include "model/l10n.h"
#include "model/translator.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace tolvane;

TEST(Locale, FromPreferredLanguages)
{
    // The first tag decides, by a case-sensitive zh: en-US before zh gives En, and so does
    // ZH-Hans. zh-Hant-TW and zh-HK give ZhHans as well, and an empty list falls back to ZhHans.
    const std::pair<QStringList, Locale> cases[] = {
        {{QStringLiteral("zh-Hans-CN")}, Locale::ZhHans},
        {{QStringLiteral("zh-Hant-TW")}, Locale::ZhHans},
        {{QStringLiteral("zh-HK")}, Locale::ZhHans},
        {{QStringLiteral("ZH-Hans")}, Locale::En},
        {{QStringLiteral("ja-JP")}, Locale::En},
        {{QStringLiteral("en-US"), QStringLiteral("zh")}, Locale::En},
        {{}, Locale::ZhHans},
    };
    for (const auto& [tags, expected] : cases)
        EXPECT_EQ(localeFromPreferredLanguages(tags), expected) << tags.join(u',').toStdString();
}

TEST(L10n, BothLanguagesHoldTheSameTwentyTwoKeys)
{
    const auto& table = L10n::table();
    ASSERT_EQ(table.at(Locale::ZhHans).size(), 22u);
    ASSERT_EQ(table.at(Locale::En).size(), 22u);
    // One direction is enough: with equal sizes and unique keys, a key found only in En would
    // leave some ZhHans key without a partner.
    for (const auto& [key, text] : table.at(Locale::ZhHans))
        EXPECT_TRUE(table.at(Locale::En).count(key)) << key.toStdString();
}

TEST(Translator, LooksUpAndFillsPlaceholders)
{
    const Translator zh(Locale::ZhHans);
    const Translator en(Locale::En);
    const TranslationArgs what{{QStringLiteral("what"), QStringLiteral("abc")}};
    EXPECT_EQ(en(QStringLiteral("notify.blocked.body"), what), QStringLiteral("abc was blocked."));
    EXPECT_EQ(zh(QStringLiteral("notify.blocked.body"), what), QStringLiteral("abc 已被拦截。"));
    EXPECT_EQ(zh(QStringLiteral("notify.sessionStart.body"), {{QStringLiteral("mode"), QStringLiteral("番茄工作法")},
                                                              {QStringLiteral("minutes"), QStringLiteral("25")}}),
              QStringLiteral("番茄工作法 · 25 分钟，黑名单已生效。"));
    EXPECT_EQ(en(QStringLiteral("duration.hoursMinutes"),
                 {{QStringLiteral("hours"), QStringLiteral("2")}, {QStringLiteral("minutes"), QStringLiteral("5")}}),
              QStringLiteral("2 h 5 min"));
    // An unknown key comes back as its own name, so equal texts for two different keys also show
    // that both exist.
    EXPECT_EQ(zh(QStringLiteral("duration.zero")), zh(QStringLiteral("duration.underMinute")));
}

TEST(Translator, UnknownKeysAndMissingArguments)
{
    const Translator en(Locale::En);
    EXPECT_EQ(en(QStringLiteral("no.such.key")), QStringLiteral("no.such.key"));
    EXPECT_EQ(en(QStringLiteral("notify.blocked.body")), QStringLiteral("{what} was blocked."));
    EXPECT_EQ(en(QStringLiteral("notify.blocked.body"), {{QStringLiteral("other"), QStringLiteral("x")}}),
              QStringLiteral("{what} was blocked."));
    // The unknown key serves as its own template and is still filled: both {x} become 1, while {y
    // has no closing brace and stays.
    EXPECT_EQ(en(QStringLiteral("a {x} and {x} {y"), {{QStringLiteral("x"), QStringLiteral("1")}}),
              QStringLiteral("a 1 and 1 {y"));
}

TEST(Translator, ValuesAreNotExpandedAgain)
{
    // A blocked host name that itself looks like a placeholder is shown as it is.
    const Translator en(Locale::En);
    // Scanning the text again after filling in what would turn {count} into 3 and give "3 was
    // blocked".
    const TranslationArgs args{{QStringLiteral("what"), QStringLiteral("{count}")},
                               {QStringLiteral("count"), QStringLiteral("3")}};
    EXPECT_EQ(en(QStringLiteral("notify.blocked.bodyWithSuppressed"), args),
              QStringLiteral("{count} was blocked (3 more since the last notice)."));
}
