// The blocklist of 100,000 rules in the real window, driven by real key presses, wheel steps and clicks:
// the focus a drawer, a dialog or the wall gives back lands on the rule and control it was taken from,
// however the list scrolled and reused its rows meanwhile.
#include "keyboard_window.h"
#include "store/state_store.h"
#include "ui/blocklist/blocklist_row.h"
#include "ui/kit/focus_ring.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/keyboard_layer.h"
#include "ui/kit/modal_host.h"
#include "ui/kit/text_button.h"
#include "ui/kit/toggle_switch.h"
#include "ui_support/widget_probe.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

using namespace tolvane;

namespace {

constexpr int manyRules = 100000;

QString siteName(int rule)
{
    return QStringLiteral("site%1.example").arg(rule, 6, 10, QChar(u'0'));
}

const AppState& manyRulesState()
{
    static const AppState state = [] {
        AppState made;
        made.view = ViewID::Blocklist;
        made.theme = AppTheme::Light;
        made.blocklist.websites.reserve(manyRules);
        for (int i = 0; i < manyRules; ++i)
            made.blocklist.websites.push_back(
                {u'w' + QString::number(i), siteName(i), RuleType::Domain, {}, true, 0, {}});
        return made;
    }();
    return state;
}

class LongListFocusTest : public test::KeyboardWindowTest {
protected:
    void SetUp() override { openWindow(manyRulesState()); }

    static QString focusedName() { return nameOf(QApplication::focusWidget()); }

    bool tabTo(const QString& name)
    {
        for (int i = 0; i < 80 && focusedName() != name; ++i)
            key(Qt::Key_Tab);
        return focusedName() == name;
    }

    QScrollArea* scroll() const { return window->root().scrollArea(); }

    // Notches of the mouse wheel over the list, downwards for a positive count.
    void wheel(int notches)
    {
        QWidget* viewport = scroll()->viewport();
        const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
        for (int i = 0; i < std::abs(notches); ++i) {
            QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, notches > 0 ? -120 : 120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &event);
        }
        test::settle(window.get());
    }

    BlocklistRow* row(int rule) const { return window->findChild<BlocklistRow*>(QStringLiteral("rule-w%1").arg(rule)); }

    bool inView(const QWidget* widget) const
    {
        const QRect at(widget->mapTo(scroll()->viewport(), QPoint(0, 0)), widget->size());
        return widget->isVisible() && scroll()->viewport()->rect().contains(at);
    }

    // The rows whose whole height shows, top to bottom.
    QList<int> rulesInView() const
    {
        QList<int> rules;
        for (BlocklistRow* shown : window->findChildren<BlocklistRow*>()) {
            if (!shown->objectName().isEmpty() && inView(shown))
                rules.append(shown->objectName().mid(6).toInt());
        }
        std::sort(rules.begin(), rules.end());
        return rules;
    }

    // The focused control, in view and with the ring drawn around it.
    void expectFocusOn(const QString& name)
    {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_EQ(nameOf(focused), name);
        EXPECT_TRUE(inView(focused)) << name.toStdString() << " is not in view";
        EXPECT_EQ(FocusRing::shownAround(window.get()), focused) << "no focus ring on " << name.toStdString();
    }

    // Tab to the control named `name` in the row of `rule`, then the list scrolled back to its top, where that
    // row is out of view.
    void focusOutOfView(const QString& name, int rule)
    {
        ASSERT_TRUE(tabTo(name));
        scroll()->verticalScrollBar()->setValue(0);
        test::settle(window.get());
        ASSERT_FALSE(inView(row(rule)));
    }

    QWidget* layerContent() const { return window->root().findChild<ModalHost*>()->currentContent(); }
};

