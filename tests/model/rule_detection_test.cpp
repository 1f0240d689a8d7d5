/*
 * Fixes how text typed by a user turns into a blocking rule, and which texts are refused.
 * classify() does the whole path: it trims, cuts an address down to its host, then derives the
 * type, ASCII form, fault and usability from the stored text. The single-purpose functions must
 * give the same answers for that stored text, so the tests compare both routes. The hosts-file
 * outcome is worked out from a classified pattern, and IPv6 addresses are stored in the one
 * spelling that ipv6Literal produces.
 */
#include "model/domain_name.h"
#include "model/rule_detection.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace tolvane;

TEST(RuleDetection, Detect)
{
    // In these rows a "*" makes a wildcard, and otherwise a dot with text on both sides makes a
    // domain, so "a." and ".b" are only keywords. The type says nothing about validity: "a..b" and
    // blank text are both Domain, yet neither can become a rule. The last row shows that the
    // ideographic space and the Unicode line separator are trimmed like ordinary blanks.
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
        // A name in another script is a domain as its ASCII form ("xn--s7ys49avyk.xn--fiq228c") is.
        {QStringLiteral("短视频.中文"), RuleType::Domain},
        {QStringLiteral("中文网.com"), RuleType::Domain},
        {QStringLiteral("müller.at"), RuleType::Domain},
        {QStringLiteral("中文。网页"), RuleType::Domain},
        {QStringLiteral("ａｂｃ.com"), RuleType::Domain},
        {QStringLiteral("短视频"), RuleType::Keyword},
        {QStringLiteral("短视频。"), RuleType::Keyword},
        {QStringLiteral("看 视频.网"), RuleType::Keyword},
        {QStringLiteral("*.中文网.com"), RuleType::Wildcard},
        {QStringLiteral("\n\u3000a.b\u2028"), RuleType::Domain},
    };
    // The pattern is added to the message as UTF-8, so the failing row can be found in the table.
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
        // A user part without a scheme, as with one.
        {QStringLiteral("user:pw@at2.com"), QStringLiteral("at2.com")},
        {QStringLiteral("user@at.com"), QStringLiteral("at.com")},
        {QStringLiteral("a@b@at.com:8080/x"), QStringLiteral("at.com")},
        {QStringLiteral("user@*.at.com"), QStringLiteral("*.at.com")},
        {QStringLiteral("user@müller.at/x"), QStringLiteral("müller.at")},
        {QStringLiteral("中文网.com/新闻"), QStringLiteral("中文网.com")},
        // Not addresses: kept as typed (trimmed).
        {QStringLiteral("  a.example  "), QStringLiteral("a.example")},
        {QStringLiteral("短视频"), QStringLiteral("短视频")},
        {QStringLiteral("news/sports"), QStringLiteral("news/sports")},
        {QStringLiteral("a.example/x and more"), QStringLiteral("a.example/x and more")},
        {QStringLiteral("a.example:port"), QStringLiteral("a.example:port")},
        {QStringLiteral("/a.example"), QStringLiteral("/a.example")},
        {QStringLiteral("user@video"), QStringLiteral("user@video")},
        {QStringLiteral("a.example/@user"), QStringLiteral("a.example")},
        // Globs over addresses, and hosts of "*" alone, are kept whole: never widened to every site.
        {QStringLiteral("*/watch?v=*"), QStringLiteral("*/watch?v=*")},
        {QStringLiteral(" */shorts/* "), QStringLiteral("*/shorts/*")},
        {QStringLiteral("*.video.com/shorts/*"), QStringLiteral("*.video.com/shorts/*")},
        {QStringLiteral("video.com/watch#t=*"), QStringLiteral("video.com/watch#t=*")},
        {QStringLiteral("https://*.video.com/watch?v=*"), QStringLiteral("https://*.video.com/watch?v=*")},
        {QStringLiteral("https://*/watch"), QStringLiteral("https://*/watch")},
        {QStringLiteral("*/shorts"), QStringLiteral("*/shorts")},
        {QStringLiteral("*.*/x"), QStringLiteral("*.*/x")},
        {QStringLiteral("*:8080"), QStringLiteral("*:8080")},
        {QStringLiteral("user@*/x"), QStringLiteral("user@*/x")},
        {QStringLiteral("*@video.com/x"), QStringLiteral("video.com")},
        {QStringLiteral("*.中文网.com/新闻"), QStringLiteral("*.中文网.com")},
    };
    // The place of a "*" decides. In the path or query it keeps the whole text, scheme included;
    // in the user part it is thrown away with that part, so "*@video.com/x" gives "video.com"; as
    // the leading label of a named host it stays in the result.
    for (const auto& [typed, expected] : cases)
        EXPECT_EQ(RuleDetection::reduceToHost(typed), expected) << typed.toStdString();
}

