/*
 * Checks which host names BlockedHosts::forPatterns makes of a list of blocking patterns. Each
 * case holds the whole list expected, so the order, the removal of repeats and the dropped
 * patterns are compared at once.
 */
#include "enforcement/blocked_hosts.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace tolvane;

TEST(BlockedHosts, PatternsBecomeSortedUniqueValidNames)
{
    struct Case {
        const char* what;
        QStringList patterns;
        QStringList hosts;
    };
    // Far over the 63 characters that DNS allows in one label, so a name with it must be dropped.
    const QString longLabel(300, u'a');
    const Case cases[] = {
        {"wildcard and domain of the same site",
         {QStringLiteral("*.example.com"), QStringLiteral("example.com")},
         {QStringLiteral("example.com"), QStringLiteral("www.example.com")}},
        {"www name yields itself", {QStringLiteral("www.news.org")}, {QStringLiteral("www.news.org")}},
        {"keywords give nothing", {QStringLiteral("youtube"), QStringLiteral("短视频")}, {}},
        {"case and surrounding blanks",
         {QStringLiteral("  Example.COM\t"), QStringLiteral("example.com")},
         {QStringLiteral("example.com"), QStringLiteral("www.example.com")}},
        {"repeated leading wildcards",
         {QStringLiteral("*.*.a.io")},
         {QStringLiteral("a.io"), QStringLiteral("www.a.io")}},
        {"every *. removed, inside the pattern too",
         {QStringLiteral("a.*.mid.com"), QStringLiteral("ab*.x.com")},
         {QStringLiteral("a.mid.com"), QStringLiteral("abx.com"), QStringLiteral("www.a.mid.com"),
          QStringLiteral("www.abx.com")}},
        {"a star left gives nothing",
         {QStringLiteral("*example.com"), QStringLiteral("a.com*"), QStringLiteral("a*b.com"), QStringLiteral("*."),
          QStringLiteral("**.a.com")},
         {}},
        {"names the hosts file cannot hold",
         {QStringLiteral("a.com/path"), QStringLiteral("a b.com"), longLabel + QStringLiteral(".com"),
          QStringLiteral("a.com\n127.0.0.1 evil.com"), QStringLiteral("a_b.com"), QStringLiteral("-a.com"),
          QStringLiteral("a.com #x")},
         {}},
        {"names in another script in their ASCII form",
         {QStringLiteral("müller.at"), QStringLiteral("MÜNCHEN.de"), QStringLiteral("*.bücher.de"),
          QStringLiteral("中文网.com"), QStringLiteral("www.straße.de")},
         {QStringLiteral("www.xn--bcher-kva.de"), QStringLiteral("www.xn--fiq228c5hs.com"),
          QStringLiteral("www.xn--mller-kva.at"), QStringLiteral("www.xn--mnchen-3ya.de"),
          QStringLiteral("www.xn--strae-oqa.de"), QStringLiteral("xn--bcher-kva.de"),
          QStringLiteral("xn--fiq228c5hs.com"), QStringLiteral("xn--mller-kva.at"),
          QStringLiteral("xn--mnchen-3ya.de")}},
        {"a name in another script without an ASCII form",
         {QStringLiteral("mü ller.at"), QStringLiteral("müller..at"), QString(70, u'ü') + QStringLiteral(".at")},
         {}},
        {"one final dot names the same host",
         {QStringLiteral("weibo.com."), QStringLiteral("*.a.io.")},
         {QStringLiteral("a.io"), QStringLiteral("weibo.com"), QStringLiteral("www.a.io"),
          QStringLiteral("www.weibo.com")}},
        {"two final dots are no host", {QStringLiteral("weibo.com..")}, {}},
        // The hosts file maps names: an address, or a top-level label, has no "www." name of its own.
        {"addresses and top-level labels write no www. line",
         {QStringLiteral("10.0.0.1"), QStringLiteral("192.168.1.20"), QStringLiteral("*.com"), QStringLiteral("x*."),
          QStringLiteral("*."), QStringLiteral("2001:db8::1"), QStringLiteral("[2001:db8::1]")},
         {}},
        {"a name of digits with a label of letters keeps its www. line",
         {QStringLiteral("10.0.0.1.example")},
         {QStringLiteral("10.0.0.1.example"), QStringLiteral("www.10.0.0.1.example")}},
        {"sorted by plain text",
         {QStringLiteral("b.org"), QStringLiteral("a.org")},
         {QStringLiteral("a.org"), QStringLiteral("b.org"), QStringLiteral("www.a.org"), QStringLiteral("www.b.org")}},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so the text of the case is added to tell the
    // failures apart.
    for (const Case& c : cases)
        EXPECT_EQ(BlockedHosts::forPatterns(c.patterns), c.hosts) << c.what;
}
