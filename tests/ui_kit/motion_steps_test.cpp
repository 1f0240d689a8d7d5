// A motion drawn in whole steps wakes only where the drawn step changes along its curve, at the moments a look
// at every millisecond of the curve finds.
#include "ui/kit/metrics.h"
#include "ui/kit/motion_steps.h"
#include "ui/kit/motion_value.h"
#include "ui_support/stage.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QSignalSpy>
#include <QTest>

using namespace tolvane;

namespace {

// Rounds to the nearest whole number, halves away from zero, so going from 0 to 3 the drawn step
// changes at 0.5, 1.5 and 2.5.
int whole(qreal value)
{
    return int(std::lround(value));
}

// The members are initialised in this order and each uses the one before it, so they must not be
// rearranged. The motion starts at 0.
struct Owner {
    test::Stage stage;
    QWidget* widget = stage.put(new QWidget, QPoint(10, 10), QSize(20, 20));
    MotionValue* motion = new MotionValue(widget, 0);
};

} // namespace

TEST(MotionSteps, ASmallChangeWakesOnlyWhereTheDrawnStepChanges)
{
    Owner owner;
    // The second argument is the most steps that are timed one by one; a change with more of them
    // plays as an ordinary animation.
    owner.motion->setSteps(whole, 8);
    QSignalSpy values(owner.motion, &MotionValue::valueChanged);
    QSignalSpy finished(owner.motion, &MotionValue::finished);
    owner.motion->setTarget(3);
    EXPECT_TRUE(owner.motion->isRunning());
    // The motion is running while its animation is not: the steps are waited for separately.
    EXPECT_NE(owner.motion->animation().state(), QAbstractAnimation::Running) << "played at the frame rate";
    ASSERT_TRUE(finished.wait(2000));
    EXPECT_EQ(owner.motion->value(), 3);
    EXPECT_FALSE(owner.motion->isRunning());

    // One report per drawn step (1, 2, 3), rising along the curve; the last is the target itself, so nothing
    // wakes afterwards for a value that draws the same.
    QList<int> drawn;
    qreal last = 0;
    for (const QList<QVariant>& report : values) {
        const qreal value = report.at(0).toReal();
        EXPECT_GT(value, last);
        last = value;
        drawn << whole(value);
    }
    EXPECT_EQ(drawn, (QList<int>{1, 2, 3}));
    EXPECT_EQ(last, 3);
    EXPECT_EQ(finished.size(), 1);
}

TEST(MotionSteps, AChangeOfNoDrawnStepEndsAtOnce)
{
    Owner owner;
    owner.motion->setSteps(whole, 8);
    QSignalSpy values(owner.motion, &MotionValue::valueChanged);
    QSignalSpy finished(owner.motion, &MotionValue::finished);
    // 0 and 0.2 both round to 0, so there is nothing to draw in between, yet the exact target is
    // still stored and reported once.
    owner.motion->setTarget(0.2);
    EXPECT_FALSE(owner.motion->isRunning());
    EXPECT_EQ(owner.motion->value(), 0.2);
    EXPECT_EQ(values.size(), 1);
    EXPECT_EQ(finished.size(), 1);
}

TEST(MotionSteps, ALargeChangePlaysAtTheFrameRateAndFinishSettlesBoth)
{
    Owner owner;
    owner.motion->setSteps(whole, 8);
    // A change of 100 steps is over the limit of 8, so the animation itself runs.
    owner.motion->setTarget(100);
    EXPECT_EQ(owner.motion->animation().state(), QAbstractAnimation::Running);
    MotionValue::finishAll(owner.widget);
    EXPECT_EQ(owner.motion->value(), 100);

    // From 100 to 102 is two steps, within the limit, so finishAll is now tried on a motion whose
    // steps are timed.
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
    // Two steps would normally be timed, but with the owner hidden the value is there as soon as
    // the call returns.
    owner.motion->setTarget(2);
    EXPECT_FALSE(owner.motion->isRunning());
    EXPECT_EQ(owner.motion->value(), 2);
}

