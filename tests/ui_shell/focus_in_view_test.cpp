// The real window at its narrowest and at its default size, driven by keys: wherever the focus goes, it
// shows whole with its ring, and so does what a screen shows beside it (a reason under a control).
#include "keyboard_window.h"
#include "store/state_store.h"
#include "support/wait.h"
#include "ui/blocklist/elided_label.h"
#include "ui/focus/focus_dialogs.h"
#include "ui/focus/focus_view.h"
#include "ui/kit/decorations.h"
#include "ui/kit/focus_ring.h"
#include "ui/kit/keyboard_layer.h"
#include "ui/kit/modal_host.h"
#include "ui/kit/reading_order.h"
#include "ui/kit/toast_view.h"
#include "ui/settings/settings_view.h"
#include "ui/shell/sidebar.h"
#include "ui/shell/status_bar.h"
#include "ui/stats/stats_view.h"
#include "ui/unlock/unlock_challenge_fields.h"
#include "ui_support/widget_probe.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace tolvane;

namespace {

constexpr int ringMargin = Decorations::focusRingGap + Decorations::focusRingWidth;

class FocusInViewTest : public test::KeyboardWindowTest {
public:
    void open(ViewID view, QSize size, AppTheme theme = AppTheme::Light, AppState state = AppState::seeded())
    {
        state.view = view;
        state.theme = theme;
        openWindow(std::move(state));
        window->resize(size);
        test::settle(window.get());
    }

