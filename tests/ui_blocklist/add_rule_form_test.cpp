/*
 * Checks the form behind the drawer as a plain value, without a window: a test fills in its text
 * fields and reads back what the form derives from them. The tab decides which fields count, and
 * websites are the default. valid() tells whether there is enough to submit, refusal() gives the
 * reason why a submitted text is still turned down, and item() yields a rule only when neither
 * stands in the way. preview() and suggestions() follow the typed text before any submit.
 */
#include "support/qt_printers.h"
#include "ui/blocklist/add_rule_form.h"

#include <gtest/gtest.h>

using namespace tolvane;

TEST(AddRuleForm, WebsiteDetectionPreviewAndValidity)
{
    struct Case {
        QString typed;
        bool valid;
        QString preview;
        QString stored;
        RuleType type;
    };
    const Case cases[] = {
        {QString(), false, "输入后自动识别匹配方式", QString(), RuleType::Domain},
        {"   \t", false, "输入后自动识别匹配方式", QString(), RuleType::Domain},
        {"  weibo.com ", true, "匹配 weibo.com 及其子域名的所有页面", "weibo.com", RuleType::Domain},
        {"*.douyin.com", true, "匹配 *.douyin.com 对应的所有域名", "*.douyin.com", RuleType::Wildcard},
        {"短视频", true, "匹配标题 / 地址含「短视频」的页面", "短视频", RuleType::Keyword},
        {"https://a.example/x", true, "匹配 a.example 及其子域名的所有页面", "a.example", RuleType::Domain},
        {"a.example:8080", true, "匹配 a.example 及其子域名的所有页面", "a.example", RuleType::Domain},
        {"https://", false, "输入后自动识别匹配方式", QString(), RuleType::Domain},
        {"user:pw@at2.com", true, "匹配 at2.com 及其子域名的所有页面", "at2.com", RuleType::Domain},
        {"user@at.com/inbox", true, "匹配 at.com 及其子域名的所有页面", "at.com", RuleType::Domain},
        {"müller.at", true, "匹配 müller.at 及其子域名的所有页面", "müller.at", RuleType::Domain},
        {"中文网.com", true, "匹配 中文网.com 及其子域名的所有页面", "中文网.com", RuleType::Domain},
        {"https://bücher.de/x", true, "匹配 bücher.de 及其子域名的所有页面", "bücher.de", RuleType::Domain},
        {"*/watch?v=*", true, "匹配 */watch?v=* 对应的所有域名", "*/watch?v=*", RuleType::Wildcard},
        {"*/shorts/*", true, "匹配 */shorts/* 对应的所有域名", "*/shorts/*", RuleType::Wildcard},
        // The hosts file holds no "_", nor a label that begins with "-": the browser extension alone blocks these.
        {"a_b.under.com", true,
         "匹配 a_b.under.com 及其子域名的所有页面（hosts 文件无法写入该域名，仅由浏览器扩展拦截）", "a_b.under.com",
         RuleType::Domain},
        {"-a.under.com", true, "匹配 -a.under.com 及其子域名的所有页面（hosts 文件无法写入该域名，仅由浏览器扩展拦截）",
         "-a.under.com", RuleType::Domain},
    };
    for (const Case& c : cases) {
        AddRuleForm form;
        form.pattern = c.typed;
        // The application fields hold text in every row, so a website form that took notice of
        // them would show it in the preview or in valid().
        form.appName = QStringLiteral("ignored");
        form.processName = QStringLiteral("ignored");
        EXPECT_EQ(form.valid(), c.valid) << c.typed.toStdString();
        EXPECT_EQ(form.preview(), c.preview) << c.typed.toStdString();
        const std::optional<BlocklistItem> item = form.item();
        // A rule must exist exactly when the form is valid; none of these rows is one that
        // refusal() would turn down.
        ASSERT_EQ(item.has_value(), c.valid);
        if (!item)
            continue;
        const WebsiteRule& rule = std::get<WebsiteRule>(item->rule);
        EXPECT_EQ(rule.pattern, c.stored);
        EXPECT_EQ(rule.type, c.type);
        EXPECT_TRUE(rule.enabled);
        EXPECT_EQ(rule.hits, 0);
        EXPECT_FALSE(rule.group.has_value());
        // The first letter of the id tells the kind of rule: "w" for a website and, in a later
        // test, "a" for an application.
        EXPECT_TRUE(rule.id.startsWith(u'w'));
    }
}

