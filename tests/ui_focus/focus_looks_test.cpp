// Renders the screen in each of its pictures, in both themes, and checks what each must show; the grabs
// are kept with TOLVANE_TEST_GRABS.
#include "focus_view_fixture.h"

#include "ui/focus/focus_dialogs.h"
#include "ui/focus/session_panel.h"
#include "ui/kit/modal_host.h"
#include "ui/kit/palette_context.h"
#include "ui/kit/text_button.h"
#include "ui_support/look_checks.h"
#include "ui_support/widget_probe.h"

using namespace tolvane;

namespace {

// The path through both() is set theme, grab, check widgets and texts, then sample one colour.
// PanelsArePaintedInTheirPaletteRoles grabs and samples by itself, since it checks three boxes in
// one picture.
class FocusLooks : public test::FocusViewTest {
protected:
    // A place whose colour the picture must show: a point of a widget and the palette role it is painted in.
    struct KeyColour {
        // The point below counts from this widget's top left corner, not from the root's.
        QWidget* widget;
        QPoint at;
        // A member pointer rather than a colour, so one key can be read from the light palette and
        // then from the dark one.
        QColor Palette::*role;
    };

    // Grabs the scene in both themes and checks what it must show: nothing cut, the texts, the key colour.
    void both(const QString& name, const QStringList& texts, const std::function<KeyColour()>& key)
    {
        // The screen is left in the dark theme when this ends; the next call starts by setting
        // light again, so scenes do not depend on each other's theme.
        for (AppTheme theme : {AppTheme::Light, AppTheme::Dark}) {
            setTheme(theme);
            const QString scene =
                name + (theme == AppTheme::Light ? QStringLiteral("-light") : QStringLiteral("-dark"));
            // The colour further down is read from this image, so the theme must be set before the
            // grab.
            const QImage image = grab(scene);
            for (const QString& clipped : test::clippedWidgets(root.get()))
                ADD_FAILURE() << scene.toStdString() << ": " << clipped.toStdString();
            // Expectations, not assertions: a missing text is reported with its scene and the
            // remaining checks and themes still run.
            for (const QString& text : texts)
                EXPECT_TRUE(test::showsText(root.get(), text)) << scene.toStdString() << ": " << text.toStdString();
            // Called once per theme, after the grab, so the key finds its widget on the screen as
            // it stands now and not as it was when the scene was described.
            const KeyColour k = key();
            const QColor seen = test::colorIn(image, root.get(), k.widget, k.at);
            // The distance may be up to 3, which leaves room for small rounding in the painting
            // but not for a neighbouring role.
            EXPECT_LE(test::colorDistance(seen, Palette::of(theme).*k.role), 3)
                << scene.toStdString() << ": " << test::hexName(seen).toStdString();
        }
    }

    // The start button's fill, left of its label.
    KeyColour startFill() const { return {view->startButton(), QPoint(3, 17), &Palette::accent}; }
    // Inside the session panel's box, just past its outline.
    KeyColour sessionBox() const { return {view->sessionPanel()->findChild<QWidget*>(), QPoint(4, 4), &Palette::bg}; }
};

} // namespace

// One view is led through the three modes by changing the store, which also checks that the screen
// follows a mode change without being built again. The drawer comes last because it is opened from
// the schedule mode's add button and then covers part of the screen.
TEST_F(FocusLooks, Scenes)
{
    AppState state = AppState::seeded();
    makeView(state);
    both(QStringLiteral("idle-pomodoro"),
         {QStringLiteral("时长与休息"), QStringLiteral("25 分钟"), QStringLiteral("专注设置")},
         [&] { return startFill(); });
    store->setFocusConfig([](FocusConfig& c) { c.mode = FocusMode::Oneoff; });
    both(QStringLiteral("idle-oneoff"), {QStringLiteral("时长设置"), QStringLiteral("快捷选项")},
         [&] { return startFill(); });
    store->setFocusConfig([](FocusConfig& c) { c.mode = FocusMode::Schedule; });
    both(QStringLiteral("idle-schedule"), {QStringLiteral("定时专注规则"), QStringLiteral("下午深度工作")}, [&] {
        // This mode is recognised by its add button, painted in surfaceWarm, where the two scenes
        // before it use the start button's accent.
        return KeyColour{find(QStringLiteral("scheduleAdd")), QPoint(3, 17), &Palette::surfaceWarm};
    });
    click(find(QStringLiteral("scheduleAdd")));
    // The drawer's body below its last field is its surface.
    both(QStringLiteral("drawer"), {QStringLiteral("添加定时"), QStringLiteral("保存")}, [&] {
        // Looked up inside the key, after the click has put the drawer in the modal host.
        QWidget* drawer = modals->currentContent();
        // Half the width and three quarters of the height: in a drawer 400 wide and 800 high this
        // is the point (200, 600).
        return KeyColour{drawer, QPoint(drawer->width() / 2, drawer->height() * 3 / 4), &Palette::surface};
    });
}

