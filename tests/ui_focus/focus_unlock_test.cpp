/*
 * Drives the two ways out of a locked focus session, the password dialog and the penalty dialog,
 * through real widgets over the fixture's store. A test builds the screen with lockedView, opens a
 * dialog from the session panel, fills in the challenge, submits it and waits for the store's
 * answer. A correct answer in the password dialog ends the session; in the penalty dialog it only
 * starts a simulated payment, whose outcome arrives when runLater has moved time on by 1100 and
 * depends on draw. Both dialogs work on the one unlock attempt held by the store, which is why
 * many tests check store->unlock() as well as the widgets.
 */
#include "focus_view_fixture.h"

#include "ui/focus/focus_dialogs.h"
#include "ui/focus/session_panel.h"
#include "ui/kit/chip.h"
#include "ui/kit/text_button.h"
#include "ui/kit/text_label.h"
#include "ui/unlock/unlock_challenge_fields.h"
#include "ui_support/announcements.h"
#include "ui_support/widget_probe.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

using namespace tolvane;

namespace {

// Starts from a running Strict session that cannot simply be stopped. The dialog accessors ask the
// view on each call, so they must not be used before lockedView or after a test has deleted the
// view.
class FocusUnlockTest : public test::FocusViewTest {
protected:
    // The delay counts only when Delay is among the mechanisms: with the default Password alone,
    // the confirm button is enabled at once despite the 30.
    FocusView& lockedView(std::vector<UnlockMechanism> mechanisms = {UnlockMechanism::Password}, qint64 delay = 30)
    {
        AppState state = runningState(ProtectionLevel::Strict, true, 100);
        state.settings.unlockPolicy = UnlockPolicy{std::move(mechanisms), delay, 3}.normalized();
        state.settings.forcedFocus = true;
        return makeView(state);
    }
    // Searches inside the given fields, because each dialog has its own set and a search from the
    // window could find the other dialog's status.
    QString status(UnlockChallengeFields* fields)
    {
        return fields->findChild<TextLabel*>(QStringLiteral("unlockStatus"))->sourceText();
    }
    PenaltyDialog* penalty() { return view->unlockDialog(); }
    PasswordDialog* password() { return view->passwordDialog(); }
    // Submits the challenge and returns once the store has answered it. After a correct answer the
    // state is Processing, not yet Success or Fail; a wrong one leaves it Idle. The outcome needs
    // a separate runLater.
    void pay()
    {
        click(penalty()->payButton());
        waitForAnswer();
    }
};

} // namespace

// A refused password keeps the dialog, its text and the session; an accepted one ends the session,
// drops the attempt and empties the field.
TEST_F(FocusUnlockTest, PasswordDialogWrongThenRightEndsTheForcedSession)
{
    lockedView();
    click(view->sessionPanel()->passwordButton());
    ASSERT_TRUE(shown(password()));
    UnlockChallengeFields* fields = password()->fields();
    EXPECT_TRUE(password()->confirmButton()->isEnabled());
    type(fields->passwordInput(), QStringLiteral("wrong"));
    click(password()->confirmButton());
    waitForAnswer();
    EXPECT_EQ(status(fields), QStringLiteral("解锁密码错误"));
    EXPECT_TRUE(shown(password()));
    EXPECT_EQ(fields->password(), QStringLiteral("wrong"));
    EXPECT_TRUE(store->state().focusSession.isActive());
    // Comparing the whole list also proves that one submission reports one failure. Its wording
    // differs from the status line in the dialog.
    EXPECT_EQ(failures, std::vector<QString>{QStringLiteral("密码错误")});

    // The refused text is still in the field and type() does not clear it, so without this the two
    // passwords would be joined.
    fields->passwordInput()->clear();
    type(fields->passwordInput(), QStringLiteral("right"));
    click(password()->confirmButton());
    waitForAnswer();
    EXPECT_FALSE(store->state().focusSession.isActive());
    EXPECT_FALSE(store->unlock().has_value());
    EXPECT_FALSE(shown(password()));
    // The fields can still be read because the dialog is hidden, not destroyed.
    EXPECT_TRUE(fields->password().isEmpty());
}

