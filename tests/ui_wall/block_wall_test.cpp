/*
 * Tests the wall as a user meets it: a store with a session and a blocked target, the BlockWall in
 * a window, and clicks and keys on widgets found by object name. show builds that whole
 * arrangement, press and waitForCheck act and then settle the window, and advance moves the
 * hand-driven timers. The tests then read texts, visibility and focus from the widgets and the
 * outcome from the store. Those taking a theme also grab the window and sample its colours.
 */
#include "support/screen_fixture.h"
#include "ui/kit/chip.h"
#include "ui/kit/input_chrome.h"
#include "ui/kit/palette_context.h"
#include "ui/unlock/unlock_challenge_fields.h"
#include "ui/wall/block_wall.h"
#include "ui/wall/wall_button.h"
#include "ui/wall/wall_pieces.h"
#include "ui_support/accessibility_walk.h"
#include "ui_support/look_checks.h"
#include "ui_support/widget_probe.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace tolvane;
using namespace std::chrono_literals;

namespace {

// Serves plain and parameterised tests alike. TEST_F cases must not call GetParam, so they use the
// default theme of show.
class BlockWallTest : public test::ScreenTest, public ::testing::WithParamInterface<AppTheme> {
protected:
    // Can be called several times in a test; each call makes a new store, window and wall, and
    // widgets found before it must be looked up again.
    BlockWall& show(AppState state, const WallPayload& payload, AppTheme theme = AppTheme::Dark)
    {
        makeStore(std::move(state));
        setPassword(QStringLiteral("right"));
        // The wall is opened in the store before the widget exists, so BlockWall has to show the
        // current state when built and not only react to changes.
        store->openWall(payload.label, payload.kind);
        root = std::make_unique<QWidget>();
        root->resize(1000, 720);
        new PaletteContext(root.get(), Palette::of(theme));
        auto* layout = new QVBoxLayout(root.get());
        layout->setContentsMargins(0, 0, 0, 0);
        BlockWallSeams seams;
        seams.monotonic = timers.monotonic();
        seams.timers = &timers;
        // Evaluated at the draw, so setting nextDraw after a confirmation still decides that
        // payment.
        seams.draw = [this] { return nextDraw; };
        wall = new BlockWall(*store, root.get(), seams);
        layout->addWidget(wall);
        root->show();
        test::settle(root.get());
        return *wall;
    }

    // Writes a running session straight into the state instead of starting one through the store,
    // which lets a test choose each field. The 754 seconds left are 12 * 60 + 34, shown as
    // 00:12:34.
    static AppState forced(ProtectionLevel level = ProtectionLevel::Regret)
    {
        AppState state;
        state.settings.forcedFocus = true;
        state.focusSession.state = FocusState::Running;
        state.focusSession.mode = FocusMode::Oneoff;
        state.focusSession.protection = level;
        state.focusSession.forced = true;
        state.focusSession.remainingSec = 754;
        return state;
    }

    // Matches both the object name and the type, and gives null when either differs.
    template <class T = QWidget>
    T* find(const char* name) const
    {
        return root->findChild<T*>(QString::fromLatin1(name));
    }
    bool visible(const char* name) const
    {
        QWidget* w = find(name);
        // Visibility is judged relative to the window: neither the widget nor a parent below the
        // root may be hidden. A name that matches nothing counts as not visible, so a misspelt
        // name passes an EXPECT_FALSE.
        return w && w->isVisibleTo(root.get());
    }
    // Expects the named text to exist, hidden or not; there is no null check.
    QString text(const char* name) const { return find<WallText>(name)->text(); }
    // Clicks the centre and settles, so the next line sees the finished view. The ASSERT leaves
    // just this helper, hence the ASSERT_NO_FATAL_FAILURE around its calls.
    void press(const char* name)
    {
        QWidget* w = find(name);
        ASSERT_NE(w, nullptr) << name;
        test::click(w);
        test::settle(root.get());
    }
    // The password check finishes on its own and not through the advanced timers, so this waits
    // for it before looking at the widgets.
    void waitForCheck()
    {
        ASSERT_TRUE(test::waitUntil([&] { return !wall->flow().checking(); }));
        test::settle(root.get());
    }

