// Renders the screen in each of its pictures, in both themes; the grabs are kept with TOLVANE_TEST_GRABS.
#include "focus_view_fixture.h"

#include "ui/focus/focus_dialogs.h"
#include "ui/focus/session_panel.h"
#include "ui/kit/palette_context.h"
#include "ui/kit/text_button.h"
#include "ui_support/widget_probe.h"

using namespace tolvane;

namespace {

class FocusLooks : public test::FocusViewTest {
protected:
    void both(const QString& name)
    {
        for (AppTheme theme : {AppTheme::Light, AppTheme::Dark}) {
            setTheme(theme);
            grab(name + (theme == AppTheme::Light ? QStringLiteral("-light") : QStringLiteral("-dark")));
        }
    }
};

} // namespace

TEST_F(FocusLooks, Scenes)
{
    AppState state = AppState::seeded();
    makeView(state);
    both(QStringLiteral("idle-pomodoro"));
    store->setFocusConfig([](FocusConfig& c) { c.mode = FocusMode::Oneoff; });
    both(QStringLiteral("idle-oneoff"));
    store->setFocusConfig([](FocusConfig& c) { c.mode = FocusMode::Schedule; });
    both(QStringLiteral("idle-schedule"));
    click(find(QStringLiteral("scheduleAdd")));
    both(QStringLiteral("drawer"));
}

TEST_F(FocusLooks, RunningScenes)
{
    AppState state = runningState(ProtectionLevel::Regret, true, 20);
    state.focusSession.tampered = true;
    makeView(state);
    both(QStringLiteral("running-forced"));
    click(view->sessionPanel()->penaltyButton());
    click(view->sessionPanel()->passwordButton());
    click(view->sessionPanel()->stopButton());
    both(QStringLiteral("dialogs"));

    AppState plain = runningState(ProtectionLevel::Regret, false, 5);
    plain.focusSession.mode = FocusMode::Pomodoro;
    plain.focusSession.pomodoroCount = 2;
    makeView(plain);
    both(QStringLiteral("running-regret"));

    AppState breaking = runningState(ProtectionLevel::Strict, false, 0);
    breaking.focusSession.state = FocusState::Break;
    breaking.focusSession.phase = FocusPhase::Break;
    breaking.focusSession.mode = FocusMode::Pomodoro;
    breaking.focusSession.breakSec = 300;
    breaking.focusSession.remainingSec = 200;
    breaking.focusSession.pomodoroCount = 1;
    makeView(breaking);
    both(QStringLiteral("break-strict"));
}
