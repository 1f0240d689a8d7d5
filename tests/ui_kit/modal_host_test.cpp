/*
 * Drives the modal layer through its public calls and checks what ends up on the window. A
 * presentation ties a builder to an anchor widget; setPresented raises or withdraws its request,
 * and the host picks one standing request, runs its builder and moves the content in over a scrim.
 * Withdrawing moves the content out and deletes it afterwards, so a repeated request builds again.
 * Checks placed before settle see a transition under way, and those after it see the resting
 * state. The last tests exercise the drawer's own head and scrolling body without a host.
 */
#include "support/qt_printers.h"
#include "ui/kit/card_box.h"
#include "ui/kit/drawer_chrome.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/modal_host.h"
#include "ui/kit/motion_value.h"
#include "ui/kit/palette.h"
#include "ui/kit/text_label.h"
#include "ui_support/stage.h"
#include "ui_support/widget_probe.h"

#include <gtest/gtest.h>

#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace tolvane {
namespace {

// A window with the modal host and two screens side by side, each able to present one modal.
class ModalHostTest : public ::testing::Test {
protected:
    // The stage has to exist before the other members, which take it as their parent. The two
    // screens are created left then right, and that child order is what the tree-order tests rely
    // on.
    ModalHostTest()
        : stage(AppTheme::Light, QSize(1000, 640))
        , left(new QWidget(&stage))
        , right(new QWidget(&stage))
        , host(new ModalHost(&stage))
    {
        left->setGeometry(0, 0, 500, 640);
        right->setGeometry(500, 0, 500, 640);
        stage.show();
    }

    // Only registers a builder; nothing is counted until the host needs the content. The title is
    // captured by value because the builder runs after this call has returned, possibly more than
    // once.
    ModalPresentation* drawer(QWidget* anchor, const QString& title)
    {
        return drawerOverlay(anchor, [this, title] {
            ++built;
            auto* chrome = new DrawerChrome(title);
            lastDrawer = chrome;
            return chrome;
        });
    }

    // The fixed width of 440 lets the centring test work out the card's position, while the height
    // is left to the card.
    ModalPresentation* dialog(QWidget* anchor)
    {
        return dialogOverlay(anchor, [this] {
            ++built;
            auto* card = new CardBox(QStringLiteral("例外"));
            card->setFixedWidth(440);
            lastDialog = card;
            return card;
        });
    }

