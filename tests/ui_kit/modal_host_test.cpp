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

    ModalPresentation* drawer(QWidget* anchor, const QString& title)
    {
        return drawerOverlay(anchor, [this, title] {
            ++built;
            auto* chrome = new DrawerChrome(title);
            lastDrawer = chrome;
            return chrome;
        });
    }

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
    QWidget* left;
    QWidget* right;
    ModalHost* host;
    int built = 0;
    QPointer<DrawerChrome> lastDrawer;
    QPointer<CardBox> lastDialog;
};

TEST_F(ModalHostTest, NothingRequestedLeavesTheWindowAlone)
{
    EXPECT_FALSE(host->isVisible());
    EXPECT_FALSE(host->isPresenting());
    EXPECT_EQ(ModalHost::of(left), host);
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
    EXPECT_EQ(lastDrawer->mapTo(&stage, QPoint(0, 0)), QPoint(620, 0));
    EXPECT_EQ(lastDrawer->size(), QSize(380, 640));
    EXPECT_EQ(host->scrimLevel(), 1);
    // Black at 40 % over the page background.
    EXPECT_EQ(test::hexName(stage.colorAt(&stage, {100, 600})),
              test::hexName(test::over(Qt::black, 0.4, QColor(0xf9, 0xfa, 0xfb))));
    EXPECT_EQ(test::hexName(stage.colorAt(lastDrawer, {0, 300})), QStringLiteral("#d1d5db"));
    EXPECT_EQ(test::hexName(stage.colorAt(lastDrawer, {200, 300})), QStringLiteral("#ffffff"));
}

TEST_F(ModalHostTest, AScrimClickDismissesAndTheContentIsDeletedOnceItHasLeft)
{
    ModalPresentation* add = drawer(left, QStringLiteral("添加规则"));
    QSignalSpy dismissed(add, &ModalPresentation::dismissed);
    add->setPresented(true);
    test::settle(&stage);
    QPointer<DrawerChrome> shown = lastDrawer;
    test::click(host, QPoint(100, 300));
    EXPECT_EQ(dismissed.size(), 1);
    EXPECT_FALSE(add->isPresented());
    EXPECT_FALSE(host->isPresenting());
    EXPECT_TRUE(shown); // still sliding out
    test::settle(&stage);
    EXPECT_FALSE(shown);
    EXPECT_FALSE(host->isVisible());
    add->setPresented(true);
    EXPECT_EQ(built, 2);
    EXPECT_NE(lastDrawer, nullptr);
}

TEST_F(ModalHostTest, AClickInsideTheDrawerDoesNotDismiss)
{
    ModalPresentation* add = drawer(left, QStringLiteral("添加规则"));
    add->setPresented(true);
    test::settle(&stage);
    test::click(lastDrawer, QPoint(200, 300));
    EXPECT_TRUE(add->isPresented());
}

TEST_F(ModalHostTest, TheLastRequestWinsAndWithdrawingItShowsTheEarlierOne)
{
    ModalPresentation* first = drawer(left, QStringLiteral("一"));
    ModalPresentation* second = drawer(right, QStringLiteral("二"));
    ModalPresentation* idle = drawer(right, QStringLiteral("三"));
    first->setPresented(true);
    second->setPresented(true);
    idle->setPresented(false);
    test::settle(&stage);
    ASSERT_TRUE(lastDrawer);
    EXPECT_EQ(lastDrawer->findChild<QWidget*>(QStringLiteral("drawerTitle"))->accessibleName(), QStringLiteral("二"));
    second->setPresented(false);
    test::settle(&stage);
    ASSERT_TRUE(host->isPresenting());
    EXPECT_EQ(qobject_cast<DrawerChrome*>(host->currentContent())
                  ->findChild<QWidget*>(QStringLiteral("drawerTitle"))
                  ->accessibleName(),
              QStringLiteral("一"));
    // A scrim click dismisses only the request that is shown.
    test::click(host, QPoint(100, 300));
    EXPECT_FALSE(first->isPresented());
    EXPECT_FALSE(host->isPresenting());
}

// A dialog fades in, is drawn without an effect once shown, and fades out again when it closes.
TEST_F(ModalHostTest, ADialogFadesInAndOut)
{
    ModalPresentation* exceptions = dialog(right);
    exceptions->setPresented(true);
    auto* surface = host->findChild<QWidget*>(QStringLiteral("modalDialog"));
    ASSERT_NE(surface, nullptr);
    auto* motion = surface->findChild<MotionValue*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(motion, nullptr);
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
    EXPECT_EQ(frame.center().x(), 499);
    EXPECT_NEAR(frame.center().y(), 320, 1);
    QSignalSpy dismissed(exceptions, &ModalPresentation::dismissed);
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
    QObject::connect(lastDrawer.data(), &DrawerChrome::closeRequested, add, [add] { add->setPresented(false); });
    auto* input = new QLineEdit;
    lastDrawer->contentLayout()->addWidget(input);
    stage.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&stage));
    input->setFocus();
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
    QSignalSpy close(lastDrawer.data(), &DrawerChrome::closeRequested);
    test::click(lastDrawer->closeButton());
    EXPECT_EQ(close.size(), 1);
    EXPECT_TRUE(dismissed.isEmpty());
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
    EXPECT_GT(chrome->scrollArea()->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(chrome->closeButton()->isVisible());
}

} // namespace
} // namespace tolvane