    // Where `widget` shows that its parents let it: inside every scroll area's view around it, every layer
    // it lies on and the window, in the window's coordinates.
    static QRect shownPart(const QWidget* widget)
    {
        QRect shown(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
        for (const QWidget* above = widget->parentWidget(); above; above = above->parentWidget()) {
            const bool clips = qobject_cast<const QAbstractScrollArea*>(above->parentWidget()) ||
                               qobject_cast<const KeyboardLayer*>(above) || above->isWindow();
            if (clips)
                shown &= QRect(above->mapTo(widget->window(), QPoint(0, 0)), above->size());
        }
        return shown;
    }

    // Whether the widget shows whole, with `margin` around it (the ring's) inside the view that holds it.
    static bool shownWhole(const QWidget* widget, int margin = 0)
    {
        if (!widget || !widget->isVisible())
            return false;
        const QRect whole(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
        const QRect withRing = whole.marginsAdded(QMargins(margin, margin, margin, margin));
        // The ring may run past a layer's edge (a dialog's first field), never past a view's.
        QRect view = widget->window()->rect();
        for (const QWidget* above = widget->parentWidget(); above; above = above->parentWidget()) {
            if (qobject_cast<const QAbstractScrollArea*>(above->parentWidget()))
                view &= QRect(above->mapTo(widget->window(), QPoint(0, 0)), above->size());
        }
        return shownPart(widget) == whole && view.contains(withRing);
    }

    // The focused control shows whole, ringed.
    ::testing::AssertionResult focusShown() const
    {
        QWidget* focused = QApplication::focusWidget();
        if (!focused)
            return ::testing::AssertionFailure() << "nothing has the focus";
        // A field shows its focus by its own border, around the line edit (or it is the border).
        if (qobject_cast<QPlainTextEdit*>(focused)) {
            if (!shownWhole(focused))
                return ::testing::AssertionFailure() << nameOf(focused).toStdString() << " is not in view";
            return ::testing::AssertionSuccess();
        }
        if (qobject_cast<QLineEdit*>(focused)) {
            if (!shownWhole(focused->parentWidget()))
                return ::testing::AssertionFailure() << nameOf(focused).toStdString() << " is not in view";
            return ::testing::AssertionSuccess();
        }
        if (FocusRing::shownAround(window.get()) != focused)
            return ::testing::AssertionFailure() << nameOf(focused).toStdString() << " has no ring";
        if (!shownWhole(focused, ringMargin)) {
            const QRect at(focused->mapTo(window.get(), QPoint(0, 0)), focused->size());
            return ::testing::AssertionFailure()
                   << nameOf(focused).toStdString() << " is not in view: " << at.y() << ".." << at.bottom() << " in "
                   << shownPart(focused).y() << ".." << shownPart(focused).bottom();
        }
        return ::testing::AssertionSuccess();
    }

    // Types any text into the focused control, one key event per character, as an input method would.
    void type(const QString& text)
    {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(QApplication::focusWidget(), &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(QApplication::focusWidget(), &release);
        }
        test::settle(window.get());
    }

    QScrollBar* pageBar() const { return window->root().scrollArea()->verticalScrollBar(); }

    void keep(const QString& name) { test::keepGrab(test::grabSettled(window.get()), name); }
};

QString sizeName(QSize size)
{
    return QString::number(size.width()) + u'x' + QString::number(size.height());
}

QSize otherSize(QSize size)
{
    return size == QSize(900, 620) ? QSize(1180, 780) : QSize(900, 620);
}

struct WalkedScreen {
    const char* name;
    ViewID view;
    std::function<void(AppState&)> prepare;
    std::optional<SettingsTab> tab = std::nullopt;
};

void PrintTo(const WalkedScreen& screen, std::ostream* out)
{
    *out << screen.name;
}

class EveryStop : public FocusInViewTest,
                  public ::testing::WithParamInterface<std::tuple<WalkedScreen, QSize, AppTheme>> {};

// Tab and Shift+Tab over every control of a screen: each shows whole with its ring as it takes the focus.
// The last of them, at the page's end, stays in view as the window is resized to the other size and back.
TEST_P(EveryStop, ShowsWholeWithItsRing)
{
    const auto& [screen, size, theme] = GetParam();
    AppState state = AppState::seeded();
    if (screen.prepare)
        screen.prepare(state);
    ASSERT_NO_FATAL_FAILURE(open(screen.view, size, theme, std::move(state)));
    if (screen.tab) {
        window->findChild<SettingsView*>()->setTab(*screen.tab);
        test::settle(window.get());
    }
    for (const bool forward : {true, false}) {
        key(Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        ASSERT_TRUE(focusShown());
        QWidget* start = QApplication::focusWidget();
        for (int i = 0; i < 80; ++i) {
            key(Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
            EXPECT_TRUE(focusShown()) << (forward ? "Tab " : "Shift+Tab ") << i;
            if (QApplication::focusWidget() == start)
                break;
        }
    }
    const QList<QWidget*> onThePage = ReadingOrder::tabStops(window->root().scrollArea()->widget());
    if (onThePage.isEmpty())
        return;
    for (int i = 0; i < 80 && QApplication::focusWidget() != onThePage.last(); ++i)
        key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), onThePage.last());
    for (const QSize to : {otherSize(size), size}) {
        window->resize(to);
        test::settle(window.get());
        EXPECT_TRUE(focusShown()) << nameOf(onThePage.last()).toStdString() << ", resized to "
                                  << sizeName(to).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, EveryStop,
    ::testing::Combine(
        ::testing::Values(WalkedScreen{"focus", ViewID::Focus, {}}, WalkedScreen{"blocklist", ViewID::Blocklist, {}},
                          WalkedScreen{"stats", ViewID::Stats, {}}, WalkedScreen{"settings", ViewID::Settings, {}},
                          WalkedScreen{"rules", ViewID::Settings, {}, SettingsTab::Rules},
                          WalkedScreen{"shortcuts", ViewID::Settings, {}, SettingsTab::Shortcuts},
                          WalkedScreen{"help", ViewID::Settings, {}, SettingsTab::Help},
                          WalkedScreen{"about", ViewID::Settings, {}, SettingsTab::About},
                          WalkedScreen{"schedules", ViewID::Focus,
                                       [](AppState& s) { s.focusConfig.mode = FocusMode::Schedule; }}),
        ::testing::Values(QSize(900, 620), QSize(1180, 780)), ::testing::Values(AppTheme::Light, AppTheme::Dark)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + '_' + sizeName(std::get<1>(info.param)).toStdString() +
               (std::get<2>(info.param) == AppTheme::Dark ? "_dark" : "_light");
    });

struct OpenedLayer {
    const char* name;
    ViewID view;
    const char* opener;
    std::function<void(AppState&)> prepare = {};
    // Opened from a running session whose strict protection only the unlock password ("right") ends.
    bool inStrictSession = false;
};

// A forced strict session that the password, a copied phrase and a wait end.
void strictWithUnlock(AppState& state)
{
    state.settings.forcedFocus = true;
    state.focusConfig.protection = ProtectionLevel::Strict;
    state.settings.unlockPolicy =
        UnlockPolicy{{UnlockMechanism::Password, UnlockMechanism::Text, UnlockMechanism::Delay}, 12}.normalized();
}

void PrintTo(const OpenedLayer& layer, std::ostream* out)
{
    *out << layer.name;
}

class EveryLayerStop : public FocusInViewTest,
                       public ::testing::WithParamInterface<std::tuple<OpenedLayer, QSize, AppTheme>> {};

// Each drawer and dialog, opened by keys five times, each time after a walk through the one before and an
// Escape: it shows whole, and each of its controls shows whole with its ring as Tab and Shift+Tab come to it;
// the window resized to the other size and back under the third keeps it in view; the control that opened it
// shows when it closes.
TEST_P(EveryLayerStop, ShowsWholeWithItsRing)
{
    const auto& [layer, size, theme] = GetParam();
    AppState state = AppState::seeded();
    if (layer.prepare)
        layer.prepare(state);
    ASSERT_NO_FATAL_FAILURE(open(layer.view, size, theme, std::move(state)));
    if (layer.inStrictSession) {
        setPassword(QStringLiteral("right"));
        ASSERT_TRUE(tabTo(QStringLiteral("开始专注"), Qt::Key_Space));
        ASSERT_TRUE(store->state().focusSession.isActive());
    }
    const QString opener = QString::fromUtf8(layer.opener);
    ASSERT_TRUE(tabTo(opener));
    for (int opening = 1; opening <= 5; ++opening) {
        SCOPED_TRACE("opening " + std::to_string(opening));
        ASSERT_EQ(nameOf(QApplication::focusWidget()), opener);
        key(Qt::Key_Space);
        KeyboardLayer* shown = KeyboardLayer::topLayer(window.get());
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shownWhole(shown)) << "the layer is not whole in view";
        EXPECT_TRUE(focusShown());
        for (const bool forward : {true, false}) {
            QWidget* start = QApplication::focusWidget();
            for (int i = 0; i < 40; ++i) {
                key(Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
                EXPECT_TRUE(focusShown()) << (forward ? "Tab " : "Shift+Tab ") << i;
                if (QApplication::focusWidget() == start)
                    break;
            }
        }
        if (opening == 3) {
            for (const QSize to : {otherSize(size), size}) {
                window->resize(to);
                test::settle(window.get());
                EXPECT_TRUE(shownWhole(shown)) << "resized to " << sizeName(to).toStdString();
                EXPECT_TRUE(focusShown()) << "resized to " << sizeName(to).toStdString();
            }
        }
        if (opening == 1 || opening == 5)
            keep(QStringLiteral("layer-%1-%2-%3-%4")
                     .arg(QString::fromUtf8(layer.name), sizeName(size),
                          theme == AppTheme::Dark ? QStringLiteral("dark") : QStringLiteral("light"))
                     .arg(opening));
        key(Qt::Key_Escape);
        ASSERT_EQ(KeyboardLayer::topLayer(window.get()), nullptr);
        EXPECT_EQ(nameOf(QApplication::focusWidget()), opener);
        EXPECT_TRUE(focusShown());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layers, EveryLayerStop,
    ::testing::Combine(::testing::Values(OpenedLayer{"add", ViewID::Blocklist, "添加"},
                                         OpenedLayer{"quick_add", ViewID::Blocklist, "一键添加"},
                                         OpenedLayer{"exceptions", ViewID::Blocklist, "例外 weibo.com"},
                                         OpenedLayer{"schedule", ViewID::Focus, "添加规则",
                                                     [](AppState& s) { s.focusConfig.mode = FocusMode::Schedule; }},
                                         OpenedLayer{"password", ViewID::Focus, "输入密码终止", strictWithUnlock, true},
                                         OpenedLayer{"penalty", ViewID::Focus, "支付罚金 ¥10", strictWithUnlock, true}),
                       ::testing::Values(QSize(900, 620), QSize(1180, 780)),
                       ::testing::Values(AppTheme::Light, AppTheme::Dark)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + '_' + sizeName(std::get<1>(info.param)).toStdString() +
               (std::get<2>(info.param) == AppTheme::Dark ? "_dark" : "_light");
    });

class AfterAResult : public FocusInViewTest, public ::testing::WithParamInterface<std::tuple<QSize, AppTheme>> {
public:
    void open(AppState state)
    {
        const auto& [size, theme] = GetParam();
        FocusInViewTest::open(state.view, size, theme, std::move(state));
    }

    // The session's end hands the focus to the idle page's first control: in view, wherever the page was.
    void expectTheIdlePageFocused()
    {
        ASSERT_TRUE(test::waitUntil([&] { return !store->state().focusSession.isActive(); }));
        test::settle(window.get());
        EXPECT_EQ(nameOf(QApplication::focusWidget()), QStringLiteral("番茄"));
        EXPECT_TRUE(focusShown());
    }

    QString name(const char* what) const
    {
        const auto& [size, theme] = GetParam();
        return QStringLiteral("%1-%2-%3")
            .arg(QString::fromUtf8(what), sizeName(size),
                 theme == AppTheme::Dark ? QStringLiteral("dark") : QStringLiteral("light"));
    }
};

// Four break lengths make the idle page taller than the view at the narrowest window, so that the page,
// scrolled down to the dialog, has to come back up to the first control.
AppState withFourBreaks(AppState state)
{
    state.focusConfig.pomodoroBreaks = {5, 10, 15, 20};
    return state;
}

// The right password, the phrase and the wait end a strict session.
TEST_P(AfterAResult, TheFocusAfterAStrictEndByPasswordShows)
{
    AppState state = withFourBreaks(AppState::seeded());
    strictWithUnlock(state);
    ASSERT_NO_FATAL_FAILURE(open(std::move(state)));
    setPassword(QStringLiteral("right"));
    ASSERT_TRUE(tabTo(QStringLiteral("开始专注"), Qt::Key_Space));
    ASSERT_TRUE(tabTo(QStringLiteral("输入密码终止"), Qt::Key_Space));
    UnlockChallengeFields* fields = window->findChild<FocusView*>()->passwordDialog()->fields();
    ASSERT_TRUE(fields->passwordInput() && fields->copyInput());
    ASSERT_EQ(QApplication::focusWidget(), fields->passwordInput());
    QTest::keyClicks(fields->passwordInput(), QStringLiteral("right"));
    for (int i = 0; i < 10 && QApplication::focusWidget() != fields->copyInput(); ++i)
        key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), fields->copyInput());
    type(store->unlock()->challenge.phrase);
    for (int i = 0; i < 13; ++i)
        advance(std::chrono::seconds(1));
    test::settle(window.get());
    ASSERT_TRUE(tabTo(QStringLiteral("确认终止"), Qt::Key_Space));
    store->waitForPasswordWork();
    ASSERT_NO_FATAL_FAILURE(expectTheIdlePageFocused());
    keep(name("strict-end"));
}

// 确认终止 of a session that nothing protects.
TEST_P(AfterAResult, TheFocusAfterAConfirmedStopShows)
{
    AppState state = withFourBreaks(AppState::seeded());
    state.focusConfig.protection = ProtectionLevel::None;
    ASSERT_NO_FATAL_FAILURE(open(std::move(state)));
    ASSERT_TRUE(tabTo(QStringLiteral("开始专注"), Qt::Key_Space));
    ASSERT_TRUE(tabTo(QStringLiteral("终止"), Qt::Key_Space));
    ASSERT_TRUE(tabTo(QStringLiteral("确认终止"), Qt::Key_Space));
    ASSERT_NO_FATAL_FAILURE(expectTheIdlePageFocused());
}

// A toast raised as a drawer closes on what it did is centred in the window once the drawer has gone, not
// left where it would be beside the drawer.
TEST_P(AfterAResult, AToastRaisedAsADrawerClosesIsCentred)
{
    AppState state = AppState::seeded();
    state.view = ViewID::Blocklist;
    ASSERT_NO_FATAL_FAILURE(open(std::move(state)));
    ASSERT_TRUE(tabTo(QStringLiteral("添加"), Qt::Key_Space));
    ASSERT_NE(KeyboardLayer::topLayer(window.get()), nullptr);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("example.org"));
    key(Qt::Key_Return);
    ASSERT_EQ(KeyboardLayer::topLayer(window.get()), nullptr) << "the rule was not added";
    ASSERT_TRUE(store->toast().has_value());
    auto* toast = window->root().toastView();
    ASSERT_TRUE(toast->isVisible());
    const QRect bubble = toast->bubbleRect().translated(toast->mapTo(window.get(), QPoint(0, 0)));
    EXPECT_LE(std::abs(bubble.center().x() - window->width() / 2), 1)
        << "the toast is centred at " << bubble.center().x() << " in a window " << window->width() << " wide";
    keep(name("toast-after-drawer"));
}

// 添加 among six themes opens the new theme's field on a line of its own, below the view at the narrowest
// window: it scrolls into view, with the button that adds it.
TEST_P(AfterAResult, TheNewThemeFieldShows)
{
    AppState state = AppState::seeded();
    state.themes << QStringLiteral("写作") << QStringLiteral("编程");
    ASSERT_NO_FATAL_FAILURE(open(std::move(state)));
    ASSERT_TRUE(tabTo(QStringLiteral("添加主题"), Qt::Key_Space));
    EXPECT_EQ(nameOf(QApplication::focusWidget()), QStringLiteral("新主题名称"));
    EXPECT_TRUE(focusShown());
    EXPECT_TRUE(shownWhole(window->findChild<QWidget*>(QStringLiteral("themeCommit")), ringMargin));
    type(QStringLiteral("绘画"));
    EXPECT_TRUE(focusShown());
    keep(name("new-theme"));
}

INSTANTIATE_TEST_SUITE_P(Sizes, AfterAResult,
                         ::testing::Combine(::testing::Values(QSize(900, 620), QSize(1180, 780)),
                                            ::testing::Values(AppTheme::Light, AppTheme::Dark)),
                         [](const auto& info) {
                             return sizeName(std::get<0>(info.param)).toStdString() +
                                    (std::get<1>(info.param) == AppTheme::Dark ? "_dark" : "_light");
                         });

// 统计 has no control of its own: from its sidebar entry the page keys read it to its end and back.
TEST_F(FocusInViewTest, ThePageKeysScrollAScreenWithoutControlsToItsEnd)
{
    ASSERT_NO_FATAL_FAILURE(open(ViewID::Stats, QSize(900, 620)));
    ASSERT_EQ(QApplication::focusWidget(), window->root().sidebar()->item(ViewID::Stats));
    auto* stats = window->findChild<StatsView*>();
    ASSERT_NE(stats, nullptr);
    const std::vector<RankRow*> sites = stats->rankRows(stats->siteRanking());
    const std::vector<RankRow*> apps = stats->rankRows(stats->appRanking());
    ASSERT_FALSE(sites.empty());
    ASSERT_FALSE(apps.empty());
    ASSERT_FALSE(shownWhole(apps.back())) << "the window shows the whole screen; nothing to reach";
    ASSERT_GT(pageBar()->maximum(), 0);

    key(Qt::Key_End);
    EXPECT_EQ(pageBar()->value(), pageBar()->maximum());
    EXPECT_TRUE(shownWhole(sites.back()));
    EXPECT_TRUE(shownWhole(apps.back()));
    keep(QStringLiteral("stats-end-900"));
    key(Qt::Key_Home);
    EXPECT_EQ(pageBar()->value(), 0);
    key(Qt::Key_PageDown);
    EXPECT_GT(pageBar()->value(), 0);
    for (int i = 0; i < 10 && pageBar()->value() < pageBar()->maximum(); ++i)
        key(Qt::Key_PageDown);
    EXPECT_TRUE(shownWhole(apps.back()));
    key(Qt::Key_PageUp);
    EXPECT_LT(pageBar()->value(), pageBar()->maximum());
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(pageBar()->value(), pageBar()->maximum());
    // The focus stays where it was, in the sidebar; the page keys took nothing from it.
    EXPECT_EQ(QApplication::focusWidget(), window->root().sidebar()->item(ViewID::Stats));
    EXPECT_EQ(store->state().view, ViewID::Stats);
}

AppState oneRuleWith(int exceptions, const QString& stem = QStringLiteral("m"))
{
    AppState state;
    WebsiteRule rule{QStringLiteral("w1"), QStringLiteral("weibo.com"), RuleType::Domain, {}, true, 0, {}};
    for (int i = 0; i < exceptions; ++i)
        rule.exceptions << stem + QString::number(i) + QStringLiteral(".weibo.com");
    state.blocklist.websites = {rule};
    return state;
}

const QString longPattern =
    QStringLiteral("an-unusually-long-host-name-that-will-not-fit-on-the-title-line.example.com");

// One rule whose pattern is too long for the exceptions dialog's title line, with two exceptions too long
// for a row of chips around a short one.
AppState longExceptions()
{
    AppState state;
    const QString stem =
        QStringLiteral("a-rather-long-subdomain-name-made-to-test-how-exception-chips-wrap-%1.weibo.com");
    state.blocklist.websites = {{QStringLiteral("long"),
                                 longPattern,
                                 RuleType::Domain,
                                 {},
                                 true,
                                 0,
                                 {stem.arg(1), QStringLiteral("m.weibo.com"), stem.arg(2)}}};
    return state;
}

class ExceptionsInViewTest : public FocusInViewTest {
public:
    QWidget* dialog() const { return window->findChild<QWidget*>(QStringLiteral("modalDialog")); }
    QWidget* done() const { return dialog()->findChild<QWidget*>(QStringLiteral("doneButton")); }

