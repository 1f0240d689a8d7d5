/*
 * Drives the drawer for new blocklist rules through the blocklist window, with typed keys, clicks
 * and pastes, and compares what ends up in the store with what the preview, hints and toasts say.
 * A test opens the window first and the drawer second, then finds the controls by object name.
 * Where one test runs a table of cases, it opens the window again for each row, so the blocklist
 * starts empty and one added rule means a size of one. Submitting is followed by test::settle()
 * before the outcome is read. Some tests also record what a screen reader is told, and the last
 * one sends the added rules through an export and back.
 */
#include "blocklist_window.h"
#include "transfer/transfer.h"
#include "ui/blocklist/add_drawer.h"
#include "ui/blocklist/blocklist_row.h"
#include "ui/kit/field_box.h"
#include "ui/kit/input_chrome.h"
#include "ui/kit/keyboard_layer.h"
#include "ui/kit/pooled_list.h"
#include "ui/kit/preview_box.h"
#include "ui/kit/segmented_control.h"
#include "ui/kit/text_button.h"
#include "ui/kit/text_label.h"
#include "ui_support/accessibility_walk.h"
#include "ui_support/announcements.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

using namespace tolvane;

namespace {

// Holds no state of its own: the helpers look their widgets up at each call, so they stay usable
// after a test calls open() again or opens another drawer, where a stored pointer could refer to a
// widget of the earlier one.
class AddDrawerTest : public test::BlocklistWindowTest {
protected:
    AddDrawer* openDrawer()
    {
        press(QStringLiteral("addButton"));
        // A fatal assertion inside press() leaves only press() itself, so the failure has to be
        // asked for here. Callers that go on to use the drawer's pointer assert that it is not
        // null.
        if (HasFatalFailure())
            return nullptr;
        return modal<AddDrawer>();
    }
    // A field's line edit is named after the field with "Edit" added: "patternField" finds
    // "patternFieldEdit". The name without the suffix belongs to the InputChrome around it.
    QLineEdit* edit(const char* name) const { return find<QLineEdit>(QString::fromLatin1(name) + "Edit"); }
    QString preview() const { return find<PreviewBox>(QStringLiteral("matchPreview"))->shownText(); }
    TextButton* submitButton() const { return find<TextButton>(QStringLiteral("submitButton")); }
    // Index 0 is the website type and 1 the application type. The settle lets the switch finish
    // before the caller looks up a field of the new type.
    void chooseType(int index)
    {
        test::click(find<SegmentedControl>(QStringLiteral("ruleType"))->segments().at(index));
        test::settle(root.get());
    }
};

} // namespace

TEST_F(AddDrawerTest, AddsEachKindOfWebsiteRule)
{
    struct Case {
        QString typed;
        QString preview;
        QString stored;
        RuleType type;
    };
    const Case cases[] = {
        {" weibo.com ", "匹配预览：匹配 weibo.com 及其子域名的所有页面", "weibo.com", RuleType::Domain},
        {"*.douyin.com", "匹配预览：匹配 *.douyin.com 对应的所有域名", "*.douyin.com", RuleType::Wildcard},
        {"短视频", "匹配预览：匹配标题 / 地址含「短视频」的页面", "短视频", RuleType::Keyword},
        {"https://www.zhihu.com:443/hot?x=1", "匹配预览：匹配 www.zhihu.com 及其子域名的所有页面", "www.zhihu.com",
         RuleType::Domain},
        {"*/watch?v=*", "匹配预览：匹配 */watch?v=* 对应的所有域名", "*/watch?v=*", RuleType::Wildcard},
        {"a_b.under.com",
         "匹配预览：匹配 a_b.under.com 及其子域名的所有页面（hosts 文件无法写入该域名，仅由浏览器扩展拦截）",
         "a_b.under.com", RuleType::Domain},
    };
    for (const Case& c : cases) {
        // A new window for each row: without it the rules of earlier rows would pile up and the
        // size check below would fail from the second row on.
        open();
        AddDrawer* drawer = openDrawer();
        ASSERT_NE(drawer, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), edit("patternField")); // the focus starts in the pattern
        EXPECT_EQ(preview(), QStringLiteral("匹配预览：输入后自动识别匹配方式"));
        EXPECT_FALSE(submitButton()->isEnabled());
        QTest::keyClick(edit("patternField"), Qt::Key_Return); // nothing to add yet
        EXPECT_NE(modal(), nullptr);
        type(edit("patternField"), c.typed);
        EXPECT_EQ(preview(), c.preview) << c.typed.toStdString();
        EXPECT_TRUE(submitButton()->isEnabled());
        // Typing moves only the preview and the button; the store must stay untouched until the
        // submit.
        EXPECT_TRUE(store->state().blocklist.websites.empty());
        QTest::keyClick(edit("patternField"), Qt::Key_Return); // as 添加规则 does
        test::settle(root.get());
        ASSERT_EQ(store->state().blocklist.websites.size(), 1u);
        const WebsiteRule& rule = store->state().blocklist.websites[0];
        EXPECT_EQ(rule.pattern, c.stored);
        EXPECT_EQ(rule.type, c.type);
        EXPECT_TRUE(rule.exceptions.isEmpty());
        EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("已添加黑名单规则")));
        EXPECT_EQ(modal(), nullptr);                                 // closed after the add
        EXPECT_NE(find(QStringLiteral("rule-") + rule.id), nullptr); // listed at once
    }
}

