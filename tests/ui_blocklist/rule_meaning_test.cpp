// One rule text, one meaning: the add drawer's form, the import, the hosts file and the bridge's answer to a
// reported page read the same text the same way.
#include "enforcement/blocked_hosts.h"
#include "extension/bridge_replies.h"
#include "model/rule_detection.h"
#include "services/block_inputs.h"
#include "support/qt_printers.h"
#include "transfer/transfer.h"
#include "ui/blocklist/add_rule_form.h"

#include <gtest/gtest.h>

#include <QJsonObject>

using namespace tolvane;

namespace {

// The bridge's answer to a reported page, for the rules of the state.
bool bridgeBlocks(const AppState& state, const QString& host, const QString& url)
{
    BridgeReplies replies;
    replies.configure([&] { return extensionStateFrom(state); }, nullptr);
    const QByteArray frame = replies.replyFrame(Message{{QStringLiteral("type"), QStringLiteral("blocked")},
                                                        {QStringLiteral("host"), host},
                                                        {QStringLiteral("url"), url}});
    NativeMessaging::Decoder decoder;
    decoder.append(frame);
    const std::vector<Message> decoded = decoder.drain();
    EXPECT_EQ(decoded.size(), 1u);
    return !decoded.empty() && decoded[0].value(QStringLiteral("blocked")).toBool();
}

AppState withWebsite(const QString& pattern, RuleType type, const QStringList& exceptions = {})
{
    AppState state;
    state.blocklist.websites = {{QStringLiteral("w1"), pattern, type, std::nullopt, true, 0, exceptions}};
    return state;
}

// The state an idle application holds after importing an export of the given one, through the file's text.
AppState imported(const AppState& exported)
{
    const std::optional<QByteArray> bytes =
        Transfer::encode(Transfer::make(exported, nullptr, {TransferSection::Blocklist}));
    EXPECT_TRUE(bytes.has_value());
    AppState state;
    if (!bytes)
        return state;
    const Transfer::DecodeResult decoded = Transfer::decode(*bytes);
    EXPECT_TRUE(std::holds_alternative<ExportBundle>(decoded));
    if (const auto* bundle = std::get_if<ExportBundle>(&decoded))
        Transfer::apply(*bundle, state);
    return state;
}

} // namespace