    double nextDraw = 1.0;
    std::unique_ptr<QWidget> root;
    // Belongs to the root window through its layout and is replaced by each call of show.
    BlockWall* wall = nullptr;
};

} // namespace

TEST_F(BlockWallTest, ShowsThePayloadAndTheSession)
{
    AppState state = forced();
    state.settings.wallSubtitle = QStringLiteral("先完成手头的事");
    // The ampersand and the tags must come out as typed: read as rich text, the label would lose
    // them and turn bold.
    show(state, {QStringLiteral("Game & <b>Co</b>"), BlockKind::App});
    EXPECT_EQ(text("wallSystem"), QStringLiteral("澄·境 · 拦截"));
    EXPECT_EQ(find<WallBadge>("wallBadge")->text(), QStringLiteral("锁定"));
    EXPECT_EQ(text("wallTitle"), QStringLiteral("应用已被拦截"));
    EXPECT_EQ(text("wallTarget"), QStringLiteral("「Game & <b>Co</b>」 在专注期间已被拦截")); // plain text
    EXPECT_EQ(text("wallSubtitle"), QStringLiteral("先完成手头的事"));
    EXPECT_EQ(text("telemetryTarget"), QStringLiteral("Game & <b>Co</b>"));
    EXPECT_EQ(text("telemetryRemaining"), QStringLiteral("剩余 00:12:34"));
    EXPECT_EQ(text("telemetryMode"), QStringLiteral("单次专注"));
    EXPECT_TRUE(visible("wallStrict"));
    EXPECT_EQ(text("wallStrict"), QStringLiteral("严格模式 · 会话无法暂停或终止"));
    // A forced session offers the payment in place of the free release; the two buttons are never
    // expected together in these tests.
    EXPECT_TRUE(visible("penaltyButton"));
    EXPECT_FALSE(visible("releaseButton"));
    EXPECT_TRUE(visible("backButton"));
    EXPECT_EQ(find<WallButton>("penaltyButton")->title(), QStringLiteral("支付罚金解除"));
    EXPECT_EQ(find<WallButton>("penaltyButton")->icon(), std::optional<IconID>(IconID::Wallet));

    // The session ends while the wall is shown.
    store->endSession(false);
    // The change comes through the store and not through a click, so the window is settled by hand
    // before it is read.
    test::settle(root.get());
    EXPECT_EQ(find<WallBadge>("wallBadge")->text(), QStringLiteral("已拦截"));
    EXPECT_FALSE(find<WallBadge>("wallBadge")->isLocked());
    EXPECT_FALSE(visible("wallStrict"));
    EXPECT_EQ(text("telemetryMode"), QStringLiteral("—"));
    EXPECT_EQ(text("telemetryRemaining"), QStringLiteral("当前未在专注"));
    EXPECT_TRUE(visible("releaseButton"));
    EXPECT_EQ(find<WallButton>("releaseButton")->title(), QStringLiteral("请求 5 分钟临时解除"));
    // Lists each unnamed control as its own failure, so one run names them all.
    for (const test::AccessibleItem& item : test::unnamedInteractive(root.get()))
        ADD_FAILURE() << test::describe(item).toStdString();
}

// A reported host that turns the rest of the line around is drawn as the characters it holds.
TEST_F(BlockWallTest, AHostWithBidirectionalControlsCannotTurnTheSentenceAround)
{
    // U+202E makes the text after it run from right to left and U+2066 opens an isolated run. The
    // expected texts hold neither, and the remaining letters keep their stored order.
    show(forced(), {QStringLiteral("zz\u202emoc.elgoog\u2066"), BlockKind::Website});
    EXPECT_EQ(text("wallTarget"), QStringLiteral("「zzmoc.elgoog」 在专注期间不可访问"));
    EXPECT_EQ(text("telemetryTarget"), QStringLiteral("zzmoc.elgoog"));
}