    test::Stage stage;
    // The stage is the parent of these three and deletes them, so the fixture holds plain
    // pointers.
    QWidget* left;
    QWidget* right;
    ModalHost* host;
    // Counts builder runs of drawers and dialogs together, so a test can tell a rebuild from
    // content that was kept.
    int built = 0;
    // Guarded pointers turn null when the content is deleted, which is how the tests observe
    // deletion. They name the content built last, which need not be the content on show.
    QPointer<DrawerChrome> lastDrawer;
    QPointer<CardBox> lastDialog;
};

TEST_F(ModalHostTest, NothingRequestedLeavesTheWindowAlone)
{
    EXPECT_FALSE(host->isVisible());
    EXPECT_FALSE(host->isPresenting());
    EXPECT_EQ(ModalHost::of(left), host);
    // childAt skips hidden widgets, so getting the left screen here shows that the idle host does
    // not intercept the mouse.
    EXPECT_EQ(stage.childAt(250, 300), left);
}

TEST_F(ModalHostTest, ADrawerCoversTheWindowAtTheRightEdge)
{
    ModalPresentation* add = drawer(left, QStringLiteral("添加规则"));
    add->setPresented(true);
    test::settle(&stage);
    ASSERT_TRUE(host->isVisible());
    EXPECT_EQ(host->geometry(), stage.rect());
    EXPECT_EQ(host->currentStyle(), ModalStyle::Drawer);
    ASSERT_TRUE(lastDrawer);
    // The drawer is 380 wide, so in a window of 1000 its left edge is at 1000 - 380 = 620.
    EXPECT_EQ(lastDrawer->mapTo(&stage, QPoint(0, 0)), QPoint(620, 0));
    EXPECT_EQ(lastDrawer->size(), QSize(380, 640));
    EXPECT_EQ(host->scrimLevel(), 1);
    // Black at 40 % over the page background.
    EXPECT_EQ(test::hexName(stage.colorAt(&stage, {100, 600})),
              test::hexName(test::over(Qt::black, 0.4, QColor(0xf9, 0xfa, 0xfb))));
    // Column 0 is the drawer's edge line, and a point well inside shows the plain surface.
    EXPECT_EQ(test::hexName(stage.colorAt(lastDrawer, {0, 300})), QStringLiteral("#d1d5db"));
    EXPECT_EQ(test::hexName(stage.colorAt(lastDrawer, {200, 300})), QStringLiteral("#ffffff"));
}

TEST_F(ModalHostTest, AScrimClickDismissesAndTheContentIsDeletedOnceItHasLeft)
{
    ModalPresentation* add = drawer(left, QStringLiteral("添加规则"));
    QSignalSpy dismissed(add, &ModalPresentation::dismissed);
    add->setPresented(true);
    test::settle(&stage);
    // Keeps hold of this first drawer, since lastDrawer is reassigned by every later build.
    QPointer<DrawerChrome> shown = lastDrawer;
    // x = 100 is left of the drawer's edge at 620, so the click lands on the scrim.
    test::click(host, QPoint(100, 300));
    EXPECT_EQ(dismissed.size(), 1);
    // The request is withdrawn at once, although the content stays alive until its motion has
    // ended.
    EXPECT_FALSE(add->isPresented());
    EXPECT_FALSE(host->isPresenting());
    EXPECT_TRUE(shown); // still sliding out
    test::settle(&stage);
    EXPECT_FALSE(shown);
    EXPECT_FALSE(host->isVisible());
    add->setPresented(true);
    // The first drawer was deleted, so presenting again runs the builder a second time, and does
    // so without waiting for settle.
    EXPECT_EQ(built, 2);
    EXPECT_NE(lastDrawer, nullptr);
}

TEST_F(ModalHostTest, AClickInsideTheDrawerDoesNotDismiss)
{
    ModalPresentation* add = drawer(left, QStringLiteral("添加规则"));
    add->setPresented(true);
    test::settle(&stage);
    // The point is in the drawer's coordinates: x = 200 is 820 in the window.
    test::click(lastDrawer, QPoint(200, 300));
    EXPECT_TRUE(add->isPresented());
}

TEST_F(ModalHostTest, TheLastRequestInTreeOrderWinsAndWithdrawingItShowsTheEarlierOne)
{
    ModalPresentation* first = drawer(left, QStringLiteral("一"));
    ModalPresentation* second = drawer(right, QStringLiteral("二"));
    ModalPresentation* idle = drawer(right, QStringLiteral("三"));
    // Asked for against the tree order: the most recent request is not the one shown.
    second->setPresented(true);
    first->setPresented(true);
    // This one comes last in the tree, so it would win if it counted; a request that is not
    // presented must be passed over.
    idle->setPresented(false);
    test::settle(&stage);
    ASSERT_TRUE(lastDrawer);
    EXPECT_EQ(lastDrawer->findChild<QWidget*>(QStringLiteral("drawerTitle"))->accessibleName(), QStringLiteral("二"));
    second->setPresented(false);
    test::settle(&stage);
    ASSERT_TRUE(host->isPresenting());
    // Asks the host for the content, so the check covers what is on show and not merely what was
    // built last.
    EXPECT_EQ(qobject_cast<DrawerChrome*>(host->currentContent())
                  ->findChild<QWidget*>(QStringLiteral("drawerTitle"))
                  ->accessibleName(),
              QStringLiteral("一"));
    // A scrim click dismisses only the request that is shown.
    test::click(host, QPoint(100, 300));
    EXPECT_FALSE(first->isPresented());
    EXPECT_FALSE(host->isPresenting());
}

// Whichever was asked for last, the request shown is the last in view-tree order, also between requests of
// one view (the later presentation) and of nested views (the outer view's own request).
TEST_F(ModalHostTest, TheRequestShownIsTheLastInViewTreeOrder)
{
    // A child of the left screen, which is itself a child of the stage. In the second case the two
    // anchors are therefore descendant and ancestor, and the ancestor's request ranks later.
    auto* inner = new QWidget(left);
    struct Case {
        const char* name;
        QWidget* earlierAnchor; // presented second, yet before the other in the tree
        QWidget* laterAnchor;   // presented first
    };
    const Case cases[] = {
        {"one view", left, left},
        {"a view around another", inner, &stage},
    };
    // Gives an empty string when no drawer is on show, so a wrong state fails the comparison
    // instead of dereferencing null.
    const auto shownTitle = [this] {
        auto* chrome = qobject_cast<DrawerChrome*>(host->currentContent());
        return chrome ? chrome->findChild<QWidget*>(QStringLiteral("drawerTitle"))->accessibleName() : QString();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made in tree order, presented in the other.
        ModalPresentation* earlier = drawer(c.earlierAnchor, QStringLiteral("前"));
        ModalPresentation* later = drawer(c.laterAnchor, QStringLiteral("后"));
        later->setPresented(true);
        earlier->setPresented(true);
        test::settle(&stage);
        EXPECT_EQ(shownTitle(), QStringLiteral("后"));
        later->setPresented(false);
        test::settle(&stage);
        EXPECT_EQ(shownTitle(), QStringLiteral("前"));
        later->setPresented(true);
        test::settle(&stage);
        EXPECT_EQ(shownTitle(), QStringLiteral("后"));
        // Both go before the next case, because a request left standing would compete with the new
        // ones.
        delete later;
        delete earlier;
        test::settle(&stage);
        EXPECT_FALSE(host->isPresenting());
    }
}

// The window goes with two requests presented, the shown one first (it stands around the other, so its view
// deletes it first): nothing is built for the other inside the dying window.
TEST(ModalHostTeardown, DestroyingTheWindowBuildsNoOtherRequest)
{
    // Allocated on the heap so that the test chooses the moment of destruction and can still read
    // the counter afterwards.
    auto* window = new test::Stage(AppTheme::Light, QSize(800, 600));
    auto* page = new QWidget(window);
    new ModalHost(window);
    int built = 0;
    const auto build = [&built] {
        ++built;
        return new DrawerChrome(QStringLiteral("抽屉"));
    };
    ModalPresentation* around = drawerOverlay(page, build);
    ModalPresentation* inside = drawerOverlay(new QWidget(page), build);
    window->show();
    inside->setPresented(true);
    around->setPresented(true);
    test::settle(window);
    // The inner request was built first, then the outer one replaced it, which makes two. The
    // inner request still stands, so it is the one the host could turn to when the outer one goes.
    ASSERT_EQ(built, 2);
    delete window;
    EXPECT_EQ(built, 2);
}

// A screen that goes while the window stays, with two requests of its own over another screen's: none of its
// builders runs while it is being destroyed, and the other screen's request shows afterwards.
TEST_F(ModalHostTest, AScreenThatGoesBuildsNothingOfItsOwnAndTheOtherScreensRequestShowsAfterwards)
{
    // Placed under the right screen, so its requests rank after the one anchored to the left
    // screen.
    auto* screen = new QWidget(right);
    ModalPresentation* stays = drawer(left, QStringLiteral("一"));
    ModalPresentation* around = drawer(screen, QStringLiteral("二"));
    ModalPresentation* inside = drawer(new QWidget(screen), QStringLiteral("三"));
    stays->setPresented(true);
    inside->setPresented(true);
    around->setPresented(true);
    test::settle(&stage);
    // Each request outranks the one before it, so each is built in turn: left screen, nested view,
    // then the view around it.
    ASSERT_EQ(built, 3);
    delete screen;
    // Checked straight after the delete, before settle, so a builder run during the destruction
    // would show up here.
    EXPECT_EQ(built, 3);
    test::settle(&stage);
    // The fourth build is the left screen's request again, as its first content was dropped when
    // it was outranked.
    EXPECT_EQ(built, 4);
    ASSERT_TRUE(host->isPresenting());
    ASSERT_TRUE(lastDrawer);
    EXPECT_EQ(host->currentContent(), lastDrawer.data());
    EXPECT_EQ(lastDrawer->findChild<QWidget*>(QStringLiteral("drawerTitle"))->accessibleName(), QStringLiteral("一"));
    EXPECT_EQ(host->scrimLevel(), 1);
    stays->setPresented(false);
    test::settle(&stage);
    EXPECT_FALSE(host->isVisible());
}

// A dialog fades in, is drawn without an effect once shown, and fades out again when it closes.
TEST_F(ModalHostTest, ADialogFadesInAndOut)
{
    ModalPresentation* exceptions = dialog(right);
    exceptions->setPresented(true);
    auto* surface = host->findChild<QWidget*>(QStringLiteral("modalDialog"));
    ASSERT_NE(surface, nullptr);
    // Searching direct children only keeps out a motion that belongs to a widget deeper inside the
    // card.
    auto* motion = surface->findChild<MotionValue*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(motion, nullptr);
    // Jumps the motion to half its time instead of waiting for it. The opacity bounds are wide
    // because the curve is not linear: half the time is not half the opacity. The same motion
    // serves both directions, so this is called once for each.
    const auto midway = [&] {
        motion->animation().setCurrentTime(motion->animation().totalDuration() / 2);
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(surface->graphicsEffect());
        EXPECT_NE(effect, nullptr);
        if (effect) {
            EXPECT_GT(effect->opacity(), 0.05);
            EXPECT_LT(effect->opacity(), 0.95);
            EXPECT_DOUBLE_EQ(effect->opacity(), motion->value());
        }
    };
    midway();
    test::settle(&stage);
    EXPECT_EQ(surface->graphicsEffect(), nullptr);
    // Guarded, because the surface is deleted when the fade out ends and the plain pointer would
    // then dangle.
    const QPointer<QWidget> leaving = surface;
    exceptions->setPresented(false);
    ASSERT_TRUE(leaving);
    midway();
    test::settle(&stage);
    EXPECT_FALSE(leaving);
}

TEST_F(ModalHostTest, ADialogIsCentredAtItsOwnSize)
{
    ModalPresentation* exceptions = dialog(right);
    exceptions->setPresented(true);
    test::settle(&stage);
    ASSERT_TRUE(lastDialog);
    EXPECT_EQ(host->currentStyle(), ModalStyle::Dialog);
    EXPECT_EQ(lastDialog->width(), 440);
    const QRect frame(lastDialog->mapTo(&stage, QPoint(0, 0)), lastDialog->size());
    // A card 440 wide starts at (1000 - 440) / 2 = 280 and its last column is 719. QRect::center
    // halves 280 + 719 in integers, giving 499 and not 500.
    EXPECT_EQ(frame.center().x(), 499);
    EXPECT_NEAR(frame.center().y(), 320, 1);
    QSignalSpy dismissed(exceptions, &ModalPresentation::dismissed);
    // The card starts at x = 280, so this click is on the scrim, which dismisses a dialog as it
    // does a drawer.
    test::click(host, QPoint(20, 20));
    EXPECT_EQ(dismissed.size(), 1);
}

TEST_F(ModalHostTest, EscapeClosesADrawerButNotADialog)
{
    ModalPresentation* add = drawer(left, QStringLiteral("添加规则"));
    add->setPresented(true);
    test::settle(&stage);
    ASSERT_TRUE(lastDrawer);
    QSignalSpy close(lastDrawer.data(), &DrawerChrome::closeRequested);
    // The drawer only asks to be closed; withdrawing the request is up to the receiver, a part
    // this connection plays.
    QObject::connect(lastDrawer.data(), &DrawerChrome::closeRequested, add, [add] { add->setPresented(false); });
    auto* input = new QLineEdit;
    lastDrawer->contentLayout()->addWidget(input);
    stage.activateWindow();
    // A widget gets keyboard focus only in an active window, so the test stops here if activation
    // fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&stage));
    input->setFocus();
    // Typed into a field inside the drawer, so the key has to reach the drawer from a focused
    // child.
    QTest::keyClick(input, Qt::Key_Escape);
    EXPECT_EQ(close.size(), 1);
    EXPECT_FALSE(add->isPresented());

    ModalPresentation* exceptions = dialog(right);
    exceptions->setPresented(true);
    test::settle(&stage);
    ASSERT_TRUE(lastDialog);
    QTest::keyClick(lastDialog, Qt::Key_Escape);
    EXPECT_TRUE(exceptions->isPresented());
}

TEST_F(ModalHostTest, TheCloseButtonCallsOnCloseAndNotTheDismissal)
{
    ModalPresentation* add = drawer(left, QStringLiteral("添加规则"));
    QSignalSpy dismissed(add, &ModalPresentation::dismissed);
    add->setPresented(true);
    test::settle(&stage);
    // The drawer does not exist until the request is presented, so this spy cannot be set up
    // earlier.
    QSignalSpy close(lastDrawer.data(), &DrawerChrome::closeRequested);
    test::click(lastDrawer->closeButton());
    EXPECT_EQ(close.size(), 1);
    EXPECT_TRUE(dismissed.isEmpty());
    // Nothing is connected to closeRequested in this test, so the request still stands.
    EXPECT_TRUE(add->isPresented());
}

TEST_F(ModalHostTest, DestroyingAPresentationWithdrawsIt)
{
    ModalPresentation* add = drawer(left, QStringLiteral("添加规则"));
    add->setPresented(true);
    delete add;
    EXPECT_FALSE(host->isPresenting());
}

TEST_F(ModalHostTest, TheHostFollowsTheWindowSize)
{
    ModalPresentation* add = drawer(left, QStringLiteral("添加规则"));
    add->setPresented(true);
    // Resized before settle, so the drawer may still be moving in; it must end at the new edge,
    // 800 - 380 = 420.
    stage.resize(800, 500);
    test::settle(&stage);
    EXPECT_EQ(host->geometry(), QRect(0, 0, 800, 500));
    EXPECT_EQ(lastDrawer->mapTo(&stage, QPoint(0, 0)), QPoint(420, 0));
    EXPECT_EQ(lastDrawer->height(), 500);
}

TEST(DrawerChrome, HeadsWithAndWithoutSubtitleOrCustomHead)
{
    test::Stage stage(AppTheme::Light, QSize(400, 600));
    auto* plain = stage.put(new DrawerChrome(QStringLiteral("编辑日程")), QPoint(0, 0), QSize(380, 600));
    EXPECT_FALSE(plain->subtitleLabel()->isVisible());
    EXPECT_TRUE(plain->closeButton()->isVisible());
    EXPECT_EQ(plain->closeButton()->size(), QSize(32, 32));
    plain->setSubtitle(QStringLiteral("每周重复"));
    EXPECT_TRUE(plain->subtitleLabel()->isVisible());
    auto* head = new QWidget;
    head->setFixedSize(100, 40);
    plain->setCustomHead(head);
    // A custom head takes the place of the standard one, close button included, and the chrome
    // becomes its parent.
    EXPECT_FALSE(plain->closeButton()->isVisible());
    EXPECT_EQ(head->parentWidget(), plain);
    EXPECT_EQ(plain->width(), 380);
}

TEST(DrawerChrome, ATallBodyScrollsWhileHeadAndFootStay)
{
    test::Stage stage(AppTheme::Light, QSize(400, 400));
    auto* chrome = stage.put(new DrawerChrome(QStringLiteral("添加规则")), QPoint(0, 0), QSize(380, 400));
    auto* tall = new QWidget;
    tall->setFixedHeight(2000);
    chrome->contentLayout()->addWidget(tall);
    test::settle(&stage);
    EXPECT_EQ(chrome->height(), 400);
    // A maximum above 0 means the body is taller than its viewport. The range depends on the
    // layout, hence the settle before it.
    EXPECT_GT(chrome->scrollArea()->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(chrome->closeButton()->isVisible());
}

} // namespace
} // namespace tolvane