// A domain or wildcard in another script that IDNA cannot write in ASCII would block nothing, so no rule may
// hold it; keywords need no ASCII form.
TEST(RuleDetection, APatternInAnotherScriptNeedsAnAsciiForm)
{
    // Text already in ASCII passes without a look at its labels, so "a..example" is true here. In
    // another script an empty label or an inner space fails. The last row builds a first label of
    // 65 letters, more than the 63 characters a DNS label may hold.
    const std::pair<QString, bool> cases[] = {
        {QStringLiteral("müller.at"), true},     {QStringLiteral("MÜLLER.AT"), true},
        {QStringLiteral("中文网.com"), true},    {QStringLiteral("*.bücher.de"), true},
        {QStringLiteral("bü*.de"), true},        {QStringLiteral("a.example"), true},
        {QStringLiteral("a..example"), true},    {QStringLiteral("短视频"), true},
        {QStringLiteral("müller..at"), false},   {QStringLiteral("mü ller.at"), false},
        {QStringLiteral("*.mü ller.at"), false}, {QString(64, u'ü') + QStringLiteral("a.at"), false},
    };
    for (const auto& [pattern, expected] : cases) {
        EXPECT_EQ(RuleDetection::hasAsciiForm(pattern), expected) << pattern.toStdString();
        // The implication runs one way only: no ASCII form means unusable, but an ASCII form does
        // not mean usable, as "a..example" has an empty label.
        if (!expected) {
            EXPECT_FALSE(RuleDetection::isUsablePattern(pattern)) << pattern.toStdString();
        }
    }
}

TEST(RuleDetection, Preview)
{
    // The sentence follows the detected type and quotes the trimmed pattern. Blank text must be
    // caught before the type is looked at, since it detects as Domain and would otherwise give a
    // domain sentence with no name in it.
    EXPECT_EQ(RuleDetection::preview(QStringLiteral(" a.b ")), QStringLiteral("匹配 a.b 及其子域名的所有页面"));
    EXPECT_EQ(RuleDetection::preview(QStringLiteral("*.a")), QStringLiteral("匹配 *.a 对应的所有域名"));
    EXPECT_EQ(RuleDetection::preview(QStringLiteral("ab")), QStringLiteral("匹配标题 / 地址含「ab」的页面"));
    EXPECT_EQ(RuleDetection::preview(QStringLiteral(" \n\r\n ")), QStringLiteral("输入后自动识别匹配方式"));
}

TEST(RuleDetection, ParseExceptions)
{
    // Both comma forms, blanks and control characters separate entries, and a run of them yields
    // no empty entry. Order, case and repeats are kept, so "A.B a.b A.B" gives three entries. The
    // ideographic space is trimmed from the end of an entry but does not split one in the middle.
    const std::pair<QString, QStringList> cases[] = {
        {QStringLiteral("a.b, c.d，e.f"), {QStringLiteral("a.b"), QStringLiteral("c.d"), QStringLiteral("e.f")}},
        {QStringLiteral(" ,，\t\n "), {}},
        {QStringLiteral("A.B a.b A.B"), {QStringLiteral("A.B"), QStringLiteral("a.b"), QStringLiteral("A.B")}},
        {QStringLiteral("a.b\u3000"), {QStringLiteral("a.b")}},
        {QStringLiteral("a.b\u3000c.d"), {QStringLiteral("a.b\u3000c.d")}},
        // A line break separates as a space does, however it is written; so does any other control character.
        {QStringLiteral("a.b\r\nc.d"), {QStringLiteral("a.b"), QStringLiteral("c.d")}},
        {QStringLiteral("a.b\rc.d\u2028e.f"), {QStringLiteral("a.b"), QStringLiteral("c.d"), QStringLiteral("e.f")}},
        {QStringLiteral("a.b\x01"
                        "c.d\u0085"),
         {QStringLiteral("a.b"), QStringLiteral("c.d")}},
        {QStringLiteral("a.b\nc.d\n"), {QStringLiteral("a.b"), QStringLiteral("c.d")}},
        {QString(), {}},
    };
    // One literal in the table is split after \x01 because a hex escape takes in every hex digit
    // that follows, and the "c" of "c.d" would become part of it.
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(RuleDetection::parseExceptions(text), expected) << text.toStdString();
}