// Focus on 删除 of the fourth rule by the keyboard, the list scrolled 40 notches away, 例外 of a rule far below
// clicked, and Escape: the focus comes back to that 删除, scrolled into view with its ring. So again with the
// window grown while the dialog is open, and then Space deletes that rule and no other.
TEST_F(LongListFocusTest, EscapeFromADialogOpenedFarBelowReturnsToTheRuleTheFocusLeft)
{
    ASSERT_TRUE(tabTo(QStringLiteral("删除 ") + siteName(3)));
    for (const QSize grown : {QSize(), QSize(200, 300)}) {
        wheel(40);
        // The row that holds the focus keeps its widget.
        const BlocklistRow* focused = row(3);
        ASSERT_NE(focused, nullptr);
        ASSERT_FALSE(inView(focused->deleteButton()));
        const QList<int> shown = rulesInView();
        ASSERT_FALSE(shown.isEmpty());
        const int far = shown.at(shown.size() / 2);
        ASSERT_GT(far, 40);
        test::click(row(far)->exceptionsButton());
        test::settle(window.get());
        ASSERT_NE(window->findChild<QWidget*>(QStringLiteral("exceptionsDialog")), nullptr);
        window->resize(MainWindow::defaultSize + grown);
        test::settle(window.get());

        key(Qt::Key_Escape);
        ASSERT_EQ(layerContent(), nullptr);
        ASSERT_NO_FATAL_FAILURE(expectFocusOn(QStringLiteral("删除 ") + siteName(3)));
    }
    key(Qt::Key_Space);
    const auto& sites = store->state().blocklist.websites;
    ASSERT_EQ(sites.size(), std::size_t(manyRules - 1));
    EXPECT_EQ(sites[3].pattern, siteName(4)) << "another rule was deleted";
}

// Every layer that can open over the list while a row holds the focus, as a click or the browser opens it.
struct Layer {
    const char* name;
    std::function<void(MainWindow&, StateStore&)> open;
};

void PrintTo(const Layer& layer, std::ostream* out)
{
    *out << layer.name;
}

void clickNamed(MainWindow& window, const QString& name)
{
    test::click(window.findChild<QWidget*>(name));
}

class LongListLayerTest : public LongListFocusTest, public ::testing::WithParamInterface<Layer> {};

// The focused row out of view as the layer opens, the window grown meanwhile, so that its widget shows
// another rule by the time Escape closes the layer.
TEST_P(LongListLayerTest, EscapeGivesTheFocusBackToTheRuleItLeft)
{
    constexpr int rule = 20;
    focusOutOfView(QStringLiteral("删除 ") + siteName(rule), rule);
    GetParam().open(*window, *store);
    test::settle(window.get());
    ASSERT_NE(KeyboardLayer::topLayer(window.get()), nullptr);
    ASSERT_FALSE(row(rule) && row(rule)->isVisible()) << "the row kept its widget";
    window->resize(MainWindow::defaultSize + QSize(0, 400));
    test::settle(window.get());

    key(Qt::Key_Escape);
    ASSERT_EQ(KeyboardLayer::topLayer(window.get()), nullptr);
    expectFocusOn(QStringLiteral("删除 ") + siteName(rule));
    EXPECT_EQ(rulesInView().size(), rulesInView().last() - rulesInView().first() + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Layers, LongListLayerTest,
    ::testing::Values(
        Layer{"exceptions_dialog",
              [](MainWindow& window, StateStore&) {
                  auto* second = window.findChild<BlocklistRow*>(QStringLiteral("rule-w1"));
                  test::click(second->exceptionsButton());
              }},
        Layer{"add_drawer", [](MainWindow& window, StateStore&) { clickNamed(window, QStringLiteral("addButton")); }},
        Layer{"quick_add_drawer",
              [](MainWindow& window, StateStore&) { clickNamed(window, QStringLiteral("quickAddButton")); }},
        Layer{"block_wall",
              [](MainWindow&, StateStore& store) { store.openWall(QStringLiteral("weibo.com"), BlockKind::Website); }}),
    [](const ::testing::TestParamInfo<Layer>& info) { return std::string(info.param.name); });

// A rule added from the drawer goes first and moves every row down by one: the focus comes back to the same
// rule in its new place.
TEST_F(LongListFocusTest, ARuleAddedMeanwhileMovesTheRowTheFocusComesBackTo)
{
    constexpr int rule = 20;
    focusOutOfView(QStringLiteral("删除 ") + siteName(rule), rule);
    clickNamed(*window, QStringLiteral("addButton"));
    test::settle(window.get());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("added.example"));
    key(Qt::Key_Return);
    ASSERT_EQ(layerContent(), nullptr) << "the drawer did not close after adding";
    ASSERT_EQ(store->state().blocklist.websites.front().pattern, QStringLiteral("added.example"));
    expectFocusOn(QStringLiteral("删除 ") + siteName(rule));
}

