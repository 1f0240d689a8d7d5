/*
 * Walks through the rules, shortcuts, help and about tabs of the settings view, switching with
 * setTab and finding widgets by object name. On the rules tab, edits to the two wall texts must
 * reach the store as they are typed, within their length limits. The explanatory tabs are checked
 * by collecting their rows and comparing texts and borders in order. The privacy dialog is
 * followed through the window's host, which presents it, and through the view's own open flag,
 * since both must agree.
 */
#include "settings_view_fixture.h"
#include "ui/kit/badge_label.h"
#include "ui/kit/input_chrome.h"
#include "ui/kit/preview_box.h"
#include "ui/kit/settings_row.h"
#include "ui/kit/text_label.h"
#include "ui/settings/key_cap.h"
#include "ui/settings/privacy_dialog.h"
#include "ui/settings/rule_item.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

using namespace tolvane;

namespace {

class InfoTabsTest : public test::SettingsViewTest {};

TEST_F(InfoTabsTest, WallTextsAreStoredAsTyped)
{
    auto store = makeStore();
    SettingsView& screen = open(*store);
    screen.setTab(SettingsTab::Rules);
    QLineEdit* title = find<InputChrome>(QStringLiteral("wallMessageField"))->lineEdit();
    EXPECT_EQ(title->text(), QStringLiteral("访问已被拦截"));
    title->setFocus();
    title->selectAll();
    // Clearing the field stores an empty string; the default text does not come back.
    QTest::keyClick(title, Qt::Key_Backspace);
    EXPECT_EQ(store->state().settings.wallMessage, QString());
    // The spaces at both ends must be kept, so the text is not trimmed on its way to the store.
    test::typeText(title, QStringLiteral(" 先做完 "));
    EXPECT_EQ(store->state().settings.wallMessage, QStringLiteral(" 先做完 "));

    auto* subtitle = find<QPlainTextEdit>(QStringLiteral("wallSubtitleField"));
    subtitle->setFocus();
    subtitle->selectAll();
    test::typeText(subtitle, QStringLiteral("第一行"));
    // In this multi-line field Return adds a line break, which is stored as \n.
    QTest::keyClick(subtitle, Qt::Key_Return);
    test::typeText(subtitle, QStringLiteral("第二行"));
    EXPECT_EQ(store->state().settings.wallSubtitle, QStringLiteral("第一行\n第二行"));
}

TEST_F(InfoTabsTest, WallTextsKeepTheirLimits)
{
    auto store = makeStore();
    SettingsView& screen = open(*store);
    screen.setTab(SettingsTab::Rules);
    QLineEdit* title = find<InputChrome>(QStringLiteral("wallMessageField"))->lineEdit();
    title->setFocus();
    // Starts one character below the limit of 200, so the next key is the last one that fits.
    title->setText(QString(199, u'拦'));
    QTest::keyClick(title, Qt::Key_End);
    // The 200th character is taken, the 201st refused.
    QKeyEvent last(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("拦"));
    // The line edit inserts the text carried by the event, so a character without a key code of
    // its own can be sent this way.
    QCoreApplication::sendEvent(title, &last);
    QTest::keyClicks(title, QStringLiteral("x"));
    EXPECT_EQ(store->state().settings.wallMessage, QString(200, u'拦'));
    EXPECT_EQ(title->text(), QString(200, u'拦'));

    auto* subtitle = find<QPlainTextEdit>(QStringLiteral("wallSubtitleField"));
    // Set in one go, not typed: the limit of 2000 also applies to whole texts. The 500 characters
    // too many are dropped from both the field and the store.
    subtitle->setPlainText(QString(2500, u'a'));
    EXPECT_EQ(store->state().settings.wallSubtitle, QString(2000, u'a'));
    EXPECT_EQ(subtitle->toPlainText(), QString(2000, u'a'));
}

TEST_F(InfoTabsTest, RulesTabExplainsTheThreeKinds)
{
    auto store = makeStore();
    SettingsView& screen = open(*store);
    screen.setTab(SettingsTab::Rules);
    QStringList badges;
    std::vector<bool> borders;
    for (RuleItem* item : find(QStringLiteral("rulesTab"))->findChildren<RuleItem*>()) {
        badges.append(item->findChild<BadgeLabel*>()->text());
        borders.push_back(item->showsBorder());
    }
    EXPECT_EQ(badges, (QStringList{"域名", "通配", "关键字"}));
    // The last item has no border below it, as nothing follows it to be separated from.
    EXPECT_EQ(borders, (std::vector<bool>{true, true, false}));
    auto texts = find(QStringLiteral("rulesTab"))->findChildren<TextLabel*>(QStringLiteral("ruleText"));
    // An ASSERT, because the next lines index into the list.
    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(texts[1]->sourceText().startsWith(QStringLiteral("*.")));
    EXPECT_EQ(texts[2]->sourceText(), QStringLiteral("短视频 — 匹配标题 / 地址含关键字的页面"));
}

TEST_F(InfoTabsTest, ShortcutRowsAndKeyCaps)
{
    auto store = makeStore();
    SettingsView& screen = open(*store);
    screen.setTab(SettingsTab::Shortcuts);
    QStringList rows;
    for (SettingsRow* row : find(QStringLiteral("shortcutsTab"))->findChildren<SettingsRow*>())
        rows.append(row->title() + u'=' + row->findChild<KeyCap*>()->key());
    // Each entry is the row's title, an equals sign and the key text of its cap, in the order of
    // the rows.
    EXPECT_EQ(rows, (QStringList{"设置=Ctrl+,", "切换到专注=Ctrl+1", "切换到黑名单=Ctrl+2", "切换到统计=Ctrl+3",
                                 "切换到设置=Ctrl+4"}));
    auto* cap = find(QStringLiteral("shortcut-0"))->findChild<KeyCap*>();
    // Short key texts still get a cap at least 24 wide, while the height is fixed at 23.
    EXPECT_GE(cap->width(), 24);
    EXPECT_EQ(cap->height(), 23);
}

TEST_F(InfoTabsTest, HelpGroups)
{
    auto store = makeStore();
    SettingsView& screen = open(*store);
    screen.setTab(SettingsTab::Help);
    // An item without a border ends its group, so three entries here stand for three groups.
    QStringList lastOfGroups;
    for (RuleItem* item : find(QStringLiteral("helpTab"))->findChildren<RuleItem*>()) {
        EXPECT_FALSE(item->findChild<BadgeLabel*>());
        if (!item->showsBorder())
            lastOfGroups.append(item->findChild<TextLabel*>()->sourceText().left(4));
    }
    // Only the first four characters of each text are compared, so later wording can change
    // freely.
    EXPECT_EQ(lastOfGroups, (QStringList{"反悔保护", "「一键添", "Ctrl"}));
}

TEST_F(InfoTabsTest, UpdateCheckAndPrivacyDialog)
{
    auto store = makeStore();
    SettingsView& screen = open(*store);
    screen.setTab(SettingsTab::About);
    EXPECT_EQ(find<TextLabel>(QStringLiteral("aboutName"))->sourceText(), QStringLiteral("澄·境"));
    EXPECT_EQ(find<TextLabel>(QStringLiteral("aboutVersion"))->sourceText(),
              QStringLiteral("v0.2.0 · Quorvel 重构原型 · 示例数据"));
    test::click(find(QStringLiteral("checkUpdate")));
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("当前已是最新版本 v0.2.0")));

    test::click(find(QStringLiteral("privacyButton")));
    test::settle(window.get());
    // An ASSERT, since the content read next exists only while the host is presenting something.
    ASSERT_TRUE(window->host()->isPresenting());
    QWidget* dialog = window->host()->currentContent();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->width(), 440);
    const QString statement =
        QStringLiteral("1. 澄·境 的所有数据（黑名单规则、专注记录、统计）仅保存在本地设备，不会上传任何服务器。\n\n"
                       "2. 「支付罚金」为界面模拟，不产生真实扣款。\n\n"
                       "3. 可随时在设置中关闭拦截声音与桌面通知。");
    EXPECT_EQ(PrivacyDialog::statement(), statement);
    // The box shows line breaks as Unicode line separators, so each \n of the statement is
    // replaced before comparing; a blank line gives two of them.
    EXPECT_EQ(dialog->findChild<PreviewBox*>()->shownText(), QString(statement).replace(u'\n', QChar::LineSeparator));
    test::click(dialog->findChild<QWidget*>(QStringLiteral("privacyClose")));
    test::settle(window.get());
    // Closing has to clear the view's flag as well as the host's presentation.
    EXPECT_FALSE(screen.isPrivacyOpen());
    EXPECT_FALSE(window->host()->isPresenting());

    // A click on the backdrop dismisses it too, and it can be opened again.
    screen.setPrivacyOpen(true);
    test::settle(window.get());
    // Closes the dialog from the host's side, without the close button, so the view has to learn
    // of it and reset its own flag.
    window->host()->dismissCurrent();
    test::settle(window.get());
    EXPECT_FALSE(screen.isPrivacyOpen());
    test::click(find(QStringLiteral("privacyButton")));
    // The flag is set by the click itself, so no settling is needed before reading it.
    EXPECT_TRUE(screen.isPrivacyOpen());
}

} // namespace