TEST_F(BlockWallTest, ActionRowsForEachSession)
{
    struct Case {
        const char* name;
        FocusState state;
        ProtectionLevel level;
        bool forcedFlag;
        bool release;
        bool penalty;
    };
    // The forced flag counts only in an active session, so "idle" still offers the release with
    // the flag set. In an active one, either Strict or the flag takes the release away, and only
    // the flag brings the penalty, which leaves "strict" with nothing but the way back.
    const Case cases[] = {
        {"idle", FocusState::Idle, ProtectionLevel::Strict, true, true, false},
        {"none", FocusState::Running, ProtectionLevel::None, false, true, false},
        {"regret", FocusState::Running, ProtectionLevel::Regret, false, true, false},
        {"forced regret", FocusState::Running, ProtectionLevel::Regret, true, false, true},
        {"strict", FocusState::Running, ProtectionLevel::Strict, false, false, false},
        {"strict on a break", FocusState::Break, ProtectionLevel::Strict, false, false, false},
    };
    for (const Case& c : cases) {
        AppState state = forced();
        state.focusSession.state = c.state;
        state.focusSession.protection = c.level;
        state.focusSession.forced = c.forcedFlag;
        show(state, {QStringLiteral("a.example"), BlockKind::Website});
        EXPECT_EQ(visible("releaseButton"), c.release) << c.name;
        EXPECT_EQ(visible("penaltyButton"), c.penalty) << c.name;
        EXPECT_TRUE(visible("backButton")) << c.name;
        // The strict notice is expected in exactly those cases where the release is withheld.
        EXPECT_EQ(visible("wallStrict"), !c.release) << c.name;
    }
    // Forced after an unlock: released, so the temporary release is offered again.
    store->unlockSession();
    test::settle(root.get());
    EXPECT_TRUE(visible("releaseButton"));
}

TEST_F(BlockWallTest, TemporaryReleaseAndBack)
{
    AppState state;
    // Longer than the wall shows: of the 300 characters, the title keeps the first 200.
    state.settings.wallMessage = QString(300, u'停');
    show(state, {QStringLiteral("a.example"), BlockKind::Website});
    EXPECT_EQ(text("wallTitle"), QString(200, u'停'));
    const AppState before = store->state();
    ASSERT_NO_FATAL_FAILURE(press("releaseButton"));
    EXPECT_TRUE(visible("wallReason"));
    EXPECT_FALSE(visible("wallActions"));
    QTest::keyClicks(find<QLineEdit>("reasonField"), QStringLiteral("need docs"));
    // Going back to the actions does not lose the reason, which the second opening finds in the
    // field again.
    ASSERT_NO_FATAL_FAILURE(press("cancelReleaseButton"));
    EXPECT_TRUE(visible("wallActions"));
    ASSERT_NO_FATAL_FAILURE(press("releaseButton"));
    EXPECT_EQ(find<QLineEdit>("reasonField")->text(), QStringLiteral("need docs"));
    ASSERT_NO_FATAL_FAILURE(press("confirmReleaseButton"));
    EXPECT_FALSE(store->wall().has_value());
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("已临时解除 5 分钟：a.example")));
    // A temporary release leaves the stored state as it was; only the wall and the toast change.
    EXPECT_TRUE(store->state() == before);

    store->openWall(QStringLiteral("a.example"), BlockKind::Website);
    test::settle(root.get());
    EXPECT_TRUE(visible("wallActions")); // afresh
    EXPECT_TRUE(find<QLineEdit>("reasonField")->text().isEmpty());
    // The way back closes the wall too, without asking for a reason.
    ASSERT_NO_FATAL_FAILURE(press("backButton"));
    EXPECT_FALSE(store->wall().has_value());
}