namespace {

// Every millisecond of the curve, one after the other.
std::optional<QList<MotionStep>> everyMillisecond(const QEasingCurve& curve, int durationMs, qreal from, qreal to,
                                                  const std::function<int(qreal)>& step, int most)
{
    // The plain reference that the planner is compared with. It records a moment only when the
    // drawn step differs from the last one recorded, and gives no list at all once there are more
    // than the allowed number. A duration of 0 skips the loop and yields an empty list, which is
    // different from no list.
    QList<MotionStep> steps;
    int drawn = step(from);
    for (int ms = 1; ms <= durationMs; ++ms) {
        // The last millisecond takes the target itself, so rounding in the curve cannot leave the
        // end slightly off.
        const qreal value = ms == durationMs ? to : from + (to - from) * curve.valueForProgress(qreal(ms) / durationMs);
        if (step(value) == drawn)
            continue;
        drawn = step(value);
        steps.append({ms, value});
        // Exactly the allowed number still fits: with a limit of 2, the third step is the one that
        // gives up.
        if (steps.size() > most)
            return std::nullopt;
    }
    return steps;
}

// Counts an arc in sixteenths of a degree, the unit Qt draws arcs in. No arc is -1, which keeps it
// apart from a tiny arc that rounds to 0. For example, 1/3600 of the circle is 1.6 units and
// becomes 2.
int arcSpan(qreal share)
{
    return share <= 0 ? -1 : int(std::lround(share * 360 * 16));
}

struct PlanCase {
    const char* name;
    QEasingCurve curve;
    int durationMs;
    qreal from;
    qreal to;
    int (*step)(qreal);
};

// Only the curve is taken from this motion; the duration used in a case is the one in its own
// field.
QEasingCurve easeOut()
{
    return Motion{0, 0, 0.58, 1, 300}.easing();
}

class MotionStepsPlan : public ::testing::TestWithParam<PlanCase> {};

} // namespace

TEST_P(MotionStepsPlan, WakesWhereEveryMillisecondWould)
{
    const PlanCase& c = GetParam();
    // The small limits make some cases give up. The limit of 1000 cannot be exceeded, as a curve
    // of at most 300 ms has at most one step per millisecond.
    for (int most : {1, 2, 8, 1000}) {
        const auto expected = everyMillisecond(c.curve, c.durationMs, c.from, c.to, c.step, most);
        const auto planned = motionSteps(c.curve, c.durationMs, c.from, c.to, c.step, most);
        // Giving up has to match first, since the lists exist only when both sides have a plan;
        // the sizes must match before the loop indexes them.
        ASSERT_EQ(planned.has_value(), expected.has_value()) << "at most " << most;
        if (!expected)
            continue;
        ASSERT_EQ(planned->size(), expected->size()) << "at most " << most;
        for (qsizetype i = 0; i < expected->size(); ++i) {
            EXPECT_EQ(planned->at(i).atMs, expected->at(i).atMs) << "step " << i << ", at most " << most;
            EXPECT_EQ(planned->at(i).value, expected->at(i).value) << "step " << i << ", at most " << most;
        }
    }
}

// In hourSecond the arc goes from 160 to 161.6 units, drawn as 162, so it has two steps: no plan
// at a limit of 1, a plan at 2. The names become part of the test names, so they must be unique
// and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Curves, MotionStepsPlan,
    ::testing::Values(
        // A second of an hour's session, near its start and its end; a second of a minute's session.
        PlanCase{"hourSecond", easeOut(), 300, 100.0 / 3600, 101.0 / 3600, arcSpan},
        PlanCase{"hourLastSecond", easeOut(), 300, 3599.0 / 3600, 1, arcSpan},
        PlanCase{"minuteSecond", easeOut(), 300, 14.0 / 60, 15.0 / 60, arcSpan},
        // From no arc to the first second's, and back to none (a new session).
        PlanCase{"firstSecond", easeOut(), 300, 0, 1.0 / 3600, arcSpan},
        PlanCase{"backToNone", easeOut(), 300, 0.5, 0, arcSpan}, PlanCase{"falling", easeOut(), 300, 3, 0.4, whole},
        PlanCase{"noStep", easeOut(), 300, 0, 0.2, whole}, PlanCase{"manySteps", easeOut(), 300, 0, 40, whole},
        PlanCase{"linear", QEasingCurve(QEasingCurve::Linear), 150, 0, 5, whole},
        // A curve that overshoots turns back: every millisecond is looked at.
        PlanCase{"overshoot", QEasingCurve(QEasingCurve::OutBack), 300, 0, 3, whole},
        PlanCase{"overshootingSpline", Motion{0.3, 1.6, 0.6, 1, 200}.easing(), 200, 0, 4, whole},
        PlanCase{"noDuration", easeOut(), 0, 0, 3, whole}),
    [](const auto& info) { return std::string(info.param.name); });
