#include "extension/host_matcher.h"

#include <gtest/gtest.h>

#include <random>

using namespace tolvane;

namespace {

struct HostnameCase {
    QString raw;
    QString expected;
};

struct MatchCase {
    QString host;
    QString pattern;
    QStringList exceptions;
    bool expected;
    // The reported page's address, which only a glob over addresses reads.
    QString url = QString();
};

const std::vector<MatchCase>& matchCases()
{
    static const std::vector<MatchCase> cases = {
        {"alpha.beta", "*.alpha.beta", {}, true},
        {"www.alpha.beta", "*.alpha.beta", {}, true},
        {"a.b.alpha.beta", "*.alpha.beta", {}, true},
        {"xalpha.beta", "*.alpha.beta", {}, false},
        {"m.alpha.beta", "alpha.beta", {}, true},
        {"xalpha.beta", "alpha.beta", {}, false},
        {"alpha.beta.gamma", "alpha.beta", {}, false},
        {"m.alpha.beta", "WWW.Alpha.beta/news", {}, true},
        {"alpha.beta", "WWW.Alpha.beta/news", {}, true},
        {"xalpha.beta", "WWW.Alpha.beta/news", {}, false},
        {"myvideo.alpha.beta", "video", {}, true},
        {"https://alpha.beta/video", "video", {}, false},
        {"anything.example", "*", {}, true},
        {"alpha.beta", "al*.beta", {}, true},
        {"alpha.gamma", "al*.beta", {}, false},
        {"axbyc", "a*b*c", {}, true},
        {"abc", "a*b*c", {}, true},
        {"acb", "a*b*c", {}, false},
        {"mail.alpha.beta", "alpha.beta", {"Mail.Alpha.beta"}, false},
        {"x.mail.alpha.beta", "alpha.beta", {"Mail.Alpha.beta"}, false},
        {"alpha.beta", "alpha.beta", {"Mail.Alpha.beta"}, true},
        {"www.alpha.beta", "alpha.beta", {"Mail.Alpha.beta"}, true},
        {"alpha.beta", "alpha.beta", {"   ", "www."}, true},
        {"x.alpha.beta", "alpha.beta", {"*.alpha.beta"}, true},
        {"", "alpha.beta", {}, false},
        {"alpha.beta", "   ", {}, false},
        {"   ", "*", {"alpha.beta"}, false},
        {"HTTPS://WWW.Alpha.Beta:8443/x", "alpha.beta", {}, true},
        // A final dot is never taken off a glob it would widen: "*." is not "*", nor "x*." "x*".
        {"alpha.beta.", "*.", {}, false},
        {"unrelated.net", "*.", {}, false},
        {"xanadu.net", "x*.", {}, false},
        {"xanadu.net.", "x*.", {}, false},
        {"xanadu.net", "https://x*./", {}, false},
        // Nor "www." off a host of stars, which would leave "*".
        {"unrelated.net", "www.*", {}, false},
        {"www.unrelated.net", "WWW.**", {}, false},
        {"unrelated.net", "https://www.*:8080/", {}, false},
        {"unrelated.net", "ｗｗｗ.*", {}, false},
        {"www.youtube.com", "www.*/watch?v=*", {}, false, "https://www.youtube.com/watch?v=abc"},
        {"www.x.com", "www.www.*", {}, false},
        {"www.www.x.com", "www.www.*", {}, true},
        // Repeated leading "*." are one; a "*." inside also matches the name the hosts file blocks without it.
        {"a.io", "*.*.a.io", {}, true},
        {"www.a.io", "*.*.a.io", {}, true},
        {"x.y.a.io", "*.*.a.io", {}, true},
        {"xa.io", "*.*.a.io", {}, false},
        {"m.a.io", "*.*.a.io", {"m.a.io"}, false},
        {"xn--bcher-kva.de", "*.*.bücher.de", {}, true},
        {"a.mid.com", "a.*.mid.com", {}, true},
        {"www.a.mid.com", "a.*.mid.com", {}, true},
        {"a.x.mid.com", "a.*.mid.com", {}, true},
        {"b.a.mid.com", "a.*.mid.com", {}, false},
        {"HTTPS://WWW.A.MID.COM.:443/x", "a.*.mid.com", {}, true},
        {"a.bücher.de", "a.*.bücher.de", {}, true},
        {"A.IO.", "*.*.a.io", {}, true},
        {"a.mid.com", "a.*.mid.com", {"a.mid.com"}, false},
        {"a.b.io", "*.a.*.b.io", {}, true},
        {"x.a.b.io", "*.a.*.b.io", {}, false},
        {"abx.com", "ab*.x.com", {}, true},
        {"aby.x.com", "ab*.x.com", {}, true},
        {"abx.com", "ab*.x.com/p/*", {}, false, "https://abx.com/q"},
        {"abx.com", "ab*.x.com/p/*", {}, true, "https://abx.com/p/1"},
        {"a.com", "*.*", {}, false},
        // A base that still holds a "*" names no host, and no hosts line either.
        {"a.b.com", "*.*", {}, false},
        {"ab.io", "*.a*.io", {}, false},
        {"x.ab.io", "*.a*.io", {}, false},
        {"a.com", "www.*.*", {}, false},
        {"www.youtube.com", "*.*/watch?v=*", {}, false, "https://www.youtube.com/watch?v=abc"},
        // A word with a dot is a host: "www." is none once its "www." is taken off.
        {"www.a.com", "www.", {}, false},
        {"www.com", "www.", {}, false},
        {"www.a.com", "https://www./", {}, false},
        {"www.a.com", "ｗｗｗ。", {}, false},
        {"xn--fiq228c5hs.com", "中文网..com", {}, false},
        // One that begins with a dot is a word all the same, its final dot taken off as a name's.
        {"example.cn", ".cn", {}, true},
        {"www.a.cn.example", ".CN", {}, true},
        {"cn.example", ".cn", {}, false},
        {"example.cn", ".cn.", {}, true},
        {"example.cn", "https://.cn/", {}, true},
        {"example.cn", "..cn", {}, false},
        {"example.cn.", ".cn..", {}, false},
        {"example.xn--fiqs8s", ".中国", {}, true},
        // A domain is no word: one that begins with a dot, or has nothing before its "/" or ":", names no host.
        {"x.a.b.com", ".a.b.com", {}, false},
        {"a.b.com", "/a.b.com", {}, false},
        {"a.b.com", ":a.b.com", {}, false},
        // A glob over addresses: its host part as a rule of that host, then the path and query, whole.
        {"www.youtube.com", "*/watch?v=*", {}, true, "https://www.youtube.com/watch?v=abc"},
        {"www.youtube.com", "*/watch?v=*", {}, false, "https://www.youtube.com/"},
        {"www.youtube.com", "*/watch?v=*", {}, false, "https://www.youtube.com/feed?x=/watch?v=1"},
        {"www.youtube.com", "*/watch?v=*", {}, true, "HTTPS://WWW.YOUTUBE.COM/WATCH?V=ABC#t=1"},
        {"www.youtube.com", "*/watch?v=*", {}, false, ""},
        {"www.youtube.com", "*/watch?v=*", {"youtube.com"}, false, "https://www.youtube.com/watch?v=abc"},
        {"www.video.com", "*.video.com/shorts/*", {}, false, "https://www.video.com/home"},
        {"m.video.com", "*.video.com/shorts/*", {}, true, "https://m.video.com/shorts/xyz"},
        {"video.com", "*.video.com/shorts/*", {}, true, "https://video.com/shorts/"},
        {"notvideo.com", "*.video.com/shorts/*", {}, false, "https://notvideo.com/shorts/xyz"},
        {"video.com", "video.com/watch?v=*", {}, false, "https://video.com/home"},
        {"www.video.com", "video.com/watch?v=*", {}, true, "https://www.video.com/watch?v=9"},
        {"example.com", "example.com/*", {}, true, "https://example.com"},
        {"example.com", "example.com/*", {}, true, "https://example.com/any/thing"},
        {"example.org", "example.com/*", {}, false, "https://example.org/any/thing"},
        {"example.com", "https://example.com/a/*", {}, true, "http://example.com/a/b"},
        {"example.com", "example.com?q=*", {}, true, "https://example.com/?q=1"},
        {"example.com", "example.com/*/x", {}, true, "https://example.com/redirect?to=https://a.b/x"},
        {"example.com", "example.com/中文*", {}, true, "https://example.com/%E4%B8%AD%E6%96%87/p"},
        {"example.com", "/shorts/*", {}, false, "https://example.com/shorts/1"},
        {"example.com", "*./shorts/*", {}, false, "https://example.com/shorts/1"},
        {"a.com", "*", {}, true, "https://a.com/x"},
        // An IPv6 address is one host, however it is written.
        {"[2001:db8::1]", "[2001:db8::1]", {}, true},
        {"2001:DB8:0::1", "2001:db8::1", {}, true},
        {"https://[2001:db8::1]:8443/x", "[2001:db8::1]", {}, true},
        {"[2001:db8::2]", "[2001:db8::1]", {}, false},
        {"2001.example", "2001:db8::1", {}, false},
        {"[2001:db8::1]", "[2001:db8::1]/*", {}, true, "http://[2001:db8::1]/x"},
        {"video.alpha.beta", "vid*o", {}, false},
        {"video", "vid*o", {}, true},
        {"shop.alpha.beta", "*shop", {}, false},
        {"myshop", "*shop", {}, true},
        {"视频.中国", "视频.中国", {}, true},
        {"a.视频.中国", "*.视频.中国", {}, true},
        // One final dot is the same host; two, or an empty label, is no host.
        {"weibo.com.", "weibo.com", {}, true},
        {"www.weibo.com.", "weibo.com", {}, true},
        {"https://m.weibo.com.:443/x", "weibo.com", {}, true},
        {"m.weibo.com.", "*.weibo.com", {}, true},
        {"weibo.com.", "wei*.com", {}, true},
        {"weibo.com.", "weibo", {}, true},
        {"weibo.com", "weibo.com.", {}, true},
        {"notweibo.com.", "weibo.com", {}, false},
        {"weibo.com..", "weibo.com", {}, false},
        {"weibo.com..", "weibo", {}, false},
        {"a..weibo.com", "weibo.com", {}, false},
        {".weibo.com", "weibo.com", {}, false},
        {".", "*", {}, false},
        {"mail.weibo.com.", "weibo.com", {"mail.weibo.com"}, false},
        {"mail.weibo.com", "weibo.com", {"mail.weibo.com."}, false},
        // A name in another script is one host with its ASCII form, for patterns and exceptions alike.
        {"xn--mller-kva.at", "müller.at", {}, true},
        {"www.xn--mller-kva.at", "müller.at", {}, true},
        {"shop.xn--mller-kva.at.", "MÜLLER.AT", {}, true},
        {"müller.at", "xn--mller-kva.at", {}, true},
        {"xn--mller-kva.at", "*.müller.at", {}, true},
        {"a.xn--mller-kva.at", "*.müller.at", {}, true},
        {"xn--mller-kva.at", "mü*.at", {}, true},
        {"a.xn--mller-kva.at", "a*.xn--mller-kva.at", {}, true},
        {"xn--mller-kva.at", "müller", {}, true},
        {"xn--mller-kva.at", "ü", {}, true},
        {"xn--mller-kva.at", "xn--mller", {}, true},
        {"xn--fiq228c5hs.com", "中文网.com", {}, true},
        {"xn--fiq228c.xn--ur0aw82c", "中文。网页", {}, true},
        {"xn--strae-oqa.de", "straße.de", {}, true},
        {"strasse.de", "straße.de", {}, false},
        {"mueller.at", "müller.at", {}, false},
        {"muller.at", "müller.at", {}, false},
        {"xn--mller-kva.at.evil.com", "müller.at", {}, false},
        {"mail.xn--mller-kva.at", "müller.at", {"mail.müller.at"}, false},
        {"mail.müller.at", "müller.at", {"mail.xn--mller-kva.at"}, false},
        {"müller.at", "müller.at", {"mail.xn--mller-kva.at"}, true},
        // Characters, not code units: a letter with a combining accent is one character (Cyrillic а with an
        // acute has no precomposed form), in the Unicode form of a host and in a text with no ASCII form alike;
        // a precomposed letter is the same character as its decomposed spelling.
        {"ба\u0301нк.рф", "а", {}, false},
        {"xn--80a.xn--p1ai", "а", {}, true},
        {"ба\u0301нк.рф", "а\u0301", {}, true},
        {"ба\u0301нк.рф", "ба*", {}, false},
        {"ба\u0301нк.рф", "б*а*к.рф", {}, false},
        {"ба\u0301нк.рф", "б*а\u0301*к.рф", {}, true},
        {"ба\u0301нк.рф", "б*нк.рф", {}, true},
        {"ax\u0301 b.com", "x", {}, false},
        {"ax\u0301 b.com", "a*x*", {}, false},
        {"ax\u0301 b.com", "ax\u0301", {}, true},
        {"b .\u0301a c.com", "\u0301a c.com", {}, false},
        {"b .a c.com", "a c.com", {}, true},
        {"xe\u0301y.com", "e", {}, false},
        {"xe\u0301y.com", "\u00e9", {}, true},
        {"x\u00e9y.com", "e\u0301", {}, true},
        {"e\u0301.com", "\u00e9.com", {}, true},
    };
    return cases;
}

} // namespace