// From the keyboard: the dialog takes the focus into its field and is a panel named by its title; a wrong
// password is told and sends the focus back to the field with the text selected, where Return submits as
// 确认终止 does; the session's end gives the focus to the idle panel, not to the window's first control.
TEST_F(FocusUnlockTest, TheKeyboardEndsTheSessionThroughThePasswordDialog)
{
    lockedView();
    TextButton* opener = view->sessionPanel()->passwordButton();
    // The opener must hold the focus before the key press, as it would for someone who reached it
    // with Tab.
    opener->setFocus(Qt::TabFocusReason);
    QTest::keyClick(opener, Qt::Key_Space);
    UnlockChallengeFields* fields = password()->fields();
    QLineEdit* input = fields->passwordInput();
    ASSERT_EQ(QApplication::focusWidget(), input);
    QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(password());
    EXPECT_EQ(dialog->role(), QAccessible::Dialog);
    EXPECT_EQ(dialog->text(QAccessible::Name), QStringLiteral("输入密码终止"));

    type(input, QStringLiteral("wrong"));
    QTest::keyClick(input, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), password()->confirmButton());
    // Created only now, so that nothing announced while the dialog opened is counted below.
    test::Announcements announcements;
    QTest::keyClick(password()->confirmButton(), Qt::Key_Space);
    waitForAnswer();
    EXPECT_EQ(announcements.heard(), QStringList{QStringLiteral("解锁密码错误")});
    EXPECT_EQ(QApplication::focusWidget(), input);
    EXPECT_EQ(input->selectedText(), QStringLiteral("wrong"));
    EXPECT_TRUE(store->state().focusSession.isActive());

    QTest::keyClick(input, Qt::Key_Return); // the same wrong password again, told again
    waitForAnswer();
    EXPECT_EQ(announcements.heard().size(), 2);
    EXPECT_EQ(failures.size(), 2u);

    // No clear() is needed here: the refusal selected the old text, so the first character typed
    // replaces it.
    type(input, QStringLiteral("right"));
    EXPECT_EQ(fields->password(), QStringLiteral("right"));
    QTest::keyClick(input, Qt::Key_Return);
    waitForAnswer();
    EXPECT_FALSE(store->state().focusSession.isActive());
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    // isAncestorOf is false for the widget itself, so the picker is compared separately from the
    // controls inside it.
    EXPECT_TRUE(view->idlePanel()->modePicker()->isAncestorOf(focused) || focused == view->idlePanel()->modePicker())
        << focused->objectName().toStdString();
}