// Return in the reason field confirms the release, with a reason typed or none (it is optional).
TEST_F(BlockWallTest, ReturnInTheReasonConfirmsTheRelease)
{
    for (const QString& reason : {QString(), QStringLiteral("need docs")}) {
        SCOPED_TRACE(reason.toStdString());
        show(AppState(), {QStringLiteral("a.example"), BlockKind::Website});
        ASSERT_NO_FATAL_FAILURE(press("releaseButton"));
        auto* field = find<QLineEdit>("reasonField");
        // Opening the reason puts the focus in the field with no click on it, which the typing
        // below depends on.
        ASSERT_EQ(QApplication::focusWidget(), field);
        QTest::keyClicks(field, reason);
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_FALSE(store->wall().has_value());
        EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("已临时解除 5 分钟：a.example")));
    }
}

TEST_F(BlockWallTest, PenaltyFlowThroughTheWidgets)
{
    AppState state = forced();
    state.settings.penalty = 0; // shown as 1
    show(state, {QStringLiteral("Game"), BlockKind::App});
    ASSERT_NO_FATAL_FAILURE(press("penaltyButton"));
    EXPECT_TRUE(visible("wallUnlock"));
    // The password input has the focus as soon as the penalty view opens.
    EXPECT_EQ(QApplication::focusWidget(), find<UnlockChallengeFields>("wallChallenge")->passwordInput());
    EXPECT_EQ(text("penaltyAmount"), QStringLiteral("罚金 ¥1"));
    EXPECT_EQ(find<WallButton>("confirmPayButton")->title(), QStringLiteral("确认支付 ¥1"));
    EXPECT_EQ(text("simulatedNote"), QStringLiteral("模拟支付 · 不会产生任何扣款"));
    EXPECT_TRUE(find<Chip>("wechatChip")->isSelected());
    EXPECT_TRUE(find<WallButton>("confirmPayButton")->isEnabled()); // the default policy: no waiting time
    auto* fields = find<UnlockChallengeFields>("wallChallenge");
    ASSERT_NE(fields->passwordInput(), nullptr);

    QTest::keyClicks(fields->passwordInput(), QStringLiteral("wrong"));
    ASSERT_NO_FATAL_FAILURE(press("confirmPayButton"));
    ASSERT_NO_FATAL_FAILURE(waitForCheck());
    EXPECT_TRUE(visible("confirmPayButton"));
    EXPECT_EQ(wall->flow().payState(), BlockWallFlow::PayState::Idle);
    // A refused password stays in the field to be corrected, and the pay button stays available.
    EXPECT_EQ(fields->passwordInput()->text(), QStringLiteral("wrong"));

    // Typed keys are added to what the field holds, so without clearing it the next attempt would
    // be "wrongright".
    fields->passwordInput()->clear();
    QTest::keyClicks(fields->passwordInput(), QStringLiteral("right"));
    ASSERT_NO_FATAL_FAILURE(press("alipayChip"));
    EXPECT_TRUE(find<Chip>("alipayChip")->isSelected());
    QTest::keyClick(fields->passwordInput(), Qt::Key_Return); // confirms, as on the focus screen
    ASSERT_NO_FATAL_FAILURE(waitForCheck());
    EXPECT_TRUE(visible("payProcessing"));
    // The input that had the focus disappears with the form, so the focus has to move to the
    // processing line or a keyboard user would lose their place.
    EXPECT_EQ(QApplication::focusWidget(), find("payProcessing")) << "the focus went to nothing";
    EXPECT_EQ(text("payProcessing"), QStringLiteral("支付处理中…"));
    // Below the passing range, so this payment fails; the 0.9 set after the retry succeeds.
    nextDraw = 0.2;
    advance(1100ms);
    test::settle(root.get());
    EXPECT_TRUE(visible("payFail"));
    ASSERT_NO_FATAL_FAILURE(press("retryButton"));
    EXPECT_TRUE(visible("confirmPayButton"));
    nextDraw = 0.9;
    // Confirmed again without typing: the attempt survived the failed payment together with its
    // verified password.
    ASSERT_NO_FATAL_FAILURE(press("confirmPayButton"));
    ASSERT_NO_FATAL_FAILURE(waitForCheck());
    advance(1100ms);
    test::settle(root.get());
    EXPECT_TRUE(visible("paySuccess"));
    EXPECT_FALSE(store->state().focusSession.forced);
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("支付成功 · 已解除严格模式")));
    // The success message stays for 900 ms, and then the wall closes by itself.
    advance(900ms);
    EXPECT_FALSE(store->wall().has_value());
}