TEST(HostMatcher, Hostname)
{
    const HostnameCase cases[] = {
        {"  HTTPS://www.Alpha.Beta:8080/path/page?q=1  ", "alpha.beta"},
        {"www.www.alpha.beta", "www.alpha.beta"},
        {"alpha.beta?q=1", "alpha.beta?q=1"},
        {"alpha.beta:443?x", "alpha.beta"},
        {" \t ", ""},
        {"www.", ""},
        {"ftp://a://b/c", "a"},
        {"[2001:DB8::1]:443", "[2001:db8::1]"},
        {"https://[::1]/x", "[::1]"},
        {"2001:db8::1", "[2001:db8::1]"},
        {"Alpha.BETA", "alpha.beta"},
        {"\nalpha.beta", "\nalpha.beta"},
        {"weibo.com.", "weibo.com"},
        {"WWW.Weibo.COM.", "weibo.com"},
        {"weibo.com.:443", "weibo.com"},
        {"weibo.com..", ""},
        {"a..b", ""},
        {".a.b", ""},
        {".", ""},
        {"www..a.b", ""},
        {"müller.at", "xn--mller-kva.at"},
        {"https://www.MÜLLER.at./x", "xn--mller-kva.at"},
        {"中文。网页", "xn--fiq228c.xn--ur0aw82c"},
        {"*.müller.at", "*.xn--mller-kva.at"},
        {"mü ller.at", "mü ller.at"},
        // A text far longer than any name is not converted.
        {QString("Ü.").repeated(100) + "at", QString("xn--tda.").repeated(100) + "at"},
        {QString("Ü.").repeated(507) + "at", QString("ü.").repeated(507) + "at"},
    };
    for (const HostnameCase& item : cases)
        EXPECT_EQ(HostMatcher::hostname(item.raw), item.expected) << item.raw.toStdString();
}