// One classification gives what each step asked of the text before: the trimmed text, what a rule stores,
// its type, its ASCII form and whether a rule can hold it.
TEST(RuleDetection, AClassifiedPatternHoldsEveryAnswer)
{
    struct Case {
        QString typed;
        QString stored;
        RuleType type;
        std::optional<QString> ascii;
        bool usable;
    };
    // The stored text keeps the typed case, "Müller.at", while its ASCII form is lower case. A
    // keyword is not encoded, so "短视频" is its own ASCII form. The two double-dot rows differ:
    // "müller..at" has no ASCII form, "a..b" has one and is unusable all the same.
    const Case cases[] = {
        {QStringLiteral(" https://Müller.at/x \n"), QStringLiteral("Müller.at"), RuleType::Domain,
         QStringLiteral("xn--mller-kva.at"), true},
        {QStringLiteral("*/watch?v=*"), QStringLiteral("*/watch?v=*"), RuleType::Wildcard,
         QStringLiteral("*/watch?v=*"), true},
        {QStringLiteral("短视频"), QStringLiteral("短视频"), RuleType::Keyword, QStringLiteral("短视频"), true},
        {QStringLiteral("müller..at"), QStringLiteral("müller..at"), RuleType::Domain, std::nullopt, false},
        {QStringLiteral("a..b"), QStringLiteral("a..b"), RuleType::Domain, QStringLiteral("a..b"), false},
        {QStringLiteral("https://"), QString(), RuleType::Domain, QString(), false},
    };
    for (const Case& c : cases) {
        // Names the typed text in every failure of this pass, so the checks below need no message
        // of their own.
        SCOPED_TRACE(c.typed.toStdString());
        const ClassifiedPattern pattern = RuleDetection::classify(c.typed);
        // The trimmed text still has its scheme and path; only the stored text is reduced to the
        // host.
        EXPECT_EQ(pattern.trimmed, c.typed.trimmed());
        EXPECT_EQ(pattern.stored, c.stored);
        EXPECT_EQ(pattern.type, c.type);
        EXPECT_EQ(pattern.ascii, c.ascii);
        EXPECT_EQ(pattern.usable, c.usable);
        // Only reduceToHost is given the typed text. The other functions are asked about the
        // stored text, as they would be for a rule already saved, and must not contradict the
        // classification made when it was typed.
        EXPECT_EQ(pattern.stored, RuleDetection::reduceToHost(c.typed));
        EXPECT_EQ(pattern.type, RuleDetection::detect(pattern.stored));
        EXPECT_EQ(pattern.ascii.has_value(), RuleDetection::hasAsciiForm(pattern.stored));
        EXPECT_EQ(pattern.usable, RuleDetection::isUsablePattern(pattern.stored));
        // The two overloads have to agree, whether the caller holds a classification or only the
        // text.
        EXPECT_EQ(RuleDetection::preview(pattern), RuleDetection::preview(pattern.stored));
    }
}