TEST_F(AddDrawerTest, ValidationAndExceptions)
{
    open();
    openDrawer();
    // Three spaces count as no pattern at all, so the preview keeps its starting text and the
    // button stays disabled, although the field is not empty.
    type(edit("patternField"), QStringLiteral("   "));
    EXPECT_FALSE(submitButton()->isEnabled());
    EXPECT_EQ(preview(), QStringLiteral("匹配预览：输入后自动识别匹配方式"));
    // A click on the disabled button must have no effect, just as Return has none on an empty
    // field.
    test::click(submitButton());
    EXPECT_TRUE(store->state().blocklist.websites.empty());
    // type() adds to what the field already holds, so the spaces are removed first.
    edit("patternField")->clear();
    type(edit("patternField"), QStringLiteral("a.example"));
    type(edit("exceptionsField"), QStringLiteral("Docs.a.example，mail.a.example  docs.a.example"));
    test::click(submitButton());
    test::settle(root.get());
    ASSERT_EQ(store->state().blocklist.websites.size(), 1u);
    // The full-width comma and the run of two spaces each separate two entries without leaving an
    // empty one between them. Order and spelling are kept, and "Docs.a.example" and
    // "docs.a.example" both stay, since repeats are not merged here.
    EXPECT_EQ(store->state().blocklist.websites[0].exceptions,
              (QStringList{"Docs.a.example", "mail.a.example", "docs.a.example"}));
}

