/*
 * Checks what the focus screen drops and what it keeps when the user leaves it for another screen
 * and comes back. Each test opens a MainWindow on the focus screen, leaves something unfinished
 * there, calls switchAwayAndBack and then reads the view, the modal host and the store. Three of
 * the tests first call hideToTrayAndShow as a contrast, because hiding the whole window must not
 * clear anything. The page object survives the switch, so unfinished input has to be cleared
 * inside the same view, while a running session or a payment under way goes on.
 */
#include "focus_fixture.h"
#include "ui/focus/duration_option_list.h"
#include "ui/focus/focus_dialogs.h"
#include "ui/focus/focus_settings_card.h"
#include "ui/focus/focus_view.h"
#include "ui/focus/idle_panel.h"
#include "ui/focus/schedule_card.h"
#include "ui/focus/session_panel.h"
#include "ui/kit/chip.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/modal_host.h"
#include "ui/kit/text_button.h"
#include "ui/shell/main_window.h"
#include "ui/unlock/unlock_challenge_fields.h"
#include "ui_support/widget_probe.h"

#include <QLineEdit>
#include <QTest>

using namespace tolvane;

namespace {

// The focus screen in the real window, with the fixture's seams, so a switch to another screen and back
// goes through the window's own screen switch.
class FocusScreenSwitchTest : public test::FocusFixture {
protected:
    // The ASSERT in here only leaves this helper, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop the test before a null view is used.
    void open(AppState state)
    {
        // Set before the store takes the state, so the window starts on the focus page whatever
        // view the caller's state names.
        state.view = ViewID::Focus;
        makeStore(std::move(state));
        RootView::Options options;
        options.timers = &timers;
        // Only the focus page is built here, to hand it the fixture's seams; other pages come from
        // the ordinary createScreen.
        options.screens = [this](ViewID id, StateStore& s, QWidget* parent) -> QWidget* {
            if (id == ViewID::Focus)
                return new FocusView(s, *ModalHost::of(parent), parent, seams());
            return createScreen(id, s, parent);
        };
        window = std::make_unique<MainWindow>(*store, options);
        window->show();
        test::settle(window.get());
        view = qobject_cast<FocusView*>(window->root().page(ViewID::Focus));
        ASSERT_TRUE(view);
    }
    // A forced strict session, 100 seconds in, with the password as its only unlock mechanism.
    // Stopping is closed to it, so the penalty and password buttons are the way out.
    AppState lockedState() const
    {
        AppState state = runningState(ProtectionLevel::Strict, true, 100);
        state.settings.unlockPolicy = UnlockPolicy{{UnlockMechanism::Password}, 0, 3}.normalized();
        state.settings.forcedFocus = true;
        return state;
    }
    void click(QWidget* widget)
    {
        ASSERT_TRUE(widget);
        ASSERT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
        test::click(widget);
        test::settle(window.get());
    }
    // The keys add to what the field already holds, so a test that needs an exact text must start
    // from an empty field.
    void type(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }
    void switchAwayAndBack()
    {
        store->navigate(ViewID::Blocklist);
        test::settle(window.get());
        EXPECT_FALSE(modals().isPresenting());
        EXPECT_FALSE(modals().isVisible()); // nothing of the focus screen stays over the blocklist
        store->navigate(ViewID::Focus);
        test::settle(window.get());
        // The same page must come back. A freshly built one would start clean and make the checks
        // that follow prove nothing.
        ASSERT_EQ(window->root().page(ViewID::Focus), view);
    }
    // Hiding the window also hides the focus view inside it, so a view that cleared itself on any
    // hide would fail the checks made after this.
    void hideToTrayAndShow()
    {
        window->hide();
        test::settle(window.get());
        window->show();
        test::settle(window.get());
    }
    ModalHost& modals() const { return *window->root().modalHost(); }
    PenaltyDialog* penalty() const { return view->unlockDialog(); }
    PasswordDialog* password() const { return view->passwordDialog(); }
    void pay()
    {
        ASSERT_NO_FATAL_FAILURE(click(penalty()->payButton()));
        // The outcome of the password check has to be back in the view before payState is read,
        // hence the wait first and the turns of the event loop after it.
        store->waitForPasswordWork();
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
        test::settle(window.get());
    }