// The payment from the keyboard: the dialog takes the focus, Return pays, the focus waits on the processing
// line and comes to the first control of the outcome; 完成 leaves it on the 终止 that the release allows.
TEST_F(FocusUnlockTest, TheKeyboardPaysAndTheFocusFollowsTheOutcome)
{
    lockedView();
    TextButton* opener = view->sessionPanel()->penaltyButton();
    opener->setFocus(Qt::TabFocusReason);
    QTest::keyClick(opener, Qt::Key_Space);
    QLineEdit* input = penalty()->fields()->passwordInput();
    ASSERT_EQ(QApplication::focusWidget(), input);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(penalty())->text(QAccessible::Name),
              QStringLiteral("支付罚金 · 解除严格模式"));
    type(input, QStringLiteral("right"));
    QTest::keyClick(input, Qt::Key_Return);
    waitForAnswer();
    ASSERT_EQ(view->payState(), PayState::Processing);
    EXPECT_EQ(QApplication::focusWidget(), find(QStringLiteral("payProcessing")));

    // Below the 0.3 limit, so this payment fails. It is set before runLater delivers the outcome.
    draw = 0.1;
    test::Announcements announcements;
    runLater(1100);
    EXPECT_EQ(QApplication::focusWidget(), find(QStringLiteral("payRetry")));
    // The failure and what to do are told once: 重试 says only its name.
    for (int i = 0; i < 3; ++i)
        view->refresh();
    // Lets queued events run first, so an announcement repeated by the refreshes would show up in
    // the list.
    QCoreApplication::processEvents();
    EXPECT_EQ(announcements.heard(), QStringList{QStringLiteral("支付失败。支付未完成，请重试或更换支付方式。")});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(penalty()->isAncestorOf(QApplication::focusWidget())); // back in the input stage
    draw = 0.9;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Walks with Tab instead of counting stops, so the order of the controls may change. The walk
    // also ends when the focus leaves the dialog.
    while (QApplication::focusWidget() != penalty()->payButton() &&
           penalty()->isAncestorOf(QApplication::focusWidget()))
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(penalty()->payButton(), Qt::Key_Space);
    waitForAnswer();
    runLater(1100);
    ASSERT_EQ(view->payState(), PayState::Success);
    EXPECT_EQ(QApplication::focusWidget(), find(QStringLiteral("payDone")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_FALSE(shown(penalty()));
    EXPECT_EQ(QApplication::focusWidget(), view->sessionPanel()->stopButton());
}

// 取消 gives the focus back to the button that opened the dialog.
TEST_F(FocusUnlockTest, CancelGivesTheFocusBackToTheOpener)
{
    lockedView();
    TextButton* opener = view->sessionPanel()->passwordButton();
    opener->setFocus(Qt::TabFocusReason);
    QTest::keyClick(opener, Qt::Key_Space);
    TextButton* cancel = find<TextButton>(QStringLiteral("passwordCancel"));
    cancel->setFocus(Qt::TabFocusReason);
    QTest::keyClick(cancel, Qt::Key_Space);
    EXPECT_FALSE(shown(password()));
    EXPECT_EQ(QApplication::focusWidget(), opener);
}

// With Text as the only mechanism the password field stays hidden and the copied phrase alone
// unlocks the session.
TEST_F(FocusUnlockTest, PhraseMechanismEndsWithTheCopiedPhrase)
{
    lockedView({UnlockMechanism::Text});
    click(view->sessionPanel()->passwordButton());
    UnlockChallengeFields* fields = password()->fields();
    EXPECT_FALSE(shown(fields->passwordInput()));
    ASSERT_TRUE(shown(fields->copyInput()));
    type(fields->copyInput(), QStringLiteral("not it"));
    click(password()->confirmButton());
    waitForAnswer();
    EXPECT_EQ(status(fields), QStringLiteral("解锁短语不正确，请按原样抄写"));
    fields->copyInput()->clear();
    // The phrase is read from the store after the refusal, so it is the one the current challenge
    // expects.
    type(fields->copyInput(), store->unlock()->challenge.phrase);
    click(password()->confirmButton());
    waitForAnswer();
    EXPECT_FALSE(store->state().focusSession.isActive());
}

// One waiting time serves both dialogs. With a delay of 5 the buttons are still off after 4 and
// come on at 5.
TEST_F(FocusUnlockTest, WaitingTimeKeepsBothConfirmationsOffUntilItRunsOut)
{
    lockedView({UnlockMechanism::Delay}, 5);
    click(view->sessionPanel()->penaltyButton());
    click(view->sessionPanel()->passwordButton());
    EXPECT_FALSE(penalty()->payButton()->isEnabled());
    EXPECT_FALSE(password()->confirmButton()->isEnabled());
    advance(4);
    EXPECT_FALSE(penalty()->payButton()->isEnabled());
    advance(1);
    EXPECT_TRUE(penalty()->payButton()->isEnabled());
    EXPECT_TRUE(password()->confirmButton()->isEnabled());
    // Nothing has been typed: the elapsed wait is the whole challenge when Delay is the only
    // mechanism.
    click(password()->confirmButton());
    waitForAnswer();
    EXPECT_FALSE(store->state().focusSession.isActive());
}

TEST_F(FocusUnlockTest, RepeatedWrongPasswordsReachTheCooldown)
{
    lockedView();
    click(view->sessionPanel()->passwordButton());
    UnlockChallengeFields* fields = password()->fields();
    type(fields->passwordInput(), QStringLiteral("wrong"));
    // The anchors make the whole status match, while the number of seconds left may be any.
    const QRegularExpression cooling(QStringLiteral("^尝试过于频繁 · 请 \\d+ 秒后再试$"));
    bool cooled = false;
    // The wrong text stays in the field after each refusal, so every click submits it again. The
    // loop ends at the first cooldown message and does not fix how many attempts that takes, only
    // that ten are enough.
    for (int i = 0; i < 10 && !cooled; ++i) {
        click(password()->confirmButton());
        waitForAnswer();
        cooled = cooling.match(status(fields)).hasMatch();
    }
    EXPECT_TRUE(cooled) << status(fields).toStdString();
    // Even the right password is refused while the cooldown lasts.
    fields->passwordInput()->clear();
    type(fields->passwordInput(), QStringLiteral("right"));
    click(password()->confirmButton());
    waitForAnswer();
    EXPECT_TRUE(store->state().focusSession.isActive());
    EXPECT_TRUE(cooling.match(status(fields)).hasMatch());
}

// The limit itself counts as failure: a draw of 0.3 fails and 0.31 succeeds.
TEST_F(FocusUnlockTest, PenaltyFailsAtADrawOfExactlyPointThreeAndRetriesWithoutRetyping)
{
    lockedView();
    click(view->sessionPanel()->penaltyButton());
    EXPECT_EQ(find<TextLabel>(QStringLiteral("penaltyLine"))->sourceText(), QStringLiteral("罚金 ¥10"));
    EXPECT_EQ(penalty()->payButton()->title(), QStringLiteral("确认支付 ¥10"));
    EXPECT_EQ(find<TextLabel>(QStringLiteral("paySimulated"))->sourceText(),
              QStringLiteral("模拟支付 · 不会产生任何扣款"));
    type(penalty()->fields()->passwordInput(), QStringLiteral("right"));
    pay();
    EXPECT_EQ(view->payState(), PayState::Processing);
    EXPECT_TRUE(shown(find(QStringLiteral("payProcessing"))));
    EXPECT_EQ(find<TextLabel>(QStringLiteral("payProcessing"))->sourceText(), QStringLiteral("支付处理中…"));

    draw = 0.3;
    // One step short of 1100 the payment is still processing; the next step decides it.
    runLater(1099);
    EXPECT_EQ(view->payState(), PayState::Processing);
    runLater(1);
    EXPECT_EQ(view->payState(), PayState::Fail);
    EXPECT_TRUE(shown(find(QStringLiteral("payFail"))));
    EXPECT_TRUE(store->state().focusSession.forced);

    // Retry returns to the input stage with the same attempt. Its password is already satisfied,
    // so the field is hidden and the next pay() needs no typing.
    click(find(QStringLiteral("payRetry")));
    EXPECT_EQ(view->payState(), PayState::Idle);
    EXPECT_FALSE(shown(penalty()->fields()->passwordInput())); // already satisfied
    draw = 0.31;
    pay();
    runLater(1100);
    EXPECT_EQ(view->payState(), PayState::Success);
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("支付成功 · 严格模式已解除")));
    EXPECT_FALSE(store->state().focusSession.forced);
    // Paying does not end the session. It lifts the forced flag and lowers the protection from
    // Strict to Regret.
    EXPECT_EQ(store->state().focusSession.protection, ProtectionLevel::Regret);
    EXPECT_FALSE(store->unlock().has_value());
    EXPECT_FALSE(shown(view->lockBanner()));
    EXPECT_FALSE(shown(view->sessionPanel()->penaltyButton()));

    click(find(QStringLiteral("payDone")));
    EXPECT_FALSE(shown(penalty()));
    // Closing the dialog after a success must not begin a new attempt.
    EXPECT_FALSE(store->unlock().has_value());
}