// Refused at the add, from the button or Return: the reason in place of the pattern's hint, told to a screen
// reader, each time; the drawer stays open with what was typed. Mended, the pattern is added.
TEST_F(AddDrawerTest, ANameWithoutAnAsciiFormIsRefusedWithTheReason)
{
    open();
    ASSERT_NE(openDrawer(), nullptr);
    // Looks the label up at every call, because the same label shows the normal hint first, the
    // refusal after a submit, and the hint again after an edit.
    const auto hint = [&] { return find<FieldBox>(QStringLiteral("patternBox"))->hintLabel()->text(); };
    const QString refusal =
        QStringLiteral("无法添加：该域名没有对应的 ASCII 形式，浏览器与 hosts 文件都无法拦截它，请检查拼写。");
    type(edit("patternField"), QStringLiteral("müller..at"));
    // Before the submit only the preview warns. The hint is still the normal one and the button is
    // enabled, because the full reason is given in answer to an attempt to add.
    EXPECT_EQ(preview(), QStringLiteral("匹配预览：无法转换为 ASCII 域名，不能拦截"));
    EXPECT_EQ(hint(), QStringLiteral("自动识别：含 * 按通配、含域名结构按域名、其余按关键字匹配。"));
    ASSERT_TRUE(submitButton()->isEnabled());
    // Created after the typing, so that the list below holds just what the two submits cause.
    test::Announcements announcements;
    // Return and the button are two attempts with the same text. Both must be announced, even
    // though the second leaves the hint's wording unchanged and a check for changed text would
    // keep it silent.
    QTest::keyClick(edit("patternField"), Qt::Key_Return);
    test::settle(root.get());
    test::click(submitButton());
    test::settle(root.get());
    EXPECT_TRUE(store->state().blocklist.websites.empty());
    EXPECT_NE(modal(), nullptr);
    EXPECT_EQ(edit("patternField")->text(), QStringLiteral("müller..at"));
    EXPECT_EQ(hint(), refusal);
    EXPECT_EQ(announcements.heard(), (QStringList{refusal, refusal}));
    // Only the end is compared, as the field's description may carry other text ahead of the hint.
    EXPECT_TRUE(
        QAccessible::queryAccessibleInterface(edit("patternField"))->text(QAccessible::Description).endsWith(refusal));

    // Four backspaces take "müller..at" back to "müller", and typing ".at" then makes "müller.at",
    // which has an ASCII form.
    QTest::keyClick(edit("patternField"), Qt::Key_Backspace);
    QTest::keyClick(edit("patternField"), Qt::Key_Backspace);
    QTest::keyClick(edit("patternField"), Qt::Key_Backspace);
    QTest::keyClick(edit("patternField"), Qt::Key_Backspace);
    type(edit("patternField"), QStringLiteral(".at"));
    // The edit alone clears the refusal, without another submit, so an outdated reason does not
    // stand beside a mended pattern.
    EXPECT_EQ(hint(), QStringLiteral("自动识别：含 * 按通配、含域名结构按域名、其余按关键字匹配。"));
    EXPECT_EQ(preview(), QStringLiteral("匹配预览：匹配 müller.at 及其子域名的所有页面"));
    QTest::keyClick(edit("patternField"), Qt::Key_Return);
    test::settle(root.get());
    ASSERT_EQ(store->state().blocklist.websites.size(), 1u);
    EXPECT_EQ(store->state().blocklist.websites[0].pattern, QStringLiteral("müller.at"));
    EXPECT_EQ(store->state().blocklist.websites[0].type, RuleType::Domain);
    EXPECT_EQ(modal(), nullptr);
}