TEST_F(BlockWallTest, AWaitingTimeKeepsConfirmationOffUntilItIsOver)
{
    AppState state = forced();
    state.settings.unlockPolicy = UnlockPolicy{{UnlockMechanism::Delay}, 10, 3}.normalized();
    show(state, {QStringLiteral("Game"), BlockKind::App});
    // Begins the session through the store with forcedFocus on, replacing the one written into the
    // state. This is the Strict session whose penalty button is pressed below.
    store->startFocus(1500, FocusMode::Oneoff, QStringLiteral("学习"), ProtectionLevel::Strict);
    test::settle(root.get());
    ASSERT_NO_FATAL_FAILURE(press("penaltyButton"));
    EXPECT_FALSE(find<WallButton>("confirmPayButton")->isEnabled());
    // The 10 s wait starts when the penalty view opens: off at 9 s, on at 10 s.
    advance(9s);
    test::settle(root.get());
    EXPECT_FALSE(find<WallButton>("confirmPayButton")->isEnabled());
    advance(1s);
    test::settle(root.get());
    EXPECT_TRUE(find<WallButton>("confirmPayButton")->isEnabled());
    ASSERT_NO_FATAL_FAILURE(press("cancelPayButton"));
    // Cancelling the payment view also gives up the attempt in the store, not just the view.
    EXPECT_FALSE(store->unlock().has_value());
    EXPECT_TRUE(visible("wallActions"));
}

// The reason field stands on the figures' axis, as wide as they are, whatever the window's width.
TEST_F(BlockWallTest, TheReasonFieldLinesUpWithTheFiguresAboveIt)
{
    show(AppState(), {QStringLiteral("www.bilibili.com"), BlockKind::Website});
    ASSERT_NO_FATAL_FAILURE(press("releaseButton"));
    // Grows the same window step by step, so the alignment has to hold through each new layout and
    // not only the first one.
    for (const QSize size : {QSize(900, 620), QSize(1180, 780), QSize(1400, 900)}) {
        root->resize(size);
        test::settle(root.get());
        // The two widgets may have different parents, so both rectangles are mapped to the window
        // before their edges are compared.
        const auto frame = [&](QWidget* widget) {
            return QRect(widget->mapTo(root.get(), QPoint(0, 0)), widget->size());
        };
        const QRect figures = frame(find("wallTelemetry"));
        // The field's parent is the box drawn around it; its edges are the ones seen, while the
        // line edit lies inside.
        const QRect reason = frame(find("reasonField")->parentWidget());
        EXPECT_EQ(reason.left(), figures.left()) << size.width();
        EXPECT_EQ(reason.width(), figures.width()) << size.width();
    }
}

