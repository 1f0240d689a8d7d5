/*
 * Drives the exceptions dialog and the unlock dialog of the blocklist screen with clicks and key
 * presses, then checks the widgets against the store. Both fixtures build on BlocklistWindowTest
 * for the window, the store and the lookup by object name, so a test opens a state before it uses
 * their helpers. The exceptions tests follow a text from the input field into the rule's list and
 * back out as a chip. The unlock tests lock the list, open the dialog and submit a password; the
 * verdict comes later, so they wait for it before they look at the error line, the lock and the
 * banners.
 */
#include "blocklist_window.h"
#include "protection/keychain_credential_store.h"
#include "ui/blocklist/blacklist_unlock_dialog.h"
#include "ui/blocklist/blocklist_row.h"
#include "ui/blocklist/elided_label.h"
#include "ui/blocklist/exceptions_dialog.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/keyboard_layer.h"
#include "ui/kit/text_button.h"
#include "ui/kit/text_label.h"
#include "ui_support/announcements.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QLineEdit>

using namespace tolvane;

namespace {

// The input and chip helpers serve whichever dialog is open, but stored() reads one fixed rule, so
// it suits only a dialog opened for w2.
class ExceptionsDialogTest : public test::BlocklistWindowTest {
protected:
    // Goes in through the row's own button, so the rule must have a row on the screen: "w2" clicks
    // in the row named rule-w2.
    ExceptionsDialog* openFor(const QString& id)
    {
        test::click(find<BlocklistRow>(QStringLiteral("rule-") + id)->exceptionsButton());
        return modal<ExceptionsDialog>();
    }
    QLineEdit* input() const { return find<QLineEdit>(QStringLiteral("exceptionInputEdit")); }
    // Texts of the visible chips in the order a reader sees them. Child order need not match the
    // layout, so each text is collected with its position and sorted; that lets a test compare the
    // result with the stored list directly.
    QStringList chips() const
    {
        QStringList texts;
        std::vector<std::pair<QPoint, QString>> placed;
        for (QWidget* chip :
             find(QStringLiteral("exceptionChips"))->findChildren<QWidget*>(QStringLiteral("exceptionChip")))
            if (chip->isVisible())
                placed.push_back({chip->pos(), chip->findChild<ElidedLabel*>()->text()});
        // Higher line first, then left to right: chips at (90,0), (0,30) and (0,0) come out as
        // (0,0), (90,0), (0,30).
        std::sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
            return a.first.y() != b.first.y() ? a.first.y() < b.first.y() : a.first.x() < b.first.x();
        });
        for (const auto& [pos, text] : placed)
            texts.append(text);
        return texts;
    }
    // Index 1 is w2 in the state these tests open. The session test works on w1 and reads index 0
    // itself.
    const QStringList& stored() const { return store->state().blocklist.websites.at(1).exceptions; }
    // setText replaces what an earlier call left in the field, so a blank text that stayed there
    // does not end up in front of the next one.
    void add(const QString& text)
    {
        input()->setText(text);
        QTest::keyClick(input(), Qt::Key_Return);
        test::settle(root.get());
    }
};

} // namespace