TEST_F(AddDrawerTest, ApplicationRuleWithSuggestions)
{
    open();
    // The drawer takes its starting type from the tab the list shows, so the applications tab has
    // to be chosen before it opens.
    test::click(find<SegmentedControl>(QStringLiteral("blocklistTabs"))->segments().at(1));
    test::settle(root.get());
    openDrawer();
    EXPECT_EQ(QApplication::focusWidget(), edit("appNameField")); // opened on the applications tab
    EXPECT_EQ(find<InputChrome>(QStringLiteral("processNameField"))->placeholder(),
              std::optional<QString>(QStringLiteral("例如 wechat")));
    EXPECT_EQ(preview(), QStringLiteral("匹配预览：输入进程名后显示匹配预览"));
    type(edit("appNameField"), QStringLiteral("微信"));
    // An application rule needs both names, and so far only the display name is filled in.
    EXPECT_FALSE(submitButton()->isEnabled());
    EXPECT_FALSE(find(QStringLiteral("processSuggestions"))->isVisible());

    edit("processNameField")->setFocus();
    // Suggestions match without regard to case and anywhere in the name: "WE" finds "wechat" and
    // "wemeetapp" but not "steam". The preview still shows the text in the case it was typed.
    type(edit("processNameField"), QStringLiteral("WE"));
    test::settle(root.get());
    EXPECT_TRUE(find(QStringLiteral("processSuggestions"))->isVisible());
    EXPECT_NE(find(QStringLiteral("suggestion-wechat")), nullptr);
    EXPECT_NE(find(QStringLiteral("suggestion-wemeetapp")), nullptr);
    EXPECT_EQ(find(QStringLiteral("suggestion-steam")), nullptr);
    EXPECT_EQ(preview(), QStringLiteral("匹配预览：进程名匹配：WE"));
    // press() asserts inside itself; the wrapper ends the test if the suggestion cannot be
    // pressed, since all that follows builds on the chosen name.
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("suggestion-wechat")));
    EXPECT_EQ(edit("processNameField")->text(), QStringLiteral("wechat"));
    test::settle(root.get());
    EXPECT_EQ(find(QStringLiteral("suggestion-wechat")), nullptr); // it does not list itself
    EXPECT_FALSE(find(QStringLiteral("processSuggestions"))->isVisible());

    edit("appNameField")->setFocus(); // the list shows only while the process input has the focus
    // "w" alone would match "wechat", so a hidden list here is due to the missing focus and not to
    // a lack of matches.
    edit("processNameField")->setText(QStringLiteral("w"));
    test::settle(root.get());
    EXPECT_FALSE(find(QStringLiteral("processSuggestions"))->isVisible());
    // The spaces around the name are trimmed at the add: the store holds "wechat" at the end.
    edit("processNameField")->setText(QStringLiteral(" wechat "));

    // The website tab's texts play no part, and are kept when switching back and forth.
    chooseType(0);
    // Both application names are filled in, yet the button is disabled: validity looks only at the
    // fields of the chosen type, and the pattern is still empty.
    EXPECT_FALSE(submitButton()->isEnabled());
    // Leaves valid text on the website side too, so the submit below proves that the chosen type
    // alone decides which rule is made.
    type(edit("patternField"), QStringLiteral("weibo.com"));
    chooseType(1);
    EXPECT_EQ(edit("appNameField")->text(), QStringLiteral("微信"));
    test::click(submitButton());
    test::settle(root.get());
    EXPECT_TRUE(store->state().blocklist.websites.empty());
    ASSERT_EQ(store->state().blocklist.apps.size(), 1u);
    EXPECT_EQ(store->state().blocklist.apps[0].name, QStringLiteral("微信"));
    EXPECT_EQ(store->state().blocklist.apps[0].processName, QStringLiteral("wechat"));
}

// A rule of the other type, added from the drawer, is not left out of sight: the list turns to the tab that
// holds it, the new rule on top; the way back works alike.
TEST_F(AddDrawerTest, TheListTurnsToTheTabOfTheRuleJustAdded)
{
    // One rule in each list beforehand, so that both tabs have a row and a new rule has to take
    // the top place from an older one.
    AppState state;
    WebsiteRule website;
    website.id = QStringLiteral("w1");
    website.pattern = QStringLiteral("weibo.com");
    AppRule app;
    app.id = QStringLiteral("a1");
    app.name = QStringLiteral("Steam");
    app.processName = QStringLiteral("steam");
    state.blocklist.websites = {website};
    state.blocklist.apps = {app};
    open(state);
    auto* tabs = find<SegmentedControl>(QStringLiteral("blocklistTabs"));
    // An empty string stands for a first row that is missing or of another class: qobject_cast
    // gives null for both, and the comparison then fails without a crash.
    const auto firstRow = [this] {
        auto* row = qobject_cast<BlocklistRow*>(find<PooledList>(QStringLiteral("ruleList"))->rowAt(0));
        return row ? row->item().id() : QString();
    };
    ASSERT_EQ(tabs->value().toInt(), int(BlocklistTab::Websites));

    ASSERT_TRUE(openDrawer());
    // The drawer opens on the type of the current tab, so the other type is chosen by hand to make
    // the rule land out of sight.
    chooseType(1);
    type(edit("appNameField"), QStringLiteral("微信"));
    type(edit("processNameField"), QStringLiteral("wechat"));
    test::click(submitButton());
    test::settle(root.get());
    ASSERT_EQ(store->state().blocklist.apps.size(), 2u);
    EXPECT_EQ(tabs->value().toInt(), int(BlocklistTab::Apps));
    // Compared by id with the store's front entry, because the id is made during the add and the
    // test cannot know it beforehand.
    EXPECT_EQ(firstRow(), store->state().blocklist.apps.front().id);

    // The list now shows the applications, so this second add covers the opposite direction, from
    // applications to websites.
    ASSERT_TRUE(openDrawer());
    chooseType(0);
    type(edit("patternField"), QStringLiteral("zhihu.com"));
    test::click(submitButton());
    test::settle(root.get());
    ASSERT_EQ(store->state().blocklist.websites.size(), 2u);
    EXPECT_EQ(tabs->value().toInt(), int(BlocklistTab::Websites));
    EXPECT_EQ(firstRow(), store->state().blocklist.websites.front().id);
}