// Each picture of the wall, in both themes (kept with TOLVANE_TEST_GRABS), and what it must show: the
// title and the blocked target, the backdrop in the theme's background away from the glow, the part of
// the state on screen whole, and nothing cut.
TEST_P(BlockWallTest, Look)
{
    const AppTheme theme = GetParam();
    const QString suffix = theme == AppTheme::Light ? QStringLiteral("-light") : QStringLiteral("-dark");
    // Saves the picture before the first check, so a failing look leaves its image behind. `part`
    // names the widget that marks the expected state and must be wholly inside the window.
    const auto look = [&](const QString& name, const QString& title, const QString& target, const char* part) {
        const QImage image = test::grabSettled(root.get());
        test::keepGrab(image, name + suffix);
        EXPECT_EQ(text("wallTitle"), title) << name.toStdString();
        EXPECT_EQ(text("wallTarget"), target) << name.toStdString();
        // Samples a point near the bottom left corner, 2 pixels in from the side, and allows a
        // difference of 2 per channel.
        EXPECT_LE(test::colorDistance(test::pixel(image, QPoint(2, image.height() - 3)), Palette::of(theme).bg), 2)
            << name.toStdString();
        QWidget* shown = find(part);
        ASSERT_TRUE(shown && shown->isVisibleTo(root.get())) << name.toStdString() << ": " << part;
        EXPECT_TRUE(root->rect().contains(QRect(shown->mapTo(root.get(), QPoint(0, 0)), shown->size())))
            << name.toStdString() << ": " << part << " reaches past the window";
        // Reports each cut widget separately, and the picture's name tells in which state it
        // happened.
        for (const QString& clipped : test::clippedWidgets(root.get()))
            ADD_FAILURE() << name.toStdString() << ": " << clipped.toStdString();
    };
    AppState idle;
    show(idle, {QStringLiteral("www.bilibili.com"), BlockKind::Website}, theme);
    ASSERT_NO_FATAL_FAILURE(look(QStringLiteral("wall-idle"), QStringLiteral("访问已被拦截"),
                                 QStringLiteral("「www.bilibili.com」 在专注期间不可访问"), "wallActions"));
    ASSERT_NO_FATAL_FAILURE(press("releaseButton"));
    ASSERT_NO_FATAL_FAILURE(look(QStringLiteral("wall-reason"), QStringLiteral("访问已被拦截"),
                                 QStringLiteral("「www.bilibili.com」 在专注期间不可访问"), "wallReason"));

    AppState strict = forced(ProtectionLevel::Strict);
    // With the flag cleared, a Strict session shows neither release nor penalty, so the strict
    // notice is the part to look for.
    strict.focusSession.forced = false;
    show(strict, {QStringLiteral("Steam"), BlockKind::App}, theme);
    ASSERT_NO_FATAL_FAILURE(look(QStringLiteral("wall-strict"), QStringLiteral("应用已被拦截"),
                                 QStringLiteral("「Steam」 在专注期间已被拦截"), "wallStrict"));

    AppState penalty = forced();
    // Password, text and waiting time together give the unlock form much to fit, which puts the
    // check that its cancel button is still inside the window to real use.
    penalty.settings.unlockPolicy =
        UnlockPolicy{{UnlockMechanism::Password, UnlockMechanism::Text, UnlockMechanism::Delay}, 30, 4}.normalized();
    show(penalty, {QStringLiteral("Game"), BlockKind::App}, theme);
    ASSERT_NO_FATAL_FAILURE(look(QStringLiteral("wall-forced"), QStringLiteral("应用已被拦截"),
                                 QStringLiteral("「Game」 在专注期间已被拦截"), "penaltyButton"));
    ASSERT_NO_FATAL_FAILURE(press("penaltyButton"));
    ASSERT_NO_FATAL_FAILURE(look(QStringLiteral("wall-penalty"), QStringLiteral("应用已被拦截"),
                                 QStringLiteral("「Game」 在专注期间已被拦截"), "cancelPayButton"));
    // The chosen pay method is the accent chip.
    const QImage image = test::grabSettled(root.get());
    // The WeChat chip is the one selected when the form opens, as no chip was pressed here. The
    // point lies near its left edge.
    EXPECT_LE(test::colorDistance(test::colorIn(image, root.get(), find("wechatChip"), QPoint(3, 14)),
                                  Palette::of(theme).accent),
              3);
}