TEST_F(ExceptionsDialogTest, AddsAndRemovesAtOnce)
{
    open(withRules());
    openFor(QStringLiteral("w2"));
    EXPECT_EQ(find<ElidedLabel>(QStringLiteral("exceptionsPattern"))->text(), QStringLiteral("*.douyin.com"));
    EXPECT_TRUE(find(QStringLiteral("noExceptions"))->isVisible());
    EXPECT_EQ(find<TextLabel>(QStringLiteral("noExceptions"))->text(), QStringLiteral("暂无例外"));

    // Nothing but spaces is no exception: the list stays empty and so does the chip area.
    add(QStringLiteral("   "));
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_EQ(input()->text(), QStringLiteral("   ")); // a blank text stays in the field
    // The blanks and the tab around the text are cut off, while its capitals are kept.
    add(QStringLiteral("  Live.Douyin.com\t"));
    EXPECT_EQ(stored(), QStringList{"Live.Douyin.com"});
    EXPECT_TRUE(input()->text().isEmpty());
    add(QStringLiteral("a.douyin.com,b.douyin.com")); // one exception, comma and all
    // Submitted with the button this time, not with Return, so both ways in are covered.
    input()->setText(QStringLiteral("Live.Douyin.com"));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("addExceptionButton"))); // a duplicate is dropped, the field emptied
    EXPECT_TRUE(input()->text().isEmpty());
    EXPECT_EQ(stored(), (QStringList{"Live.Douyin.com", "a.douyin.com,b.douyin.com"}));
    EXPECT_EQ(chips(), stored());
    EXPECT_FALSE(find(QStringLiteral("noExceptions"))->isVisible());
    // The row behind the dialog follows along: its button counts the two exceptions now stored.
    EXPECT_EQ(find<BlocklistRow>(QStringLiteral("rule-w2"))->exceptionsButton()->title(), QStringLiteral("例外 · 2"));

    // Index 0 is taken to be the chip of the first exception; the check after the click, that only
    // the text with the comma is left, holds it to that.
    QWidget* first =
        find(QStringLiteral("exceptionChips"))->findChildren<QWidget*>(QStringLiteral("exceptionChip")).at(0);
    test::click(first->findChild<IconButton*>(QStringLiteral("removeException")));
    test::settle(root.get());
    EXPECT_EQ(stored(), QStringList{"a.douyin.com,b.douyin.com"});
    EXPECT_EQ(chips(), stored());

    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("doneButton")));
    EXPECT_EQ(modal(), nullptr);
}

TEST_F(ExceptionsDialogTest, ManyChipsWrapInsideTheDialog)
{
    // w2 starts without exceptions, so the twelve appended here are all there is, and the chip
    // count must be exactly 12.
    AppState state = withRules();
    for (int i = 0; i < 12; ++i)
        state.blocklist.websites[1].exceptions.append(QStringLiteral("sub%1.douyin.com").arg(i));
    open(state);
    ExceptionsDialog* dialog = openFor(QStringLiteral("w2"));
    QList<QWidget*> placed =
        find(QStringLiteral("exceptionChips"))->findChildren<QWidget*>(QStringLiteral("exceptionChip"));
    ASSERT_EQ(placed.size(), 12);
    // mapTo carries the chip's far corner into the dialog's coordinates; its x is the right edge,
    // which may touch the dialog's width but not pass it.
    for (QWidget* chip : placed)
        EXPECT_LE(chip->mapTo(dialog, QPoint(chip->width(), chip->height())).x(), dialog->width());
    // A last chip lower than the first proves there are at least two lines. The width check alone
    // would also pass if the chips were squeezed into one.
    EXPECT_GT(placed.last()->y(), placed.first()->y());
    // The extra lines must not push the button out at the bottom: its top plus 28 pixels still has
    // to fit the dialog's height.
    EXPECT_LE(find(QStringLiteral("doneButton"))->mapTo(dialog, QPoint(0, 0)).y() + 28, dialog->height());
}