// Cancelling after a failed payment hides the dialog but keeps the attempt in the store, unlike
// the password dialog's cancel button, which drops it.
TEST_F(FocusUnlockTest, FailureCancelKeepsTheSatisfiedFlowAndTheChosenMethod)
{
    lockedView();
    click(view->sessionPanel()->penaltyButton());
    click(find(QStringLiteral("payAlipay")));
    EXPECT_TRUE(find<Chip>(QStringLiteral("payAlipay"))->isSelected());
    type(penalty()->fields()->passwordInput(), QStringLiteral("right"));
    pay();
    draw = 0.1;
    runLater(1100);
    click(find(QStringLiteral("payFailCancel")));
    EXPECT_FALSE(shown(penalty()));
    ASSERT_TRUE(store->unlock().has_value());
    EXPECT_TRUE(store->unlock()->challenge.passwordSatisfied);
    EXPECT_TRUE(penalty()->fields()->password().isEmpty()); // the typed password does not outlive the dialog

    click(view->sessionPanel()->penaltyButton());
    EXPECT_TRUE(find<Chip>(QStringLiteral("payAlipay"))->isSelected());
    // The reopened dialog picks up the satisfied attempt, so pay() below works although the typed
    // password was wiped.
    EXPECT_FALSE(shown(penalty()->fields()->passwordInput()));
    draw = 0.9;
    pay();
    EXPECT_EQ(view->payState(), PayState::Processing);
    runLater(1100);
    EXPECT_EQ(view->payState(), PayState::Success);
}