TEST_F(AddDrawerTest, DuringASessionRulesAreAddedButExceptionsAreNot)
{
    open();
    openDrawer();
    ASSERT_NE(find<FieldBox>(QStringLiteral("exceptionsBox")), nullptr);
    // Returns the label and not its text, because its visibility is checked as well.
    const auto hint = [&] { return find<FieldBox>(QStringLiteral("exceptionsBox"))->hintLabel(); };
    EXPECT_EQ(hint()->text(), QStringLiteral("即使主域名被屏蔽，这些子域名仍可访问。"));
    // Both fields are filled before the session starts, so the lock meets text that is already
    // there. It must keep that text on screen and still leave it out of the rule.
    type(edit("patternField"), QStringLiteral("a.example"));
    type(edit("exceptionsField"), QStringLiteral("docs.a.example"));
    startSession(); // a scheduled session may start while the drawer is open
    EXPECT_FALSE(edit("exceptionsField")->isEnabled());
    EXPECT_FALSE(find<InputChrome>(QStringLiteral("exceptionsField"))->isChromeEnabled());
    // The locked field says why, in place of its hint, and keeps what was typed.
    EXPECT_TRUE(hint()->isVisible());
    EXPECT_EQ(hint()->text(), QStringLiteral("专注进行中 · 例外已锁定，新规则将不带例外添加。"));
    EXPECT_EQ(edit("exceptionsField")->text(), QStringLiteral("docs.a.example"));
    // The pattern is still accepted during a session: adding a website makes the blocking
    // stricter, whereas an exception would loosen it.
    test::click(submitButton());
    test::settle(root.get());
    ASSERT_EQ(store->state().blocklist.websites.size(), 1u);
    EXPECT_TRUE(store->state().blocklist.websites[0].exceptions.isEmpty());
    // Leaving them out is said, not silent.
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("已添加黑名单规则 · 专注进行中，例外未添加")));

    // Without typed exceptions the store's own confirmation stands.
    openDrawer();
    // The session is still running, but nothing was typed as an exception, so nothing is left out
    // and the toast must not claim otherwise.
    type(edit("patternField"), QStringLiteral("b.example"));
    test::click(submitButton());
    test::settle(root.get());
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("已添加黑名单规则")));
}

TEST_F(AddDrawerTest, TheExceptionsTypedBeforeASessionThatEndedFirstAreAdded)
{
    open();
    // The session runs before the drawer opens, the reverse of the order in the test above, so
    // this drawer starts with its exceptions locked.
    startSession();
    openDrawer();
    type(edit("patternField"), QStringLiteral("a.example"));
    // The drawer stays open while the session ends, so the field has to unlock in place: the hint
    // returns to its normal text and exceptions typed from now on are stored.
    store->endSession(false);
    test::settle(root.get());
    ASSERT_NE(find<FieldBox>(QStringLiteral("exceptionsBox")), nullptr);
    EXPECT_EQ(find<FieldBox>(QStringLiteral("exceptionsBox"))->hintLabel()->text(),
              QStringLiteral("即使主域名被屏蔽，这些子域名仍可访问。"));
    type(edit("exceptionsField"), QStringLiteral("docs.a.example"));
    test::click(submitButton());
    test::settle(root.get());
    ASSERT_EQ(store->state().blocklist.websites.size(), 1u);
    EXPECT_EQ(store->state().blocklist.websites[0].exceptions, QStringList{QStringLiteral("docs.a.example")});
}