    // The dialog lies inside the window, and its title, field and 完成 show.
    ::testing::AssertionResult fits() const
    {
        QWidget* surface = dialog();
        if (!surface)
            return ::testing::AssertionFailure() << "no dialog";
        const QRect at(surface->mapTo(window.get(), QPoint(0, 0)), surface->size());
        if (!window->rect().contains(at))
            return ::testing::AssertionFailure()
                   << "the dialog runs out of the window: " << at.y() << ".." << at.bottom();
        for (const char* name : {"exceptionsPattern", "exceptionInput", "doneButton"}) {
            if (!shownWhole(surface->findChild<QWidget*>(QString::fromLatin1(name))))
                return ::testing::AssertionFailure() << name << " does not show";
        }
        return ::testing::AssertionSuccess();
    }
};

// Exceptions added one by one from the keyboard: the dialog grows until the window has no more room, then
// its chips scroll, each new one shown; 完成 stays in reach of the mouse and the keys.
TEST_F(ExceptionsInViewTest, StaysInsideTheWindowAsExceptionsAreAdded)
{
    ASSERT_NO_FATAL_FAILURE(open(ViewID::Blocklist, QSize(900, 620), AppTheme::Light, oneRuleWith(0)));
    ASSERT_TRUE(tabTo(QStringLiteral("例外 weibo.com")));
    key(Qt::Key_Space);
    ASSERT_NE(dialog(), nullptr);
    for (int i = 0; i < 40; ++i) {
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("long-name-of-a-subdomain-%1.weibo.com").arg(i));
        key(Qt::Key_Return);
        ASSERT_TRUE(fits()) << "with " << i + 1;
        const QList<QWidget*> chips = dialog()->findChildren<QWidget*>(QStringLiteral("exceptionChip"));
        const auto added = std::find_if(chips.begin(), chips.end(), [i](QWidget* chip) {
            return chip->property("exception")
                .toString()
                .startsWith(QStringLiteral("long-name-of-a-subdomain-%1.").arg(i));
        });
        ASSERT_NE(added, chips.end());
        EXPECT_TRUE(shownWhole(*added)) << "the chip added as number " << i + 1;
    }
    keep(QStringLiteral("exceptions-40-900"));
    const QRect surface = dialog()->geometry();
    EXPECT_LT(surface.height(), window->height());
    // The mouse reaches 完成.
    test::click(done());
    EXPECT_FALSE(window->root().modalHost()->isPresenting());
}

// Reopened with more exceptions than fit, at either size: it fits, and Shift+Tab from the field onto the last
// chip scrolls the chips to it, ringed; Tab back to the first chip scrolls them back.
TEST_F(ExceptionsInViewTest, ScrollsItsChipsToTheFocus)
{
    for (const QSize size : {QSize(1180, 780), QSize(900, 620)}) {
        SCOPED_TRACE(sizeName(size).toStdString());
        ASSERT_NO_FATAL_FAILURE(open(ViewID::Blocklist, size, AppTheme::Dark, oneRuleWith(57)));
        ASSERT_TRUE(tabTo(QStringLiteral("例外 · 57 weibo.com")));
        key(Qt::Key_Space);
        ASSERT_TRUE(fits());
        ASSERT_EQ(nameOf(QApplication::focusWidget()), QStringLiteral("例外"));
        key(Qt::Key_Tab, Qt::ShiftModifier);
        ASSERT_EQ(nameOf(QApplication::focusWidget()), QStringLiteral("移除 m56.weibo.com"));
        EXPECT_TRUE(focusShown());
        EXPECT_TRUE(shownWhole(QApplication::focusWidget()->parentWidget())) << "its chip is cut";
        keep(QStringLiteral("exceptions-57-last-") + sizeName(size));
        ASSERT_TRUE(tabTo(QStringLiteral("移除 m0.weibo.com")));
        EXPECT_TRUE(focusShown());
        // The window shrinks under the open dialog: it shrinks with it.
        window->resize(900, 620);
        test::settle(window.get());
        EXPECT_TRUE(fits());
        EXPECT_TRUE(focusShown());
        key(Qt::Key_Escape);
    }
}

// Exceptions and a pattern wider than the dialog, at both sizes and in both themes: the chips wrap inside
// their view, a chip too long for a row gives up the middle of its text and keeps its ×, the title ends in an
// ellipsis; Shift+Tab to each × shows its chip whole without scrolling the chips sideways, and every name
// still says the whole text.
TEST_F(ExceptionsInViewTest, LongExceptionsWrapAndElideInTheMiddle)
{
    for (const QSize size : {QSize(900, 620), QSize(1180, 780)}) {
        for (const AppTheme theme : {AppTheme::Light, AppTheme::Dark}) {
            SCOPED_TRACE(sizeName(size).toStdString() + (theme == AppTheme::Dark ? " dark" : " light"));
            const AppState state = longExceptions();
            ASSERT_NO_FATAL_FAILURE(open(ViewID::Blocklist, size, theme, state));
            ASSERT_TRUE(tabTo(QStringLiteral("例外 · 3 ") + longPattern));
            key(Qt::Key_Space);
            ASSERT_TRUE(fits());
            auto* pattern = dialog()->findChild<ElidedLabel*>(QStringLiteral("exceptionsPattern"));
            ASSERT_NE(pattern, nullptr);
            EXPECT_TRUE(pattern->shownText().endsWith(u'…')) << pattern->shownText().toStdString();
            EXPECT_EQ(nameOf(pattern), longPattern);
            EXPECT_EQ(nameOf(KeyboardLayer::topLayer(window.get())), QStringLiteral("例外管理 · ") + longPattern);
            const auto* chipView = dialog()->findChild<QAbstractScrollArea*>(QStringLiteral("exceptionChipScroll"));
            ASSERT_NE(chipView, nullptr);
            const QStringList exceptions = state.blocklist.websites.front().exceptions;
            for (const QString& exception : exceptions) {
                QWidget* chip = nullptr;
                for (QWidget* each : dialog()->findChildren<QWidget*>(QStringLiteral("exceptionChip")))
                    chip = each->property("exception").toString() == exception ? each : chip;
                ASSERT_NE(chip, nullptr) << exception.toStdString();
                EXPECT_TRUE(shownWhole(chip)) << exception.toStdString();
                auto* text = chip->findChild<ElidedLabel*>(QStringLiteral("exceptionText"));
                auto* remove = chip->findChild<QWidget*>(QStringLiteral("removeException"));
                ASSERT_TRUE(text && remove);
                EXPECT_TRUE(chip->rect().contains(remove->geometry())) << exception.toStdString();
                EXPECT_EQ(nameOf(text), exception);
                const QString shown = text->shownText();
                if (exception == QStringLiteral("m.weibo.com")) {
                    EXPECT_EQ(shown, exception);
                } else {
                    EXPECT_TRUE(shown.startsWith(QStringLiteral("a-rather-")) && shown.contains(u'…') &&
                                shown.endsWith(QStringLiteral(".weibo.com")))
                        << shown.toStdString();
                }
            }
            keep(QStringLiteral("exceptions-long-%1-%2")
                     .arg(sizeName(size), theme == AppTheme::Dark ? QStringLiteral("dark") : QStringLiteral("light")));
            ASSERT_EQ(nameOf(QApplication::focusWidget()), QStringLiteral("例外"));
            for (qsizetype i = exceptions.size() - 1; i >= 0; --i) {
                key(Qt::Key_Tab, Qt::ShiftModifier);
                ASSERT_EQ(nameOf(QApplication::focusWidget()), QStringLiteral("移除 ") + exceptions.at(i));
                EXPECT_TRUE(focusShown());
                EXPECT_TRUE(shownWhole(QApplication::focusWidget()->parentWidget())) << "its chip is cut";
                EXPECT_EQ(chipView->horizontalScrollBar()->value(), 0);
            }
            key(Qt::Key_Escape);
        }
    }
}

// A schedule saved from its drawer at the narrowest window gives the focus back to 添加规则, below the
// schedules: the page scrolls it into view, with its ring.
TEST_F(FocusInViewTest, TheFocusGivenBackAfterASaveIsScrolledIntoView)
{
    AppState state = AppState::seeded();
    state.focusConfig.mode = FocusMode::Schedule;
    ASSERT_NO_FATAL_FAILURE(open(ViewID::Focus, QSize(900, 620), AppTheme::Light, state));
    for (int i = 0; i < 40 && nameOf(QApplication::focusWidget()) != QStringLiteral("添加规则"); ++i)
        key(Qt::Key_Tab);
    ASSERT_EQ(nameOf(QApplication::focusWidget()), QStringLiteral("添加规则"));
    ASSERT_TRUE(focusShown());
    for (int round = 0; round < 3; ++round) {
        key(Qt::Key_Space);
        ASSERT_NE(KeyboardLayer::topLayer(window.get()), nullptr);
        // A title, and Saturday for the weekdays the sample schedule takes at that hour; saved by Return
        // from the title field.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("plan") + QString::number(round));
        QWidget* title = QApplication::focusWidget();
        for (int day = 0; day < 7; ++day) {
            key(Qt::Key_Tab);
            const QString name = nameOf(QApplication::focusWidget());
            ASSERT_TRUE(name.startsWith(u'周')) << name.toStdString();
            if (name != QStringLiteral("周日"))
                key(Qt::Key_Space);
        }
        for (int i = 0; i < 10 && QApplication::focusWidget() != title; ++i)
            key(Qt::Key_Tab, Qt::ShiftModifier);
        ASSERT_EQ(QApplication::focusWidget(), title);
        const std::size_t before = store->state().focusSchedules.size();
        key(Qt::Key_Return);
        if (round == 0) {
            ASSERT_EQ(store->state().focusSchedules.size(), before + 1)
                << "Return in the title did not save: " << store->toast().value_or(QString()).toStdString();
        } else {
            // Saturday at the same hour overlaps the first: refused, the drawer stays; cancelled.
            ASSERT_EQ(store->state().focusSchedules.size(), before);
            key(Qt::Key_Escape);
        }
        ASSERT_EQ(KeyboardLayer::topLayer(window.get()), nullptr);
        EXPECT_EQ(nameOf(QApplication::focusWidget()), QStringLiteral("添加规则"));
        EXPECT_TRUE(focusShown()) << "round " << round;
    }
    keep(QStringLiteral("schedule-saved-900"));
}

// The drawer's refusal at the narrowest window: the toast shows whole beside the drawer, over the scrim.
TEST_F(FocusInViewTest, ADrawersRefusalShowsBesideIt)
{
    AppState state = AppState::seeded();
    state.focusConfig.mode = FocusMode::Schedule;
    ASSERT_NO_FATAL_FAILURE(open(ViewID::Focus, QSize(900, 620), AppTheme::Dark, state));
    ASSERT_TRUE(tabTo(QStringLiteral("添加规则")));
    key(Qt::Key_Space);
    QWidget* drawer = window->findChild<QWidget*>(QStringLiteral("modalDrawer"));
    ASSERT_NE(drawer, nullptr);
    key(Qt::Key_Return); // no title
    ASSERT_EQ(store->toast(), QStringLiteral("请填写标题并选择生效星期"));
    QWidget* toast = window->root().toastView();
    ASSERT_TRUE(toast->isVisible());
    const QRect at(toast->mapTo(window.get(), QPoint(0, 0)), toast->size());
    EXPECT_LE(at.right(), drawer->mapTo(window.get(), QPoint(0, 0)).x()) << "the drawer covers the toast";
    EXPECT_GE(at.left(), 0);
    const QObjectList& layers = window->root().children();
    EXPECT_GT(layers.indexOf(toast), layers.indexOf(window->root().modalHost())) << "the scrim dims the toast";
    keep(QStringLiteral("drawer-refusal-900"));
}

// 终止 at the narrowest window: the question shows whole, with room below it, its safe answer focused.
TEST_F(FocusInViewTest, TheStopQuestionShowsWholeAboveTheStatusBar)
{
    AppState state = AppState::seeded();
    state.focusConfig.protection = ProtectionLevel::None;
    ASSERT_NO_FATAL_FAILURE(open(ViewID::Focus, QSize(900, 620), AppTheme::Light, state));
    ASSERT_TRUE(tabTo(QStringLiteral("开始专注")));
    key(Qt::Key_Space);
    ASSERT_TRUE(store->state().focusSession.isActive());
    ASSERT_TRUE(tabTo(QStringLiteral("终止")));
    key(Qt::Key_Space);
    QWidget* question = window->findChild<QWidget*>(QStringLiteral("confirmBox"));
    ASSERT_TRUE(question && question->isVisible());
    EXPECT_TRUE(focusShown());
    EXPECT_TRUE(shownWhole(question, 12)) << "the question runs into the status bar";
    keep(QStringLiteral("stop-question-900"));
}

// A control scrolled into view brings the line that explains it: 导入…'s reason during a strict session,
// the penalty's hint under its chips, and the locked strict section under the last control of 通用.
TEST_F(FocusInViewTest, AControlScrolledIntoViewBringsTheLineThatExplainsIt)
{
    AppState state = AppState::seeded();
    state.settings.forcedFocus = true;
    state.focusConfig.protection = ProtectionLevel::Strict;
    ASSERT_NO_FATAL_FAILURE(open(ViewID::Focus, QSize(900, 620), AppTheme::Light, state));
    ASSERT_TRUE(tabTo(QStringLiteral("开始专注")));
    key(Qt::Key_Space);
    ASSERT_TRUE(store->state().focusSession.isActive());
    key(Qt::Key_4, Qt::ControlModifier);
    ASSERT_EQ(store->state().view, ViewID::Settings);

    // The last control of 通用 while the strict section is locked.
    QWidget* lockNotice = window->findChild<QWidget*>(QStringLiteral("strictLockNotice"));
    ASSERT_NE(lockNotice, nullptr);
    ASSERT_TRUE(tabTo(QStringLiteral("亮色")));
    EXPECT_TRUE(focusShown());
    EXPECT_TRUE(shownWhole(lockNotice));
    keep(QStringLiteral("locked-strict-900"));

    for (int i = 0; i < 3 && nameOf(QApplication::focusWidget()) != QStringLiteral("通用"); ++i)
        key(Qt::Key_Tab);
    ASSERT_EQ(nameOf(QApplication::focusWidget()), QStringLiteral("通用"));
    key(Qt::Key_Left);
    ASSERT_TRUE(tabTo(QStringLiteral("导入…")));
    QWidget* reason = window->findChild<QWidget*>(QStringLiteral("importNotice"));
    ASSERT_TRUE(reason && reason->isVisible());
    EXPECT_TRUE(focusShown());
    EXPECT_TRUE(shownWhole(reason)) << "导入…'s reason stays out of view";
    keep(QStringLiteral("import-reason-900"));
}

TEST_F(FocusInViewTest, ThePenaltyChipsBringTheirHint)
{
    ASSERT_NO_FATAL_FAILURE(open(ViewID::Settings, QSize(900, 620)));
    QWidget* box = window->findChild<QWidget*>(QStringLiteral("penaltyBox"));
    ASSERT_NE(box, nullptr);
    QWidget* hint = box->findChild<QWidget*>(QStringLiteral("fieldHint"));
    ASSERT_TRUE(hint && hint->isVisibleTo(window.get()));
    ASSERT_TRUE(tabTo(QStringLiteral("¥10")));
    EXPECT_TRUE(focusShown());
    EXPECT_TRUE(shownWhole(hint));
    // Coming back to the field from out of view, the hint below it comes with it.
    ASSERT_TRUE(tabTo(QStringLiteral("拦截任务管理器")));
    pageBar()->setValue(0);
    test::settle(window.get());
    ASSERT_FALSE(shownWhole(hint));
    key(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(nameOf(QApplication::focusWidget()), QStringLiteral("自定义罚金"));
    EXPECT_TRUE(focusShown());
    EXPECT_TRUE(shownWhole(hint));
}

} // namespace