TEST_F(ExceptionsDialogTest, ASessionStartingWhileOpenDisablesEditing)
{
    open(withRules());
    openFor(QStringLiteral("w1"));
    // Looked up anew at each use, so no pointer is kept across the start and end of the session.
    const auto notice = [&] { return find<TextLabel>(QStringLiteral("exceptionsLockNotice")); };
    // The notice exists from the start and is only hidden, which is why it can be found before
    // there is a session.
    ASSERT_NE(notice(), nullptr);
    EXPECT_FALSE(notice()->isVisible());
    startSession();
    // Locked, and the dialog says so in one line.
    EXPECT_TRUE(notice()->isVisible());
    EXPECT_EQ(notice()->text(), QStringLiteral("专注进行中 · 例外已锁定，不可添加或移除。"));
    EXPECT_FALSE(input()->isEnabled());
    EXPECT_FALSE(find(QStringLiteral("addExceptionButton"))->isEnabled());
    for (QWidget* chip :
         find(QStringLiteral("exceptionChips"))->findChildren<QWidget*>(QStringLiteral("exceptionChip")))
        EXPECT_FALSE(chip->findChild<IconButton*>()->isEnabled());
    // A copy, not a reference: compared with a reference into the store, the list would be
    // compared with itself and the check could not fail.
    const QStringList before = store->state().blocklist.websites[0].exceptions;
    input()->setText(QStringLiteral("x.weibo.com")); // even typed in, Return adds nothing
    QTest::keyClick(input(), Qt::Key_Return);
    // A disabled Qt widget ignores key events, so Return alone would not show that the dialog
    // itself refuses. Calling add() directly does.
    modal<ExceptionsDialog>()->add();
    test::settle(root.get());
    EXPECT_EQ(store->state().blocklist.websites[0].exceptions, before);

    // The dialog has stayed open throughout and must become editable again without being reopened.
    store->endSession(false);
    test::settle(root.get());
    EXPECT_TRUE(input()->isEnabled());
    EXPECT_FALSE(notice()->isVisible());
}

TEST_F(ExceptionsDialogTest, GoesAwayWithItsRuleAndByTheBackdrop)
{
    open(withRules());
    openFor(QStringLiteral("w1"));
    // Removed through the store, not by a click in the dialog, so the dialog has to notice by
    // itself that its rule is gone.
    store->removeBlocklistItem(BlocklistTab::Websites, QStringLiteral("w1"));
    EXPECT_EQ(modal(), nullptr);
    openFor(QStringLiteral("w2"));
    host->dismissCurrent();
    EXPECT_EQ(modal(), nullptr);
    openFor(QStringLiteral("w3")); // opens again for another rule
    EXPECT_EQ(find<ElidedLabel>(QStringLiteral("exceptionsPattern"))->text(), QStringLiteral("短视频"));
}

namespace {

// Unlocking is not finished when the key press returns, so tests go through submit() or wait for
// the lock themselves.
class UnlockDialogTest : public test::BlocklistWindowTest {
protected:
    // A fatal failure inside press() only leaves press(), and ASSERT macros need a function
    // returning void. The failure is therefore passed on as null, which callers check before they
    // use the dialog.
    BlacklistUnlockDialog* openDialog()
    {
        press(QStringLiteral("unlockEditButton"));
        if (HasFatalFailure())
            return nullptr;
        return modal<BlacklistUnlockDialog>();
    }
    QLineEdit* password() const { return find<QLineEdit>(QStringLiteral("unlockPasswordEdit")); }
    TextButton* unlockButton() const { return find<TextButton>(QStringLiteral("unlockButton")); }
    TextLabel* error() const { return find<TextLabel>(QStringLiteral("unlockError")); }
    // Returns once the check is over and the window has caught up, so the error line or the closed
    // dialog can be looked at straight away. It can fail fatally on a timeout, hence the
    // ASSERT_NO_FATAL_FAILURE around the calls.
    void submit(BlacklistUnlockDialog* dialog, const QString& text)
    {
        password()->setText(text);
        QTest::keyClick(password(), Qt::Key_Return);
        ASSERT_TRUE(test::waitUntil([&] { return !dialog->isChecking(); }));
        test::settle(root.get());
    }
};

} // namespace

