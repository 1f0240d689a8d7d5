// A motion drawn in whole steps wakes only where the drawn step changes along its curve.
#include "ui/kit/motion_value.h"
#include "ui_support/stage.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QSignalSpy>
#include <QTest>

using namespace tolvane;

namespace {

int whole(qreal value)
{
    return int(std::lround(value));
}

struct Owner {
    test::Stage stage;
    QWidget* widget = stage.put(new QWidget, QPoint(10, 10), QSize(20, 20));
    MotionValue* motion = new MotionValue(widget, 0);
};

} // namespace

TEST(MotionSteps, ASmallChangeWakesOnlyWhereTheDrawnStepChanges)
{
    Owner owner;
    owner.motion->setSteps(whole, 8);
    QSignalSpy values(owner.motion, &MotionValue::valueChanged);
    QSignalSpy finished(owner.motion, &MotionValue::finished);
    owner.motion->setTarget(3);
    EXPECT_TRUE(owner.motion->isRunning());
    EXPECT_NE(owner.motion->animation().state(), QAbstractAnimation::Running) << "played at the frame rate";
    ASSERT_TRUE(finished.wait(2000));
    EXPECT_EQ(owner.motion->value(), 3);
    EXPECT_FALSE(owner.motion->isRunning());

    // One report per drawn step (1, 2, 3), rising along the curve, and the end of the curve at the target.
    QList<int> drawn;
    qreal last = 0;
    for (const QList<QVariant>& report : values) {
        const qreal value = report.at(0).toReal();
        EXPECT_GT(value, last);
        last = value;
        drawn << whole(value);
    }
    EXPECT_EQ(drawn, (QList<int>{1, 2, 3, 3}));
}

TEST(MotionSteps, AChangeOfNoDrawnStepStillEndsAtItsTarget)
{
    Owner owner;
    owner.motion->setSteps(whole, 8);
    QSignalSpy finished(owner.motion, &MotionValue::finished);
    owner.motion->setTarget(0.2);
    EXPECT_TRUE(owner.motion->isRunning());
    ASSERT_TRUE(finished.wait(2000));
    EXPECT_EQ(owner.motion->value(), 0.2);
}

TEST(MotionSteps, ALargeChangePlaysAtTheFrameRateAndFinishSettlesBoth)
{
    Owner owner;
    owner.motion->setSteps(whole, 8);
    owner.motion->setTarget(100);
    EXPECT_EQ(owner.motion->animation().state(), QAbstractAnimation::Running);
    MotionValue::finishAll(owner.widget);
    EXPECT_EQ(owner.motion->value(), 100);

    owner.motion->setTarget(102);
    EXPECT_TRUE(owner.motion->isRunning());
    MotionValue::finishAll(owner.widget);
    EXPECT_FALSE(owner.motion->isRunning());
    EXPECT_EQ(owner.motion->value(), 102);
}

TEST(MotionSteps, AHiddenOwnerJumpsAtOnce)
{
    Owner owner;
    owner.motion->setSteps(whole, 8);
    owner.widget->hide();
    owner.motion->setTarget(2);
    EXPECT_FALSE(owner.motion->isRunning());
    EXPECT_EQ(owner.motion->value(), 2);
}
