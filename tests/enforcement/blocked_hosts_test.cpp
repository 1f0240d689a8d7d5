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
        {"a star left inside gives nothing",
         {QStringLiteral("ab*.cd.com"), QStringLiteral("a.*.b.com"), QStringLiteral("*example.com"),
          QStringLiteral("a.com*"), QStringLiteral("*.")},
         {}},
        {"names the hosts file cannot hold",
         {QStringLiteral("a.com/path"), QStringLiteral("a b.com"), QStringLiteral("münchen.de"),
          longLabel + QStringLiteral(".com"), QStringLiteral("a.com\n127.0.0.1 evil.com"), QStringLiteral("a_b.com"),
          QStringLiteral("-a.com"), QStringLiteral("a.com #x")},
         {}},
        {"sorted by plain text",
         {QStringLiteral("b.org"), QStringLiteral("a.org")},
         {QStringLiteral("a.org"), QStringLiteral("b.org"), QStringLiteral("www.a.org"), QStringLiteral("www.b.org")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BlockedHosts::forPatterns(c.patterns), c.hosts) << c.what;
}