TEST_F(FocusUnlockTest, WrongPasswordKeepsThePenaltyDialogInItsInputStage)
{
    lockedView();
    click(view->sessionPanel()->penaltyButton());
    type(penalty()->fields()->passwordInput(), QStringLiteral("nope"));
    pay();
    EXPECT_EQ(view->payState(), PayState::Idle);
    // No outcome has been scheduled, so a refused password cannot lead to a payment later on.
    EXPECT_TRUE(pending.empty());
    EXPECT_EQ(status(penalty()->fields()), QStringLiteral("解锁密码错误"));
}

// A payment counts only for the session in which it was started.
TEST_F(FocusUnlockTest, OutcomeForAnEndedSessionNeverReleasesALaterOne)
{
    lockedView();
    click(view->sessionPanel()->penaltyButton());
    type(penalty()->fields()->passwordInput(), QStringLiteral("right"));
    pay();
    ASSERT_EQ(view->payState(), PayState::Processing);
    // The session ends (its time ran out) and a new forced one starts before the outcome arrives.
    store->endSession(false);
    EXPECT_FALSE(shown(penalty()));
    store->startFocus(600, FocusMode::Oneoff, QString(), ProtectionLevel::Strict);
    ASSERT_TRUE(store->state().focusSession.forced);
    // This draw would succeed, so a session that stays locked shows that the outcome was discarded
    // and not merely a failed payment.
    draw = 0.99;
    runLater(1100);
    EXPECT_TRUE(store->state().focusSession.forced);
    EXPECT_EQ(store->state().focusSession.protection, ProtectionLevel::Strict);
    EXPECT_NE(store->toast(), std::optional<QString>(QStringLiteral("支付成功 · 严格模式已解除")));
}

// A block wall's "取消" gave up the attempt while the payment was processing; the open dialog begins a new
// one at once. The payment belongs to the attempt it answered, so it releases nothing.
TEST_F(FocusUnlockTest, OutcomeForAnAttemptGivenUpElsewhereReleasesNothing)
{
    lockedView();
    click(view->sessionPanel()->penaltyButton());
    type(penalty()->fields()->passwordInput(), QStringLiteral("right"));
    pay();
    ASSERT_EQ(view->payState(), PayState::Processing);
    store->cancelUnlock();
    // Gives the screen a chance to react to the cancelled attempt before the new one is inspected.
    test::settle(root.get());
    ASSERT_TRUE(store->unlock().has_value());
    // Held as a copy, so the comparison at the end shows whether the late outcome changed the
    // store's challenge.
    const UnlockChallenge replacement = store->unlock()->challenge;
    // The new attempt inherits nothing from the password accepted for the old one.
    EXPECT_FALSE(replacement.passwordSatisfied);
    draw = 0.99;
    runLater(1100);
    EXPECT_TRUE(store->state().focusSession.forced);
    EXPECT_EQ(store->state().focusSession.protection, ProtectionLevel::Strict);
    EXPECT_NE(store->toast(), std::optional<QString>(QStringLiteral("支付成功 · 严格模式已解除")));
    EXPECT_FALSE(shown(penalty()));
    ASSERT_TRUE(store->unlock().has_value());
    EXPECT_TRUE(store->unlock()->challenge == replacement);
}

TEST_F(FocusUnlockTest, OutcomeAfterTheScreenIsGoneDoesNothing)
{
    lockedView();
    click(view->sessionPanel()->penaltyButton());
    type(penalty()->fields()->passwordInput(), QStringLiteral("right"));
    pay();
    // The outcome is still pending at this point. Deleting a child widget also removes it from its
    // parent, so the window will not delete it a second time.
    delete view;
    view = nullptr;
    // Runs the pending outcome with the screen gone; the store is still alive and must stay
    // unchanged.
    runLater(1100);
    EXPECT_TRUE(store->state().focusSession.forced);
}