TEST(HostMatcher, Matches)
{
    for (const MatchCase& item : matchCases()) {
        EXPECT_EQ(HostMatcher::matches(item.host, item.pattern, item.exceptions, item.url), item.expected)
            << item.host.toStdString() << " / " << item.pattern.toStdString();
    }
}

TEST(HostMatcher, Wildcard)
{
    EXPECT_TRUE(HostMatcher::wildcardMatch("abc", "*"));
    EXPECT_TRUE(HostMatcher::wildcardMatch("abc", "**"));
    EXPECT_TRUE(HostMatcher::wildcardMatch("abc", "a*"));
    EXPECT_FALSE(HostMatcher::wildcardMatch("abc", "b*"));
    EXPECT_TRUE(HostMatcher::wildcardMatch("abc", "*c"));
    EXPECT_FALSE(HostMatcher::wildcardMatch("abcd", "*c"));
    // The last piece is looked for after the cursor only: "aba" with "ab*ba" leaves "a" for "ba".
    EXPECT_FALSE(HostMatcher::wildcardMatch("aba", "ab*ba"));
    EXPECT_TRUE(HostMatcher::wildcardMatch("ababa", "ab*ba"));
}

TEST(HostPatternSet, AgreesWithMatchesCaseByCase)
{
    for (const MatchCase& item : matchCases()) {
        QMap<QString, QStringList> exceptions;
        if (!item.exceptions.isEmpty())
            exceptions.insert(item.pattern, item.exceptions);
        const HostPatternSet set({item.pattern}, exceptions);
        EXPECT_EQ(set.matchesAny(item.host, item.url), item.expected)
            << item.host.toStdString() << " / " << item.pattern.toStdString();
    }
}