TEST_F(UnlockDialogTest, RightWrongAndThrottledPasswords)
{
    open(withRules());
    lockWithPassword(QStringLiteral("right"));
    BlacklistUnlockDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(password()->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(unlockButton()->isEnabled());
    QTest::keyClick(password(), Qt::Key_Return); // empty: nothing
    EXPECT_FALSE(dialog->isChecking());
    EXPECT_FALSE(error()->isVisible());

    // Differs from the password only in its capital, so this also shows that case counts.
    ASSERT_NO_FATAL_FAILURE(submit(dialog, QStringLiteral("Right")));
    EXPECT_TRUE(error()->isVisible());
    EXPECT_EQ(error()->text(), QStringLiteral("解锁密码错误"));
    EXPECT_TRUE(password()->text().isEmpty());
    EXPECT_FALSE(unlockButton()->isEnabled());
    EXPECT_EQ(failures, std::vector<QString>{QStringLiteral("密码错误")});
    // With "Right" before them these make three wrong attempts. The third still gets the ordinary
    // error; the one after it runs into the cooldown.
    ASSERT_NO_FATAL_FAILURE(submit(dialog, QStringLiteral("wrong")));
    ASSERT_NO_FATAL_FAILURE(submit(dialog, QStringLiteral("wrong")));
    EXPECT_EQ(error()->text(), QStringLiteral("解锁密码错误"));
    // The attempt tracker cools down now: even the right password is refused, with its text.
    ASSERT_NO_FATAL_FAILURE(submit(dialog, QStringLiteral(" right")));
    EXPECT_EQ(error()->text(), QStringLiteral("尝试过于频繁 · 请 30 秒后再试"));
    EXPECT_EQ(password()->text(), QStringLiteral(" right")); // nothing was checked: kept for the next try
    EXPECT_TRUE(unlockButton()->isEnabled());
    EXPECT_TRUE(store->blacklistLocked());
    EXPECT_EQ(modal(), dialog);
    // Still three after four submissions: the refused attempt is not reported as a wrong password.
    EXPECT_EQ(failures.size(), 3u);

    // One second past the 30 the message names, so the next attempt is judged again.
    advance(std::chrono::seconds(31));
    // Passed on as typed; the store trims it as it did when the password was set.
    ASSERT_NO_FATAL_FAILURE(submit(dialog, QStringLiteral(" right\t")));
    EXPECT_FALSE(store->blacklistLocked());
    EXPECT_EQ(modal(), nullptr);
    EXPECT_FALSE(find(QStringLiteral("passwordBanner"))->isVisible());
    EXPECT_TRUE(find(QStringLiteral("addButton"))->isEnabled());
    EXPECT_TRUE(find<BlocklistRow>(QStringLiteral("rule-w1"))->deleteButton()->isEnabled());
}

// From the keyboard: each refusal is announced once, by the window (a notice inside the dialog would bring the
// window and the dialog again before it), and the right password leaves the focus on the screen
// although the 解锁编辑 that opened the dialog has gone with the lock.
TEST_F(UnlockDialogTest, RefusalsAreAnnouncedAndTheRightPasswordLeavesTheFocusOnTheScreen)
{
    open(withRules());
    lockWithPassword(QStringLiteral("right"));
    // Kept until the end, where the button must be hidden: focus cannot simply go back to it.
    QWidget* opener = find(QStringLiteral("unlockEditButton"));
    opener->setFocus(Qt::TabFocusReason);
    QTest::keyClick(opener, Qt::Key_Space);
    BlacklistUnlockDialog* dialog = modal<BlacklistUnlockDialog>();
    ASSERT_NE(dialog, nullptr);
    // Heard as it opens: its title, then what it asks.
    QAccessibleInterface* layer = QAccessible::queryAccessibleInterface(KeyboardLayer::topLayer(dialog));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->text(QAccessible::Name), QStringLiteral("解锁黑名单"));
    EXPECT_EQ(layer->text(QAccessible::Description),
              QStringLiteral("黑名单已锁定。输入解锁密码后才能增删或关闭规则，本次运行期间有效。"));
    // Created once the dialog is open, so what is said on opening is not in the list.
    test::Announcements announcements;
    ASSERT_NO_FATAL_FAILURE(submit(dialog, QStringLiteral("wrong")));
    EXPECT_EQ(announcements.heard(), QStringList{QStringLiteral("解锁密码错误")});
    ASSERT_NO_FATAL_FAILURE(submit(dialog, QStringLiteral("wrong")));
    // The list grows with each refusal. Two entries of the same text show that a repeated error is
    // spoken again and not swallowed as unchanged.
    EXPECT_EQ(announcements.heard(), (QStringList{QStringLiteral("解锁密码错误"), QStringLiteral("解锁密码错误")}));
    EXPECT_EQ(announcements.heardInsideADialog(), QStringList());

    ASSERT_NO_FATAL_FAILURE(submit(dialog, QStringLiteral("right")));
    ASSERT_FALSE(store->blacklistLocked());
    EXPECT_FALSE(opener->isVisible());
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr) << "nothing has the focus";
    QWidget* tabs = find(QStringLiteral("blocklistTabs"));
    // Either the tab bar itself or a control inside it may hold the focus.
    EXPECT_TRUE(focused == tabs || tabs->isAncestorOf(focused)) << focused->objectName().toStdString();
}