TEST_F(FocusLooks, RunningScenes)
{
    AppState state = runningState(ProtectionLevel::Regret, true, 20);
    state.focusSession.tampered = true;
    makeView(state);
    both(QStringLiteral("running-forced"),
         {QStringLiteral("会话无法暂停或终止 · 可支付罚金提前终止"), QStringLiteral("支付罚金 ¥10")}, [&] {
             return KeyColour{view->sessionPanel()->penaltyButton(), QPoint(3, 17), &Palette::accent};
         });
    // The three requests are made one after another with none closed, and the scene expects the
    // texts of the payment and of the stop confirmation together.
    click(view->sessionPanel()->penaltyButton());
    click(view->sessionPanel()->passwordButton());
    click(view->sessionPanel()->stopButton());
    both(QStringLiteral("dialogs"),
         {QStringLiteral("支付罚金 · 解除严格模式"), QStringLiteral("确认支付 ¥10"), QStringLiteral("确认终止")},
         [&] { return sessionBox(); });

    // A new state and a new view for each further scene, so neither the tampered mark nor the open
    // dialogs carry over.
    AppState plain = runningState(ProtectionLevel::Regret, false, 5);
    plain.focusSession.mode = FocusMode::Pomodoro;
    plain.focusSession.pomodoroCount = 2;
    makeView(plain);
    both(QStringLiteral("running-regret"), {QStringLiteral("终止")}, [&] { return sessionBox(); });

    AppState breaking = runningState(ProtectionLevel::Strict, false, 0);
    // State and phase are both set to the break; 200 of its 300 seconds remain, so the picture
    // shows a break already under way.
    breaking.focusSession.state = FocusState::Break;
    breaking.focusSession.phase = FocusPhase::Break;
    breaking.focusSession.mode = FocusMode::Pomodoro;
    breaking.focusSession.breakSec = 300;
    breaking.focusSession.remainingSec = 200;
    breaking.focusSession.pomodoroCount = 1;
    makeView(breaking);
    both(QStringLiteral("break-strict"), {QStringLiteral("会话无法暂停或终止 · 需等到时间结束")}, [&] {
        return KeyColour{view->breakPanel()->findChild<QWidget*>(), QPoint(4, 4), &Palette::surfaceWarm};
    });
}

// Tampering is set so that the tamper panel is there along with the lock banner and the session
// panel, and all three can be sampled from one grab.
TEST_F(FocusLooks, PanelsArePaintedInTheirPaletteRoles)
{
    AppState state = runningState(ProtectionLevel::Strict, true, 20);
    state.focusSession.tampered = true;
    makeView(state);
    for (AppTheme theme : {AppTheme::Light, AppTheme::Dark}) {
        setTheme(theme);
        const Palette& p = Palette::of(theme);
        const QImage image = grab(QStringLiteral("roles"));
        // The image is of the root, so a point inside a widget is first mapped to root
        // coordinates.
        auto sample = [&](QWidget* w, QPoint inside) { return test::pixel(image, w->mapTo(root.get(), inside)); };
        // Inside each box, just past its outline, away from any text.
        QWidget* banner = view->lockBanner()->findChild<QWidget*>();
        // The banner has no role of its own: the expected colour is the danger colour washed over
        // the background, worked out by the palette for each theme.
        EXPECT_LT(test::colorDistance(sample(banner, QPoint(4, 4)), p.washOverBackground(p.danger)), 6)
            << test::hexName(sample(banner, QPoint(4, 4))).toStdString();
        // Without a name findChild returns the first child widget it comes to, so a widget placed
        // ahead of the box would be sampled in its stead.
        QWidget* tamper = view->tamperPanel()->findChild<QWidget*>();
        EXPECT_LT(test::colorDistance(sample(tamper, QPoint(4, 4)), p.surfaceWarm), 6);
        QWidget* panel = view->sessionPanel()->findChild<QWidget*>();
        EXPECT_LT(test::colorDistance(sample(panel, QPoint(4, 4)), p.bg), 6);
    }
}