// A name in another script that has no ASCII form would block nothing: the form may be submitted, and the add
// is refused with the reason; the preview says so beforehand.
TEST(AddRuleForm, ANameWithoutAnAsciiFormIsRefused)
{
    for (const char* typed : {"müller..at", "mü ller.at", "*.mü ller.at", "https://müller..at/"}) {
        AddRuleForm form;
        form.pattern = QString::fromUtf8(typed);
        // Valid and yet without an item: valid() only asks for enough text, so a caller has to
        // look at refusal() or item() before it adds anything.
        EXPECT_TRUE(form.valid()) << typed;
        EXPECT_EQ(form.refusal(),
                  std::optional<QString>(
                      "无法添加：该域名没有对应的 ASCII 形式，浏览器与 hosts 文件都无法拦截它，请检查拼写。"))
            << typed;
        EXPECT_EQ(form.preview(), QStringLiteral("无法转换为 ASCII 域名，不能拦截")) << typed;
        EXPECT_FALSE(form.item().has_value()) << typed;
    }
    for (const char* typed : {"müller.at", "短视频", "*.bücher.de"}) {
        AddRuleForm form;
        form.pattern = QString::fromUtf8(typed);
        EXPECT_EQ(form.refusal(), std::nullopt) << typed;
        EXPECT_TRUE(form.item().has_value()) << typed;
    }
    // Texts with no domain shape in either form are keywords, which need no ASCII form.
    for (const QString& typed :
         {QStringLiteral("中文 网.com"), QStringLiteral("müller .at"), QString(60, u'ü') + QStringLiteral(".com")}) {
        // Sixty "ü" cannot form a domain label: Punycode spends at least one character on each,
        // and with the "xn--" prefix that makes 64 or more, above the limit of 63. The long name
        // is therefore taken as a keyword, not refused as a domain.
        AddRuleForm form;
        form.pattern = typed;
        EXPECT_EQ(form.refusal(), std::nullopt) << typed.toStdString();
        EXPECT_EQ(form.preview(), QStringLiteral("匹配标题 / 地址含「") + typed + QStringLiteral("」的页面"));
        const std::optional<BlocklistItem> item = form.item();
        ASSERT_TRUE(item.has_value()) << typed.toStdString();
        EXPECT_EQ(std::get<WebsiteRule>(item->rule).type, RuleType::Keyword) << typed.toStdString();
    }
    AddRuleForm apps;
    apps.tab = BlocklistTab::Apps;
    apps.pattern = QStringLiteral("müller..at"); // the other tab's text plays no part
    apps.appName = QStringLiteral("微信");
    apps.processName = QStringLiteral("wechat");
    EXPECT_EQ(apps.refusal(), std::nullopt);
    // The pattern left in this form would be refused on the website tab, so an item here shows
    // that refusal() respects the tab too.
    EXPECT_TRUE(apps.item().has_value());
}

TEST(AddRuleForm, ExceptionsAreSplitAndLeftOutDuringASession)
{
    AddRuleForm form;
    form.pattern = QStringLiteral("a.example");
    // Commas of both widths, spaces, tabs and line breaks all separate, and a run such as ",，"
    // gives no empty entry. Repeats are kept, so "docs.a.example" is expected twice.
    form.exceptions = QStringLiteral("Docs.a.example,，mail.a.example \t\n docs.a.example  ,docs.a.example");
    const QStringList expected{QStringLiteral("Docs.a.example"), QStringLiteral("mail.a.example"),
                               QStringLiteral("docs.a.example"), QStringLiteral("docs.a.example")};
    EXPECT_EQ(std::get<WebsiteRule>(form.item()->rule).exceptions, expected);
    // Passing false leaves the exceptions out of the rule but not out of the form; the default
    // argument includes them.
    EXPECT_TRUE(std::get<WebsiteRule>(form.item(false)->rule).exceptions.isEmpty());
    form.exceptions.clear();
    EXPECT_TRUE(std::get<WebsiteRule>(form.item()->rule).exceptions.isEmpty());
}

TEST(AddRuleForm, ApplicationNeedsBothNames)
{
    struct Case {
        QString name;
        QString process;
        bool valid;
        QString preview;
    };
    // Preview and validity are judged apart. In the third row the process name alone is enough for
    // a preview, while the blank display name keeps the form invalid.
    const Case cases[] = {
        {QString(), QString(), false, "输入进程名后显示匹配预览"},
        {"微信", " \t", false, "输入进程名后显示匹配预览"},
        {"  ", "wechat", false, "进程名匹配：wechat"},
        {" 微信 ", "  wechat\t", true, "进程名匹配：wechat"},
    };
    for (const Case& c : cases) {
        AddRuleForm form;
        form.tab = BlocklistTab::Apps;
        form.pattern = QStringLiteral("weibo.com"); // the other tab's text plays no part
        form.appName = c.name;
        form.processName = c.process;
        EXPECT_EQ(form.valid(), c.valid) << c.name.toStdString();
        EXPECT_EQ(form.preview(), c.preview);
    }
    AddRuleForm form;
    form.tab = BlocklistTab::Apps;
    form.appName = QStringLiteral(" 微信 ");
    form.processName = QStringLiteral(" WeChat ");
    const AppRule rule = std::get<AppRule>(form.item()->rule);
    EXPECT_EQ(rule.name, QStringLiteral("微信"));
    EXPECT_EQ(rule.processName, QStringLiteral("WeChat")); // as typed, not lower-cased
    EXPECT_TRUE(rule.id.startsWith(u'a'));
    EXPECT_TRUE(rule.enabled);
}

TEST(AddRuleForm, ProcessSuggestions)
{
    // The text is trimmed and looked for anywhere in a name without regard to case, so "E" finds
    // "steam" as well as "wechat". An exact match is left out: " QQ " becomes "qq" and gives
    // nothing, while "q" still offers it. The results keep one fixed order that is not
    // alphabetical, with "wechat" ahead of "dingtalk", and the comparison depends on it.
    const std::pair<QString, QStringList> cases[] = {
        {QString(), {}},
        {QStringLiteral("  "), {}},
        {QStringLiteral("E"), {"wechat", "wemeetapp", "steam", "netease-cloud-music"}},
        {QStringLiteral(" QQ "), {}}, // equal to an entry: it does not list itself
        {QStringLiteral("q"), {"qq"}},
        {QStringLiteral("i"), {"bilibili", "dingtalk", "discord", "netease-cloud-music"}},
        {QStringLiteral("a"), {"wechat", "dingtalk", "wemeetapp", "steam", "netease-cloud-music"}},
        {QStringLiteral("t"), {"wechat", "dingtalk", "wemeetapp", "steam", "netease-cloud-music"}},
        {QStringLiteral("zzz"), {}},
    };
    for (const auto& [typed, expected] : cases) {
        AddRuleForm form;
        form.tab = BlocklistTab::Apps;
        form.processName = typed;
        EXPECT_EQ(form.suggestions(), expected) << typed.toStdString();
    }
}