    // Declared in the derived class, so it is destroyed before the base fixture's store and
    // timers, which the window refers to.
    std::unique_ptr<MainWindow> window;
    // Owned by the window. It dangles after window.reset() until open sets it again.
    FocusView* view = nullptr;
};

} // namespace

TEST_F(FocusScreenSwitchTest, AnEditedPresetAndATypedThemeDoNotOutliveASwitch)
{
    AppState state;
    state.focusConfig.mode = FocusMode::Oneoff;
    ASSERT_NO_FATAL_FAILURE(open(state));
    IdlePanel* idle = view->idlePanel();
    FocusSettingsCard* card = idle->settingsCard();
    ASSERT_NO_FATAL_FAILURE(click(idle->oneoffPresets()->options().at(1)->editButton()));
    ASSERT_NO_FATAL_FAILURE(click(card->addChip()));
    type(card->themeInput(), QStringLiteral("deep"));
    ASSERT_EQ(idle->editingIndex(), std::optional<qsizetype>(1));
    ASSERT_TRUE(card->isAddingTheme());

    hideToTrayAndShow(); // no switch: all of it stays
    EXPECT_EQ(idle->editingIndex(), std::optional<qsizetype>(1));
    EXPECT_TRUE(card->isAddingTheme());
    EXPECT_EQ(card->themeInput()->text(), QStringLiteral("deep"));

    ASSERT_NO_FATAL_FAILURE(switchAwayAndBack());
    EXPECT_EQ(idle->editingIndex(), std::nullopt);
    EXPECT_FALSE(idle->oneoffPresets()->options().at(1)->isEditing());
    EXPECT_FALSE(card->isAddingTheme());
    EXPECT_FALSE(card->themeInput()->isVisible());
    // Opening the input again shows whether the text was really cleared: a hidden field could
    // still hold "deep".
    ASSERT_NO_FATAL_FAILURE(click(card->addChip()));
    EXPECT_TRUE(card->themeInput()->text().isEmpty());
    EXPECT_EQ(store->state().themes, AppState().themes); // nothing was added on the way
}

TEST_F(FocusScreenSwitchTest, TheScheduleDrawerLeavesWithTheScreen)
{
    AppState state;
    state.focusConfig.mode = FocusMode::Schedule;
    ASSERT_NO_FATAL_FAILURE(open(state));
    ASSERT_NO_FATAL_FAILURE(click(view->idlePanel()->scheduleCard()->addButton()));
    ASSERT_TRUE(view->isScheduleDrawerOpen());
    ASSERT_TRUE(modals().isPresenting());

    hideToTrayAndShow();
    EXPECT_TRUE(view->isScheduleDrawerOpen());
    EXPECT_TRUE(modals().isPresenting());

    ASSERT_NO_FATAL_FAILURE(switchAwayAndBack());
    EXPECT_FALSE(view->isScheduleDrawerOpen());
    EXPECT_FALSE(modals().isPresenting());
    // The test began with a default AppState, so an equal count means the abandoned drawer saved
    // no schedule.
    EXPECT_EQ(store->state().focusSchedules.size(), AppState().focusSchedules.size());
    // Opened again, it is a new drawer for a new schedule.
    ASSERT_NO_FATAL_FAILURE(click(view->idlePanel()->scheduleCard()->addButton()));
    EXPECT_TRUE(view->isScheduleDrawerOpen());
}