// Exceptions belong to their pattern: another pattern that covers the host still blocks it.
TEST(HostPatternSet, ExceptionsStayWithTheirPattern)
{
    const HostPatternSet set({"alpha.beta", "mail"}, {{"alpha.beta", {"mail.alpha.beta"}}});
    EXPECT_TRUE(set.matchesAny("mail.alpha.beta"));
    const HostPatternSet onlyDomain({"alpha.beta"}, {{"alpha.beta", {"mail.alpha.beta"}}});
    EXPECT_FALSE(onlyDomain.matchesAny("mail.alpha.beta"));
    EXPECT_FALSE(HostPatternSet().matchesAny("alpha.beta"));
}

namespace {

// Random patterns of every shape over these labels, each set asked about random hosts: the set answers as
// `matches` over its patterns does.
void expectSetsAgreeWithMatches(const QStringList& labels, const QStringList& hostEnds, unsigned seed)
{
    std::mt19937 random(seed);
    auto pick = [&](const QStringList& list) { return list[int(random() % list.size())]; };
    auto name = [&](int parts) {
        QStringList pieces;
        for (int i = 0; i < parts; ++i)
            pieces.push_back(pick(labels));
        return pieces.join(u'.');
    };
    for (int round = 0; round < 300; ++round) {
        QStringList patterns;
        QMap<QString, QStringList> exceptions;
        for (int i = 0; i < 6; ++i) {
            QString pattern;
            switch (random() % 5) {
            case 0:
                pattern = name(2);
                break;
            case 1:
                pattern = "*." + name(1 + int(random() % 2));
                break;
            case 2:
                pattern = pick(labels) + "*" + pick(labels);
                break;
            case 3:
                pattern = pick(labels);
                break;
            default:
                pattern = " WWW." + name(2).toUpper() + "/p";
                break;
            }
            patterns.push_back(pattern);
            if (random() % 3 == 0)
                exceptions.insert(pattern, {name(1 + int(random() % 3))});
        }
        const HostPatternSet set(patterns, exceptions);
        for (int q = 0; q < 20; ++q) {
            const QString host = name(1 + int(random() % 4)) + (hostEnds.isEmpty() ? QString() : pick(hostEnds));
            bool expected = false;
            for (const QString& pattern : patterns)
                expected = expected || HostMatcher::matches(host, pattern, exceptions.value(pattern));
            ASSERT_EQ(set.matchesAny(host), expected)
                << host.toStdString() << " in " << patterns.join(", ").toStdString();
        }
    }
}

} // namespace