// Credentials that cannot be read (a keyring not answering) judge no password: the dialog says so, as the
// toast does, and keeps what was typed.
TEST_F(UnlockDialogTest, UnreadableCredentialsAreSaidSoAndKeepTheTypedPassword)
{
    const QString path = home.file(QStringLiteral("credentials.json"));
    ASSERT_TRUE(QDir().mkpath(path)); // a folder where the file should be
    PasswordManager unreadable(300, std::make_unique<CredentialStore>(path, nullptr));
    // Makes sure the folder really causes a failed load; otherwise the test would go on with
    // readable credentials and prove nothing.
    ASSERT_TRUE(unreadable.loadFailed());
    AppState state = withRules();
    // The setting is put into the state directly, since the unreadable manager has no password to
    // lock with.
    state.settings.lockBlacklist = true;
    open(state);
    store->setPasswordManager(&unreadable);
    // Emitted by hand after the swap, so that listeners look at the lock again with the new
    // manager in place.
    Q_EMIT store->passwordChanged();
    ASSERT_TRUE(store->blacklistLocked());
    BlacklistUnlockDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);

    ASSERT_NO_FATAL_FAILURE(submit(dialog, QStringLiteral("right")));
    EXPECT_EQ(error()->text(), QStringLiteral("暂时无法验证解锁密码，请稍后再试"));
    EXPECT_TRUE(error()->isVisible());
    EXPECT_EQ(password()->text(), QStringLiteral("right"));
    EXPECT_TRUE(unlockButton()->isEnabled());
    // A password that could not be checked is not counted as a wrong one.
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(modal(), dialog);
    store->setPasswordManager(&passwords); // before the local manager goes
}

TEST_F(UnlockDialogTest, CancelLeavesTheLockAndDuringASessionOnlyTheBannerGoes)
{
    open(withRules());
    lockWithPassword();
    openDialog();
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("cancelButton")));
    EXPECT_EQ(modal(), nullptr);
    EXPECT_TRUE(store->blacklistLocked());

    // From here two locks hold at once, the password's and the session's.
    startSession();
    BlacklistUnlockDialog* dialog = openDialog(); // "解锁编辑" works during a session too
    ASSERT_NE(dialog, nullptr);
    password()->setText(QStringLiteral("right"));
    test::click(unlockButton());
    // Waits for the lock itself to go, as this path clicks the button and does not use submit().
    ASSERT_TRUE(test::waitUntil([&] { return !store->blacklistLocked(); }));
    test::settle(root.get());
    EXPECT_FALSE(find(QStringLiteral("passwordBanner"))->isVisible());
    EXPECT_TRUE(find(QStringLiteral("lockBanner"))->isVisible());
    // With the password lock gone and the session still running, rules may be added but not
    // deleted.
    EXPECT_TRUE(find(QStringLiteral("addButton"))->isEnabled());
    EXPECT_FALSE(find<BlocklistRow>(QStringLiteral("rule-w1"))->deleteButton()->isEnabled());
}