TEST_F(FocusScreenSwitchTest, UnlockDialogsAndTheirTypedTextsCloseWithASwitch)
{
    ASSERT_NO_FATAL_FAILURE(open(lockedState()));
    ASSERT_NO_FATAL_FAILURE(click(view->sessionPanel()->penaltyButton()));
    // Picks the payment method that is not preselected, so that the return to payWechat after the
    // switch can be told from a choice that was kept.
    ASSERT_NO_FATAL_FAILURE(click(penalty()->findChild<Chip*>(QStringLiteral("payAlipay"))));
    ASSERT_NO_FATAL_FAILURE(click(view->sessionPanel()->passwordButton()));
    type(penalty()->fields()->passwordInput(), QStringLiteral("half"));
    ASSERT_TRUE(penalty()->isVisible());
    ASSERT_TRUE(password()->isVisible());
    // Opening the dialogs began an unlock attempt in the store. The switch has to end it too, not
    // just hide the dialogs.
    ASSERT_TRUE(store->unlock().has_value());

    hideToTrayAndShow();
    EXPECT_TRUE(penalty()->isVisible());
    EXPECT_EQ(penalty()->fields()->password(), QStringLiteral("half"));

    ASSERT_NO_FATAL_FAILURE(switchAwayAndBack());
    EXPECT_FALSE(penalty()->isVisible());
    EXPECT_FALSE(password()->isVisible());
    EXPECT_FALSE(store->unlock().has_value()); // the attempt went with its dialogs
    // Dropping the attempt must not release the session: it stays forced.
    EXPECT_TRUE(store->state().focusSession.forced);

    ASSERT_NO_FATAL_FAILURE(click(view->sessionPanel()->penaltyButton()));
    EXPECT_TRUE(penalty()->findChild<Chip*>(QStringLiteral("payWechat"))->isSelected());
    EXPECT_FALSE(penalty()->findChild<Chip*>(QStringLiteral("payAlipay"))->isSelected());
    EXPECT_TRUE(penalty()->fields()->password().isEmpty());
}

TEST_F(FocusScreenSwitchTest, TheStopConfirmationClosesWithASwitch)
{
    ASSERT_NO_FATAL_FAILURE(open(runningState(ProtectionLevel::None, false, 100)));
    ASSERT_NO_FATAL_FAILURE(click(view->sessionPanel()->stopButton()));
    ASSERT_TRUE(view->confirmBox()->isVisible());
    ASSERT_NO_FATAL_FAILURE(switchAwayAndBack());
    EXPECT_FALSE(view->confirmBox()->isVisible());
    // Leaving the screen counts as no answer, so the session runs on.
    EXPECT_TRUE(store->state().focusSession.isActive());
}

// A payment confirmed before the switch is settled all the same; only its dialog is gone.
TEST_F(FocusScreenSwitchTest, APaymentBeingSettledStillSettlesAfterASwitch)
{
    struct Case {
        const char* name;
        double draw;
        bool released;
        bool takenOver = false; // a block wall opens its unlock before the outcome
    };
    const Case cases[] = {
        {"success", 0.9, true}, {"failure", 0.1, false}, {"failure, the attempt taken over", 0.1, false, true}};
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(open(lockedState()));
        ASSERT_NO_FATAL_FAILURE(click(view->sessionPanel()->penaltyButton()));
        type(penalty()->fields()->passwordInput(), QStringLiteral("right"));
        ASSERT_NO_FATAL_FAILURE(pay());
        ASSERT_EQ(view->payState(), PayState::Processing) << c.name;
        ASSERT_NO_FATAL_FAILURE(switchAwayAndBack());
        EXPECT_FALSE(penalty()->isVisible()) << c.name;
        // The view forgets the payment at once, although its outcome is still to come.
        EXPECT_EQ(view->payState(), PayState::Idle) << c.name;

        if (c.takenOver)
            store->beginUnlock();
        // The draw decides the outcome: 0.9 succeeds and 0.1 fails. It is set after paying, and in
        // the second round the 0.9 of the first still stands during pay(), so the failure expected
        // there depends on the draw being read while runLater runs.
        draw = c.draw;
        runLater(1100);
        EXPECT_EQ(store->state().focusSession.forced, !c.released) << c.name;
        // Two truths are compared: the success toast must be there exactly when the session was
        // released. After a failure another toast, or none, passes.
        EXPECT_EQ(store->toast() == std::optional<QString>(QStringLiteral("支付成功 · 严格模式已解除")), c.released)
            << c.name;
        // No satisfied attempt is left behind, and one another screen holds is not taken from it.
        EXPECT_EQ(store->unlock().has_value(), c.takenOver) << c.name;
        EXPECT_FALSE(penalty()->isVisible()) << c.name;
        // The window must go before the next round's open replaces the store it refers to.
        window.reset();
    }
}