// Heard by its title and subtitle; the pattern's hint is told with the pattern field, and said once as the
// drawer opens with the focus in that field (a screen reader telling the drawer's subtitle passes over it).
TEST_F(AddDrawerTest, TheDrawerIsHeardByItsOwnSubtitleAndTheHintWithItsField)
{
    open();
    // Has to exist before the drawer opens, since the announcement under test is made during the
    // opening.
    test::Announcements announcements;
    AddDrawer* drawer = openDrawer();
    ASSERT_NE(drawer, nullptr);
    test::settle(root.get());
    EXPECT_EQ(QApplication::focusWidget(), edit("patternField"));
    // Exactly one announcement is expected, with the examples and the hint joined by a middle dot.
    // Comparing the whole list also catches a hint that is told twice.
    EXPECT_EQ(announcements.heard(),
              QStringList{QStringLiteral("例如 weibo.com、*.douyin.com 或 短视频 · "
                                         "自动识别：含 * 按通配、含域名结构按域名、其余按关键字匹配。")});
    // For a screen reader the dialog is the drawer's parent layer and not the drawer, so name and
    // description are read from there.
    auto* layer = qobject_cast<KeyboardLayer*>(drawer->parentWidget());
    ASSERT_TRUE(layer);
    QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(layer);
    EXPECT_EQ(dialog->text(QAccessible::Name), QStringLiteral("添加黑名单规则"));
    EXPECT_EQ(dialog->text(QAccessible::Description), drawer->subtitleLabel()->sourceText());
    EXPECT_EQ(test::looseLabels(layer), QStringList());
    const QString hint = QStringLiteral("自动识别：含 * 按通配、含域名结构按域名、其余按关键字匹配。");
    EXPECT_TRUE(
        QAccessible::queryAccessibleInterface(edit("patternField"))->text(QAccessible::Description).endsWith(hint));
}

TEST_F(AddDrawerTest, CancelCloseAndEscapeAddNothing)
{
    open();
    // The window is opened once and the drawer anew for each way out, so every round also shows
    // that the drawer can be opened again after the previous way of closing it.
    for (const char* way : {"cancelButton", "drawerClose", "escape", "backdrop"}) {
        openDrawer();
        type(edit("patternField"), QStringLiteral("a.example"));
        // Escape is sent to the pattern field, where the focus is while typing, so it has to take
        // effect from inside a line edit. The backdrop case calls the host directly and involves
        // no mouse click.
        if (QLatin1String(way) == QLatin1String("escape"))
            QTest::keyClick(edit("patternField"), Qt::Key_Escape);
        else if (QLatin1String(way) == QLatin1String("backdrop"))
            host->dismissCurrent();
        else
            ASSERT_NO_FATAL_FAILURE(press(QString::fromLatin1(way)));
        EXPECT_EQ(modal(), nullptr) << way;
        EXPECT_TRUE(store->state().blocklist.websites.empty()) << way;
    }
    // Each opening starts afresh.
    openDrawer();
    // The drawers closed above all held "a.example", so text carried over from one of them would
    // show here.
    EXPECT_TRUE(edit("patternField")->text().isEmpty());
}