// The rule deleted while the wall covered the list: the focus goes to the same control of the rule now in its
// place, as after a deletion from its own button.
TEST_F(LongListFocusTest, ARuleGoneMeanwhileHandsTheFocusToTheRuleInItsPlace)
{
    constexpr int rule = 20;
    focusOutOfView(QStringLiteral("例外 ") + siteName(rule), rule);
    store->openWall(QStringLiteral("weibo.com"), BlockKind::Website);
    test::settle(window.get());
    store->removeBlocklistItem(BlocklistTab::Websites, QStringLiteral("w%1").arg(rule));
    test::settle(window.get());
    key(Qt::Key_Escape);
    expectFocusOn(QStringLiteral("例外 ") + siteName(rule + 1));
}

// Another window has the keyboard while the list is scrolled by the wheel far from the focused rule (a window
// takes wheel steps without the keyboard): back in the window, the focus is on the control it left, and
// Space deletes that rule and no other.
TEST_F(LongListFocusTest, BackFromAnotherWindowTheFocusIsOnTheRuleItLeft)
{
    ASSERT_TRUE(tabTo(QStringLiteral("删除 ") + siteName(3)));
    QWidget other;
    other.resize(200, 100);
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    wheel(40);
    ASSERT_FALSE(row(3) && inView(row(3)->deleteButton()));

    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    test::settle(window.get());
    EXPECT_EQ(focusedName(), QStringLiteral("删除 ") + siteName(3));
    key(Qt::Key_Space);
    const auto& sites = store->state().blocklist.websites;
    ASSERT_EQ(sites.size(), std::size_t(manyRules - 1));
    EXPECT_EQ(sites[3].pattern, siteName(4)) << "another rule was deleted";
}

} // namespace
namespace {

// Home and End take the focus to the same control of the first and the last of the 100,000 rules, scrolled
// into view with its ring.
TEST_F(LongListFocusTest, HomeAndEndReachTheFirstAndTheLastRule)
{
    ASSERT_TRUE(tabTo(QStringLiteral("启用 ") + siteName(2)));
    key(Qt::Key_End);
    expectFocusOn(QStringLiteral("启用 ") + siteName(manyRules - 1));
    key(Qt::Key_Tab);
    expectFocusOn(QStringLiteral("删除 ") + siteName(manyRules - 1));
    key(Qt::Key_Home);
    expectFocusOn(QStringLiteral("删除 ") + siteName(0));
    key(Qt::Key_Home);
    expectFocusOn(QStringLiteral("删除 ") + siteName(0));
}

// PageDown moves the focus a page of rows on and the list as far, so the focus keeps its place on the screen
// and the next Tab goes on from there; PageUp comes back, and stops at the first rule.
TEST_F(LongListFocusTest, PageDownAndPageUpMoveTheFocusAPageAndTheListWithIt)
{
    ASSERT_TRUE(tabTo(QStringLiteral("例外 ") + siteName(3)));
    const auto screenY = [this] { return QApplication::focusWidget()->mapTo(window.get(), QPoint(0, 0)).y(); };
    const int before = screenY();
    const int page = scroll()->viewport()->height() / row(3)->height();
    ASSERT_GT(page, 5);

    key(Qt::Key_PageDown);
    expectFocusOn(QStringLiteral("例外 ") + siteName(3 + page));
    EXPECT_EQ(screenY(), before);
    key(Qt::Key_PageDown);
    expectFocusOn(QStringLiteral("例外 ") + siteName(3 + 2 * page));
    EXPECT_EQ(screenY(), before);
    const int scrolled = scroll()->verticalScrollBar()->value();
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    expectFocusOn(QStringLiteral("例外 ") + siteName(4 + 2 * page));
    EXPECT_GE(scroll()->verticalScrollBar()->value(), scrolled) << "Tab scrolled back";

    key(Qt::Key_PageUp);
    expectFocusOn(QStringLiteral("例外 ") + siteName(4 + page));
    key(Qt::Key_PageUp);
    key(Qt::Key_PageUp);
    expectFocusOn(QStringLiteral("例外 ") + siteName(0));

    // At the end the focus stops on the last rule.
    key(Qt::Key_End);
    key(Qt::Key_PageUp);
    expectFocusOn(QStringLiteral("例外 ") + siteName(manyRules - 1 - page));
    key(Qt::Key_PageDown);
    key(Qt::Key_PageDown);
    expectFocusOn(QStringLiteral("例外 ") + siteName(manyRules - 1));
}

} // namespace