TEST(RuleMeaning, TheDrawerTheImportTheHostsFileAndTheBridgeAgree)
{
    struct Case {
        QString typed;
        // Whether it is a rule at all, and what a page it should or should not block answers.
        bool rule;
        QString host;
        QString url;
        bool blocked;
    };
    const Case cases[] = {
        {"weibo.com", true, "m.weibo.com", "https://m.weibo.com/", true},
        {"weibo.com", true, "notweibo.com", "https://notweibo.com/", false},
        {"https://www.zhihu.com:443/hot?x=1", true, "www.zhihu.com", "https://www.zhihu.com/", true},
        {"*.douyin.com", true, "v.douyin.com", "https://v.douyin.com/", true},
        {"短视频", true, "a.短视频.cn", "https://a.短视频.cn/", true},
        {"müller.at", true, "xn--mller-kva.at", "https://xn--mller-kva.at/", true},
        {".cn", true, "www.example.cn", "https://www.example.cn/", true},
        {".cn", true, "cn.example", "https://cn.example/", false},
        {"a_b.under.com", true, "a_b.under.com", "https://a_b.under.com/", true},
        // Globs over addresses are matched on their path.
        {"*/watch?v=*", true, "www.youtube.com", "https://www.youtube.com/watch?v=abc", true},
        {"*/watch?v=*", true, "www.youtube.com", "https://www.youtube.com/", false},
        {"*.video.com/shorts/*", true, "www.video.com", "https://www.video.com/home", false},
        {"*.video.com/shorts/*", true, "www.video.com", "https://www.video.com/shorts/1", true},
        {"video.com/watch?v=*", true, "video.com", "https://video.com/", false},
        {"example.com/*", true, "example.com", "https://example.com/a", true},
        // Addresses.
        {"10.0.0.1", true, "10.0.0.1", "http://10.0.0.1/", true},
        {"192.168.1.20", true, "192.168.1.21", "http://192.168.1.21/", false},
        {"2001:db8::1", true, "[2001:db8::1]", "http://[2001:db8::1]/", true},
        {"[2001:db8::1]", true, "[2001:db8::2]", "http://[2001:db8::2]/", false},
        {"*.com", true, "shop.com", "https://shop.com/", true},
        // Repeated or inner "*.": the bridge matches what the hosts file blocks without them.
        {"*.*.a.io", true, "a.io", "https://a.io/", true},
        {"*.*.a.io", true, "x.y.a.io", "https://x.y.a.io/", true},
        {"*.*.a.io", true, "xa.io", "https://xa.io/", false},
        {"a.*.mid.com", true, "a.mid.com", "https://a.mid.com/", true},
        {"a.*.mid.com", true, "a.x.mid.com", "https://a.x.mid.com/", true},
        {"*.a.*.io", true, "a.io", "https://a.io/", true},
        // Texts that would match nothing are no rule anywhere, and the bridge matches nothing for them either.
        {"*.", false, "unrelated.net", "https://unrelated.net/", false},
        {"x*.", false, "xanadu.net", "https://xanadu.net/", false},
        {"www.*", false, "unrelated.net", "https://unrelated.net/", false},
        {"www.*", false, "www.unrelated.net", "https://www.unrelated.net/", false},
        {"https://www.*/", false, "unrelated.net", "https://unrelated.net/", false},
        {"www.*/watch?v=*", false, "www.youtube.com", "https://www.youtube.com/watch?v=abc", false},
        {"*.*", false, "a.com", "https://a.com/", false},
        {"*.a*.io", false, "x.ab.io", "https://x.ab.io/", false},
        {"*.a*.io", false, "ab.io", "https://ab.io/", false},
        {"www.", false, "www.a.com", "https://www.a.com/", false},
        {"www.", false, "www.com", "https://www.com/", false},
        {"a..b.com", false, "a.b.com", "https://a.b.com/", false},
        {"trail2.example.org..", false, "trail2.example.org", "https://trail2.example.org/", false},
        {"exa mple.com", false, "mple.com", "https://mple.com/", false},
        {"ex%61mple.com", false, "example.com", "https://example.com/", false},
        {"site%2Eone.com", false, "site.one.com", "https://site.one.com/", false},
        {"foo-one.com\r\nfoo-two.com", false, "foo-one.com", "https://foo-one.com/", false},
        {"müller..at", false, "müller.at", "https://müller.at/", false},
        {"中文网..com", false, "xn--fiq228c5hs.com", "https://xn--fiq228c5hs.com/", false},
        {"/a.b.com", false, "a.b.com", "https://a.b.com/", false},
        {":a.b.com", false, "a.b.com", "https://a.b.com/", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        AddRuleForm form;
        form.pattern = c.typed;
        const std::optional<BlocklistItem> added = form.item();
        EXPECT_EQ(added.has_value(), c.rule);
        EXPECT_EQ(form.refusal().has_value(), !c.rule);

        // The import reads the typed text as the drawer does.
        const AppState typedState = withWebsite(c.typed, RuleDetection::detect(c.typed));
        const AppState afterImport = imported(typedState);
        ASSERT_EQ(afterImport.blocklist.websites.size(), c.rule ? 1u : 0u);
        EXPECT_EQ(Transfer::unusableRules(Transfer::make(typedState, nullptr, {TransferSection::Blocklist})),
                  c.rule ? 0 : 1);
        // The bridge on the text as typed (a state written before) matches what the rule would.
        EXPECT_EQ(bridgeBlocks(typedState, c.host, c.url), c.blocked);
        if (!c.rule) {
            EXPECT_TRUE(BlockedHosts::forPatterns({c.typed}).isEmpty());
            continue;
        }

        const WebsiteRule& rule = std::get<WebsiteRule>(added->rule);
        const WebsiteRule& importedRule = afterImport.blocklist.websites[0];
        EXPECT_EQ(importedRule.pattern, rule.pattern);
        EXPECT_EQ(importedRule.type, rule.type);
        const AppState drawerState = withWebsite(rule.pattern, rule.type);
        EXPECT_EQ(bridgeBlocks(drawerState, c.host, c.url), c.blocked);
        // What the drawer added comes back whole from its own export.
        const AppState roundTrip = imported(drawerState);
        ASSERT_EQ(roundTrip.blocklist.websites.size(), 1u);
        EXPECT_EQ(roundTrip.blocklist.websites[0].pattern, rule.pattern);
        EXPECT_EQ(roundTrip.blocklist.websites[0].type, rule.type);
        // The hosts file writes a line exactly where the drawer's classification says it does.
        const ClassifiedPattern classified = RuleDetection::classify(c.typed);
        EXPECT_EQ(BlockedHosts::forPatterns({rule.pattern}).isEmpty(),
                  RuleDetection::hostsLines(classified) != HostsLines::Written);
        for (const QString& name : BlockedHosts::forPatterns({rule.pattern})) {
            EXPECT_FALSE(name.startsWith(QStringLiteral("www.")) && !name.mid(4).contains(u'.')) << name.toStdString();
            // A name the hosts file blocks for the rule is one the bridge matches and counts.
            EXPECT_TRUE(bridgeBlocks(drawerState, name, QStringLiteral("https://") + name + QStringLiteral("/")))
                << name.toStdString();
        }
    }
}

// Exceptions typed in the drawer and those of an import are split alike: no stored exception holds a line
// break or another control character, and the drawer's come back whole from its export.
TEST(RuleMeaning, ExceptionsAreSplitAlikeAndKeepNoControlCharacter)
{
    AddRuleForm form;
    form.pattern = QStringLiteral("a.example");
    form.exceptions = QStringLiteral("docs.a.example\r\nmail.a.example\n\x01news.a.example");
    const std::optional<BlocklistItem> added = form.item();
    ASSERT_TRUE(added.has_value());
    const QStringList expected{"docs.a.example", "mail.a.example", "news.a.example"};
    EXPECT_EQ(std::get<WebsiteRule>(added->rule).exceptions, expected);

    const AppState typed = withWebsite(QStringLiteral("a.example"), RuleType::Domain, {form.exceptions});
    EXPECT_EQ(imported(typed).blocklist.websites.at(0).exceptions, expected);
    const AppState drawer = withWebsite(QStringLiteral("a.example"), RuleType::Domain, expected);
    EXPECT_EQ(imported(drawer).blocklist.websites.at(0).exceptions, expected);
    EXPECT_FALSE(bridgeBlocks(drawer, QStringLiteral("mail.a.example"), QString()));
    EXPECT_TRUE(bridgeBlocks(drawer, QStringLiteral("www.a.example"), QString()));
}