// What the import would not take is refused at the add with its reason, a pasted two-line text too (Ctrl+V, as
// a user pastes it): nothing is added, the drawer stays open with the text.
TEST_F(AddDrawerTest, ATextTheImportWouldRefuseIsRefusedWithItsReason)
{
    struct Case {
        QString typed;
        QString preview;
        QString reason;
    };
    // The reason depends on what the text is taken for. "a..b.com" is told about its dots as a
    // domain, "中文网..com" is told that as a keyword it has no domain to match, and "/a.b.com" that
    // nothing stands before its separator. The preview is the same in all rows but the last, where
    // the line break gets a wording of its own.
    const Case cases[] = {
        {"a..b.com", "匹配预览：不会匹配任何网页，不能添加",
         "无法添加：域名中有连续的点或以点开头，它不会匹配任何网页，请检查拼写。"},
        {"trail2.example.org..", "匹配预览：不会匹配任何网页，不能添加",
         "无法添加：域名中有连续的点或以点开头，它不会匹配任何网页，请检查拼写。"},
        {"exa mple.com", "匹配预览：不会匹配任何网页，不能添加",
         "无法添加：域名中不能含有空格，它不会匹配任何网页，请检查拼写。"},
        {"ex%61mple.com", "匹配预览：不会匹配任何网页，不能添加",
         "无法添加：域名中不能含有 % 转义，浏览器报告的是转义前的字符，请直接输入域名。"},
        {"*.", "匹配预览：不会匹配任何网页，不能添加", "无法添加：该通配符没有可匹配的域名，不会拦截任何网页。"},
        {"x*.", "匹配预览：不会匹配任何网页，不能添加", "无法添加：该通配符没有可匹配的域名，不会拦截任何网页。"},
        {"*.*", "匹配预览：不会匹配任何网页，不能添加", "无法添加：该通配符没有可匹配的域名，不会拦截任何网页。"},
        {"*.a*.io", "匹配预览：不会匹配任何网页，不能添加", "无法添加：该通配符没有可匹配的域名，不会拦截任何网页。"},
        {"www.", "匹配预览：不会匹配任何网页，不能添加", "无法添加：该关键字没有可匹配的域名，不会拦截任何网页。"},
        {"中文网..com", "匹配预览：不会匹配任何网页，不能添加",
         "无法添加：该关键字没有可匹配的域名，不会拦截任何网页。"},
        {"/a.b.com", "匹配预览：不会匹配任何网页，不能添加",
         "无法添加：「/」或「:」之前没有域名，不会拦截任何网页，请检查拼写。"},
        {":a.b.com", "匹配预览：不会匹配任何网页，不能添加",
         "无法添加：「/」或「:」之前没有域名，不会拦截任何网页，请检查拼写。"},
        {"foo-one.com\r\nfoo-two.com", "匹配预览：含有换行或控制字符，不能添加",
         "无法添加：规则中含有换行或控制字符。一次添加一条规则，每条规则请分别添加。"},
    };
    const auto hint = [&] { return find<FieldBox>(QStringLiteral("patternBox"))->hintLabel()->text(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        open();
        ASSERT_NE(openDrawer(), nullptr);
        QApplication::clipboard()->setText(c.typed);
        QTest::keyClick(edit("patternField"), Qt::Key_V, Qt::ControlModifier);
        test::settle(root.get());
        // Checked before anything else, because the row is meaningless if the paste changes the
        // text, for instance by dropping the line break between the two names.
        ASSERT_EQ(edit("patternField")->text(), c.typed);
        EXPECT_EQ(preview(), c.preview);
        ASSERT_TRUE(submitButton()->isEnabled());
        // A new recorder for each row, created after the paste, so that one refusal gives a list
        // of exactly one entry.
        test::Announcements announcements;
        test::click(submitButton());
        test::settle(root.get());
        EXPECT_TRUE(store->state().blocklist.websites.empty());
        EXPECT_NE(modal(), nullptr);
        EXPECT_EQ(hint(), c.reason);
        EXPECT_EQ(announcements.heard(), QStringList{c.reason});
    }
}

// The hosts file cannot block an address or a whole top-level domain: the preview says so, and the rule is
// added as typed.
TEST_F(AddDrawerTest, ThePreviewSaysWhatTheHostsFileCannotBlock)
{
    struct Case {
        QString typed;
        QString preview;
        QString stored;
        RuleType type;
    };
    const Case cases[] = {
        {"10.0.0.1", "匹配预览：匹配地址 10.0.0.1 的所有页面（hosts 文件无法拦截 IP 地址，仅由浏览器扩展拦截）",
         "10.0.0.1", RuleType::Domain},
        {"http://[2001:DB8::1]:8080/x",
         "匹配预览：匹配地址 [2001:db8::1] 的所有页面（hosts 文件无法拦截 IP 地址，仅由浏览器扩展拦截）",
         "[2001:db8::1]", RuleType::Domain},
        {"*.com", "匹配预览：匹配 *.com 对应的所有域名（hosts 文件无法拦截整个顶级域名，仅由浏览器扩展拦截）", "*.com",
         RuleType::Wildcard},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        open();
        ASSERT_NE(openDrawer(), nullptr);
        type(edit("patternField"), c.typed);
        EXPECT_EQ(preview(), c.preview);
        QTest::keyClick(edit("patternField"), Qt::Key_Return);
        test::settle(root.get());
        ASSERT_EQ(store->state().blocklist.websites.size(), 1u);
        EXPECT_EQ(store->state().blocklist.websites[0].pattern, c.stored);
        EXPECT_EQ(store->state().blocklist.websites[0].type, c.type);
    }
}

// Two lines pasted into the 例外 field are two exceptions, as a comma or a space separates them.
TEST_F(AddDrawerTest, ALineBreakInTheExceptionsSeparatesThem)
{
    open();
    ASSERT_NE(openDrawer(), nullptr);
    type(edit("patternField"), QStringLiteral("a.example"));
    // Mixes "\r\n" and "\n" on purpose: both must separate, and the two characters of "\r\n" must
    // not leave an empty exception between them.
    QApplication::clipboard()->setText(QStringLiteral("docs.a.example\r\nmail.a.example\nnews.a.example"));
    edit("exceptionsField")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(edit("exceptionsField"), Qt::Key_V, Qt::ControlModifier);
    test::click(submitButton());
    test::settle(root.get());
    ASSERT_EQ(store->state().blocklist.websites.size(), 1u);
    EXPECT_EQ(store->state().blocklist.websites[0].exceptions,
              (QStringList{"docs.a.example", "mail.a.example", "news.a.example"}));
}

// Every rule the drawer adds comes back whole from the application's own export, in an idle application.
TEST_F(AddDrawerTest, WhatTheDrawerAddsComesBackWholeFromItsExport)
{
    open();
    // The rules gather in one window here, so the texts must give different patterns. They cover
    // the three rule types, a URL with a user part, both kinds of address and patterns that the
    // hosts file cannot hold.
    const QString typed[] = {"weibo.com",   "https://user:pw@at2.com/inbox",
                             "*/watch?v=*", "*.video.com/shorts/*",
                             "10.0.0.1",    "[2001:db8::1]",
                             "*.com",       "a_b.under.com",
                             "短视频",      "müller.at"};
    for (const QString& text : typed) {
        ASSERT_NE(openDrawer(), nullptr);
        type(edit("patternField"), text);
        type(edit("exceptionsField"), QStringLiteral("x.example y.example"));
        test::click(submitButton());
        test::settle(root.get());
        // A refused text leaves its drawer open; stopping here names that text, where the size
        // check after the loop would only show that a rule is missing.
        ASSERT_EQ(modal(), nullptr) << text.toStdString();
    }
    // A copy, kept as the expected value for the comparison at the end.
    const std::vector<WebsiteRule> added = store->state().blocklist.websites;
    ASSERT_EQ(added.size(), std::size(typed));
    const std::optional<QByteArray> bytes =
        Transfer::encode(Transfer::make(store->state(), nullptr, TransferSections::all()));
    ASSERT_TRUE(bytes.has_value());
    const Transfer::DecodeResult decoded = Transfer::decode(*bytes);
    // The decoding result is a variant, and std::get would throw if it held anything but a bundle.
    ASSERT_TRUE(std::holds_alternative<ExportBundle>(decoded));
    // Whatever the drawer accepts, the import must find usable too; a count above zero would mean
    // that the two disagree.
    EXPECT_EQ(Transfer::unusableRules(std::get<ExportBundle>(decoded)), 0);
    AppState idle;
    Transfer::apply(std::get<ExportBundle>(decoded), idle);
    // Comparing the vectors checks order as well as content, so a rule that comes back altered or
    // in another place fails.
    EXPECT_EQ(idle.blocklist.websites, added);
}