// Every text field of the wall shows where typing goes: it holds the focus, its border turns to the accent
// and the caret stands out after what was typed. The copy field is reached by a click on its
// box beside the text.
TEST_P(BlockWallTest, AFieldInUseShowsItsFocusAndCaret)
{
    const AppTheme theme = GetParam();
    const Palette& palette = Palette::of(theme);
    AppState idle;
    AppState penalty = forced();
    penalty.settings.unlockPolicy =
        UnlockPolicy{{UnlockMechanism::Password, UnlockMechanism::Text}, 30, 4}.normalized();
    // `opens` is the button that brings up the field, and `clicked` marks the field that does not
    // get the focus by itself.
    struct Case {
        const char* opens;
        const char* field;
        AppState state;
        bool clicked;
    };
    for (const Case& c :
         {Case{"releaseButton", "reasonField", idle, false}, Case{"penaltyButton", "unlockPassword", penalty, false},
          Case{"penaltyButton", "unlockCopy", penalty, true}}) {
        show(c.state, {QStringLiteral("Game"), BlockKind::App}, theme);
        // The application reports a focus widget only while its window is active, so the window is
        // activated and waited for before the field is opened.
        root->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(root.get()));
        press(c.opens);
        auto* edit = find<QLineEdit>(c.field);
        ASSERT_NE(edit, nullptr) << c.field;
        // The border belongs to the InputChrome around the edit, so the focus colour is looked for
        // there.
        auto* chrome = qobject_cast<InputChrome*>(edit->parentWidget());
        ASSERT_NE(chrome, nullptr) << c.field;
        // Four pixels from the left edge the click lands on the box and not on the edit, so the
        // box has to pass the focus on.
        if (c.clicked)
            test::click(chrome, QPoint(4, chrome->height() / 2));
        ASSERT_EQ(QApplication::focusWidget(), edit) << c.field;
        QTest::keyClicks(edit, QStringLiteral("abc"));

        const QImage image = test::grabSettled(root.get());
        test::keepGrab(image, QStringLiteral("wall-typing-") + QString::fromLatin1(c.field) +
                                  (theme == AppTheme::Light ? QStringLiteral("-light") : QStringLiteral("-dark")));
        EXPECT_TRUE(chrome->isFocusedLook()) << c.field;
        // The middle of the top edge, where the sample hits the border and no text.
        EXPECT_LE(test::colorDistance(test::colorIn(image, root.get(), chrome, QPoint(chrome->width() / 2, 0)),
                                      palette.accent),
                  3)
            << c.field;
        const QRect caret = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        // Qt draws the caret in the middle of the rectangle it reports, in the inverse of what lies beneath.
        const QPoint at(caret.x() + caret.width() / 2, caret.center().y());
        // Two samples prove the caret: one on it must differ strongly from the field's surface,
        // and one a rectangle's width to the right must match it. With a rectangle at x 20 and 9
        // wide these are x 24 and x 33, so the second lies past both the text and the caret.
        EXPECT_GE(test::colorDistance(test::colorIn(image, root.get(), edit, at), palette.surface), 100) << c.field;
        EXPECT_LE(
            test::colorDistance(test::colorIn(image, root.get(), edit, at + QPoint(caret.width(), 0)), palette.surface),
            3)
            << c.field;
    }
}

// Runs each TEST_P once per theme; the plain TEST_F cases are not multiplied.
INSTANTIATE_TEST_SUITE_P(Themes, BlockWallTest, ::testing::Values(AppTheme::Dark, AppTheme::Light),
                         [](const ::testing::TestParamInfo<AppTheme>& info) {
                             // Gives the runs readable names such as Look/Dark in place of Look/0.
                             // GoogleTest requires these suffixes to be unique and made of
                             // letters, digits and underscores.
                             return std::string(info.param == AppTheme::Light ? "Light" : "Dark");
                         });