TEST(HostPatternSet, AgreesWithMatchesOnGeneratedPatterns)
{
    expectSetsAgreeWithMatches({"a", "b", "ab", "www", "mail", "x"}, {}, 20261215);
}

// Labels in another script and their ASCII forms mixed, hosts with a final dot or two, and accents.
TEST(HostPatternSet, AgreesWithMatchesAcrossScriptsAndFinalDots)
{
    expectSetsAgreeWithMatches({"a", "ü", "xn--tda", "www", "mail", "e\u0301", "\u00e9", "中文"}, {"", ".", ".."},
                               20261218);
}

// The longest hosts a client may send get the same answers as short ones: a name after a great many labels,
// a text with no ASCII form, a run of accented letters.
TEST(HostPatternSet, AnswersOnTheLongestHosts)
{
    const qsizetype half = 256 * 1024;
    const QString labels = QString("a.").repeated(half);
    const MatchCase cases[] = {
        {labels + "weibo.com", "weibo.com", {}, true},
        {labels + "weibo.com.", "*.weibo.com", {}, true},
        {labels + "weibo.org", "weibo.com", {}, false},
        {labels + "xn--mller-kva.at", "müller.at", {}, true},
        {labels + "mail.weibo.com", "weibo.com", {"mail.weibo.com"}, false},
        {QString("ü ").repeated(half) + ".at", "ü", {}, true},
        {QString("ü ").repeated(half) + ".at", "x", {}, false},
        {QString("\u00e1").repeated(half) + ".com", "a\u0301", {}, true},
        {QString("a\u0301").repeated(half) + ".com", "a", {}, false},
    };
    for (const MatchCase& item : cases) {
        QMap<QString, QStringList> exceptions;
        if (!item.exceptions.isEmpty())
            exceptions.insert(item.pattern, item.exceptions);
        const HostPatternSet set({item.pattern, "other.example", "*.more.example"}, exceptions);
        EXPECT_EQ(set.matchesAny(item.host), item.expected) << item.pattern.toStdString();
        EXPECT_EQ(HostMatcher::matches(item.host, item.pattern, item.exceptions, item.url), item.expected)
            << item.pattern.toStdString();
    }
}