// What would match no page is no rule, and the classification says why; the add drawer and the import both
// read it.
TEST(RuleDetection, ATextThatMatchesNothingHasAFault)
{
    struct Case {
        QString typed;
        // One fault is reported even where several would fit, so the order of the checks is part
        // of the result: "müller..at" is NoAsciiForm rather than EmptyLabel, and a line break
        // inside the text is ControlCharacter rather than Whitespace.
        PatternFault fault;
        QString stored;
        RuleType type;
    };
    const Case cases[] = {
        {"a..b.com", PatternFault::EmptyLabel, "a..b.com", RuleType::Domain},
        {"trail2.example.org..", PatternFault::EmptyLabel, "trail2.example.org..", RuleType::Domain},
        {".example.com", PatternFault::EmptyLabel, ".example.com", RuleType::Domain},
        {"exa mple.com", PatternFault::Whitespace, "exa mple.com", RuleType::Domain},
        {"ex%61mple.com", PatternFault::Escape, "ex%61mple.com", RuleType::Domain},
        {"site%2Eone.com", PatternFault::Escape, "site%2Eone.com", RuleType::Domain},
        {"foo-one.com\r\nfoo-two.com", PatternFault::ControlCharacter, "foo-one.com\r\nfoo-two.com", RuleType::Domain},
        {"foo-one.com\nfoo-two.com\n", PatternFault::ControlCharacter, "foo-one.com\nfoo-two.com", RuleType::Domain},
        {"a\x01"
         "b.com",
         PatternFault::ControlCharacter,
         "a\x01"
         "b.com",
         RuleType::Domain},
        {"短\n视频", PatternFault::ControlCharacter, "短\n视频", RuleType::Keyword},
        {"müller..at", PatternFault::NoAsciiForm, "müller..at", RuleType::Domain},
        {"*.", PatternFault::MatchesNothing, "*.", RuleType::Wildcard},
        {"x*.", PatternFault::MatchesNothing, "x*.", RuleType::Wildcard},
        {"https://*./x*", PatternFault::MatchesNothing, "https://*./x*", RuleType::Wildcard},
        {"/shorts/*", PatternFault::MatchesNothing, "/shorts/*", RuleType::Wildcard},
        // "www." and stars: a host loses its "www." as the bridge compares it, leaving "*", every host.
        {"www.*", PatternFault::MatchesNothing, "www.*", RuleType::Wildcard},
        {"WWW.**", PatternFault::MatchesNothing, "WWW.**", RuleType::Wildcard},
        {"https://www.*:8080/", PatternFault::MatchesNothing, "www.*", RuleType::Wildcard},
        {"ｗｗｗ.*", PatternFault::MatchesNothing, "ｗｗｗ.*", RuleType::Wildcard},
        {"www.*/watch?v=*", PatternFault::MatchesNothing, "www.*/watch?v=*", RuleType::Wildcard},
        {"www.www.*", PatternFault::None, "www.www.*", RuleType::Wildcard},
        {"www.*.com", PatternFault::None, "www.*.com", RuleType::Wildcard},
        // A base that still holds a "*" after the leading "*." is no host's, and no hosts line's either.
        {"*.*", PatternFault::MatchesNothing, "*.*", RuleType::Wildcard},
        {"*.*.*", PatternFault::MatchesNothing, "*.*.*", RuleType::Wildcard},
        {"*.a*.io", PatternFault::MatchesNothing, "*.a*.io", RuleType::Wildcard},
        {"https://*.a*.io:8443/x", PatternFault::MatchesNothing, "*.a*.io", RuleType::Wildcard},
        {"*.*/watch?v=*", PatternFault::MatchesNothing, "*.*/watch?v=*", RuleType::Wildcard},
        {"www.*.*", PatternFault::MatchesNothing, "www.*.*", RuleType::Wildcard},
        {"*.a.*.io", PatternFault::None, "*.a.*.io", RuleType::Wildcard},
        {"a*.io", PatternFault::None, "a*.io", RuleType::Wildcard},
        // A word with a dot is read as a host: "www." and dots name none.
        {"www.", PatternFault::MatchesNothing, "www.", RuleType::Keyword},
        {"WWW.", PatternFault::MatchesNothing, "WWW.", RuleType::Keyword},
        {"https://www./", PatternFault::MatchesNothing, "www.", RuleType::Keyword},
        {"www.:80", PatternFault::MatchesNothing, "www.:80", RuleType::Keyword},
        {"ｗｗｗ。", PatternFault::MatchesNothing, "ｗｗｗ。", RuleType::Keyword},
        {"...", PatternFault::MatchesNothing, "...", RuleType::Keyword},
        {"中文网..com", PatternFault::MatchesNothing, "中文网..com", RuleType::Keyword},
        {"..cn", PatternFault::MatchesNothing, "..cn", RuleType::Keyword},
        // One that begins with a dot is found inside hosts.
        {".cn", PatternFault::None, ".cn", RuleType::Keyword},
        {".cn.", PatternFault::None, ".cn.", RuleType::Keyword},
        {"www", PatternFault::None, "www", RuleType::Keyword},
        {"a.", PatternFault::None, "a.", RuleType::Keyword},
        // Nothing before the "/" or ":" where the bridge ends a host.
        {"/a.b.com", PatternFault::MatchesNothing, "/a.b.com", RuleType::Domain},
        {":a.b.com", PatternFault::MatchesNothing, ":a.b.com", RuleType::Domain},
        {"www./a.b.com", PatternFault::MatchesNothing, "www./a.b.com", RuleType::Domain},
        {":a*.com", PatternFault::MatchesNothing, ":a*.com", RuleType::Wildcard},
        {"*..com", PatternFault::EmptyLabel, "*..com", RuleType::Wildcard},
        {"*.ex%61mple.com", PatternFault::Escape, "*.ex%61mple.com", RuleType::Wildcard},
        // Usable: a path may hold escapes and dots of its own, a final dot after a name is that name.
        {"*/search?q=%E4%B8%AD*", PatternFault::None, "*/search?q=%E4%B8%AD*", RuleType::Wildcard},
        {"*.video.com/a..b/*", PatternFault::None, "*.video.com/a..b/*", RuleType::Wildcard},
        {"*.a.io.", PatternFault::None, "*.a.io.", RuleType::Wildcard},
        {"weibo.com.", PatternFault::None, "weibo.com.", RuleType::Domain},
        {"*", PatternFault::None, "*", RuleType::Wildcard},
        {"100%", PatternFault::None, "100%", RuleType::Keyword},
        {"https:// a.com/x", PatternFault::None, "a.com", RuleType::Domain},
        // An address is the host it names; an IPv6 one in the form browsers report it.
        {"10.0.0.1", PatternFault::None, "10.0.0.1", RuleType::Domain},
        {"http://192.168.1.20:8080/x", PatternFault::None, "192.168.1.20", RuleType::Domain},
        {"2001:db8::1", PatternFault::None, "[2001:db8::1]", RuleType::Domain},
        {"[2001:DB8:0:0::1]", PatternFault::None, "[2001:db8::1]", RuleType::Domain},
        {"https://[2001:db8::1]:8443/x", PatternFault::None, "[2001:db8::1]", RuleType::Domain},
        {"[2001:db8::1]/*", PatternFault::None, "[2001:db8::1]/*", RuleType::Wildcard},
        {"", PatternFault::Empty, "", RuleType::Domain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const ClassifiedPattern pattern = RuleDetection::classify(c.typed);
        EXPECT_EQ(pattern.fault, c.fault);
        // The flag and the fault must never disagree: usable is true exactly when there is no
        // fault.
        EXPECT_EQ(pattern.usable, c.fault == PatternFault::None);
        EXPECT_EQ(pattern.stored, c.stored);
        EXPECT_EQ(pattern.type, c.type);
        // Judging the stored text again gives the same verdict, so a rule accepted once is not
        // refused when it is checked later.
        EXPECT_EQ(pattern.usable, RuleDetection::isUsablePattern(pattern.stored));
    }
}

// What the hosts file does for a usable pattern, which the add drawer's preview says.
TEST(RuleDetection, HostsLinesOfAPattern)
{
    // A hosts file maps names to addresses, so an address cannot stand in it as a name, and an
    // underscore is not allowed in a host name. In "*.com" and "*.*.org" a single label is all
    // that follows the leading "*." parts, which makes them TopLevel. Patterns with a path, a star
    // inside a label, or no host at all get no lines.
    const std::pair<QString, HostsLines> cases[] = {
        {"weibo.com", HostsLines::Written},      {"*.a.io", HostsLines::Written},
        {"a_b.under.com", HostsLines::NotAName}, {"10.0.0.1", HostsLines::Address},
        {"[2001:db8::1]", HostsLines::Address},  {"*.com", HostsLines::TopLevel},
        {"*.*.org", HostsLines::TopLevel},       {"*/watch?v=*", HostsLines::None},
        {"al*.beta", HostsLines::None},          {"短视频", HostsLines::None},
    };
    // hostsLines takes the classification rather than the text, so each row goes through
    // classify() first.
    for (const auto& [typed, lines] : cases)
        EXPECT_EQ(RuleDetection::hostsLines(RuleDetection::classify(typed)), lines) << typed.toStdString();
}

// Every accepted address comes out in brackets, lower case, without leading zeros or port, so
// equal addresses compare equal as strings.
TEST(DomainName, Ipv6Literal)
{
    const std::pair<QString, std::optional<QString>> cases[] = {
        {"2001:db8::1", "[2001:db8::1]"},
        {"[2001:DB8::0001]", "[2001:db8::1]"},
        {"[2001:db8::1]:443", "[2001:db8::1]"},
        {"2001:db8:0:0:1:0:0:1", "[2001:db8::1:0:0:1]"},
        {"2001:0:0:1:0:0:0:1", "[2001:0:0:1::1]"},
        {"::", "[::]"},
        {"::1", "[::1]"},
        {"1::", "[1::]"},
        {"1:2:3:4:5:6:7:8", "[1:2:3:4:5:6:7:8]"},
        {"1:0:3:4:5:6:7:8", "[1:0:3:4:5:6:7:8]"},
        {"::ffff:192.0.2.1", "[::ffff:c000:201]"},
        {"1:2:3:4:5:6:7", std::nullopt},
        {"1:2:3:4:5:6:7:8:9", std::nullopt},
        {"1::2::3", std::nullopt},
        {"12345::1", std::nullopt},
        {"g::1", std::nullopt},
        {"1.2.3.4::", std::nullopt},
        {"[2001:db8::1]x", std::nullopt},
        {"[2001:db8::1", std::nullopt},
        {"a.com:80", std::nullopt},
        {"", std::nullopt},
    };
    // Comparing optionals keeps "no address" apart from any text, and empty input belongs to the
    // first.
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(DomainName::ipv6Literal(text), expected) << text.toStdString();
}