// Both dialogs are open at once here, and the end of the session has to close them and wipe the
// typed text.
TEST_F(FocusUnlockTest, DialogsCloseWhenTheSessionReturnsToIdle)
{
    lockedView();
    click(view->sessionPanel()->penaltyButton());
    click(view->sessionPanel()->passwordButton());
    type(password()->fields()->passwordInput(), QStringLiteral("secret"));
    store->endSession(false);
    EXPECT_FALSE(shown(penalty()));
    EXPECT_FALSE(shown(password()));
    EXPECT_TRUE(password()->fields()->password().isEmpty());
    // A new locked session must not bring the earlier dialogs back.
    store->startFocus(600, FocusMode::Oneoff, QString(), ProtectionLevel::Strict);
    EXPECT_FALSE(shown(penalty()));
    EXPECT_FALSE(shown(password()));
    EXPECT_FALSE(shown(view->confirmBox()));
}

TEST_F(FocusUnlockTest, AnOpenDialogWithoutAFlowStartsOneWhileLocked)
{
    lockedView();
    click(view->sessionPanel()->passwordButton());
    store->cancelUnlock(); // dropped elsewhere, as the block wall may do
    // Checked without processing events in between: the open dialog starts its new attempt before
    // cancelUnlock returns.
    ASSERT_TRUE(store->unlock().has_value());
    EXPECT_TRUE(shown(password()->fields()->passwordInput()));
    type(password()->fields()->passwordInput(), QStringLiteral("right"));
    click(password()->confirmButton());
    waitForAnswer();
    EXPECT_FALSE(store->state().focusSession.isActive());
}

// The two dialogs have separate input widgets but show the same attempt, so text typed in one
// appears in the other.
TEST_F(FocusUnlockTest, BothDialogsShareTheTypedTextsAndCancelClosesBoth)
{
    lockedView({UnlockMechanism::Password, UnlockMechanism::Text});
    click(view->sessionPanel()->passwordButton());
    // Copies the attempt, since the store's own value may change by the second press.
    const UnlockFlow first = *store->unlock();
    // Time passes between the presses so that a second attempt would not start at the same moment
    // as the first.
    advance(3);
    click(view->sessionPanel()->penaltyButton());
    EXPECT_TRUE(store->unlock()->challenge == first.challenge); // one attempt, started at the first press
    type(penalty()->fields()->passwordInput(), QStringLiteral("abc"));
    type(password()->fields()->copyInput(), QStringLiteral("xyz"));
    EXPECT_EQ(password()->fields()->password(), QStringLiteral("abc"));
    EXPECT_EQ(penalty()->fields()->text(), QStringLiteral("xyz"));
    click(find(QStringLiteral("passwordCancel")));
    EXPECT_FALSE(shown(penalty()));
    EXPECT_FALSE(shown(password()));
    // Cancelling drops the attempt itself, not only the dialogs.
    EXPECT_FALSE(store->unlock().has_value());
    EXPECT_TRUE(penalty()->fields()->password().isEmpty());
}

// The Delay mechanism makes the dialog count down while the password is being typed, and those
// updates must leave the input alone.
TEST_F(FocusUnlockTest, APasswordTypedWhileTicksArriveKeepsItsTextAndCursor)
{
    lockedView({UnlockMechanism::Password, UnlockMechanism::Delay}, 30);
    click(view->sessionPanel()->passwordButton());
    QLineEdit* edit = password()->fields()->passwordInput();
    type(edit, QStringLiteral("rig"));
    edit->setCursorPosition(1);
    for (int i = 0; i < 3; ++i)
        advance(1);
    // The same pointer shows that the field was kept, not rebuilt, on each tick.
    EXPECT_EQ(edit, password()->fields()->passwordInput());
    EXPECT_EQ(edit->text(), QStringLiteral("rig"));
    EXPECT_EQ(edit->cursorPosition(), 1);
    EXPECT_TRUE(edit->hasFocus());
    // The cursor stands after the "r", so the new letter lands there: "rig" becomes "rxig".
    QTest::keyClicks(edit, QStringLiteral("x"));
    EXPECT_EQ(edit->text(), QStringLiteral("rxig"));
}
