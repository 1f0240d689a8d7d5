// What the window paints while a session runs: each second only the ring (during its progress
// animation), the remaining time and what changed; nothing at all while the window is closed to the tray.
#include "ui/shell/main_window.h"

#include "model/format.h"
#include "store/state_store.h"
#include "support/manual_store.h"
#include "support/manual_timers.h"
#include "support/qt_printers.h"
#include "support/temp_home.h"
#include "ui/focus/focus_view.h"
#include "ui/focus/progress_ring.h"
#include "ui/kit/motion_value.h"
#include "ui/kit/text_label.h"
#include "ui/shell/status_bar.h"
#include "ui_support/widget_probe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include <QAbstractAnimation>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QPaintEvent>
#include <QPointer>
#include <QScreen>
#include <QTest>

using namespace tolvane;
using namespace std::chrono_literals;

namespace {

// Every paint event of the application's widgets, with its region in window coordinates.
class PaintSpy : public QObject {
public:
    PaintSpy() { qApp->installEventFilter(this); }
    ~PaintSpy() override { qApp->removeEventFilter(this); }

    struct Paint {
        QPointer<QWidget> widget;
        QString name;
        QRegion region; // in the window's coordinates
        qreal arc = 0;  // for a progress ring, its arc's share at the paint
    };

    const std::vector<Paint>& paints() const { return m_paints; }
    void clear() { m_paints.clear(); }
    QRegion painted() const
    {
        QRegion all;
        for (const Paint& paint : m_paints)
            all += paint.region;
        return all;
    }
    bool painted(const QWidget* widget) const
    {
        return std::any_of(m_paints.begin(), m_paints.end(), [&](const Paint& p) { return p.widget == widget; });
    }
    QString describe() const
    {
        QString text;
        for (const Paint& paint : m_paints) {
            const QRect box = paint.region.boundingRect();
            text += QStringLiteral("%1 %2,%3 %4x%5 arc %6\n")
                        .arg(paint.name)
                        .arg(box.x())
                        .arg(box.y())
                        .arg(box.width())
                        .arg(box.height())
                        .arg(paint.arc);
        }
        return text;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            const QRegion region = static_cast<QPaintEvent*>(event)->region();
            const QPoint offset = widget->mapTo(widget->window(), QPoint(0, 0));
            QString name = widget->objectName();
            if (name.isEmpty())
                name = QString::fromLatin1(widget->metaObject()->className());
            qreal arc = 0;
            if (auto* ring = qobject_cast<ProgressRing*>(widget))
                arc = ring->findChild<MotionValue*>()->value();
            m_paints.push_back({widget, name, region.translated(offset), arc});
        }
        return false;
    }

private:
    std::vector<Paint> m_paints;
};

// The widgets of the application laid out again, by their names, in the order they were.
class LayoutSpy : public QObject {
public:
    LayoutSpy() { qApp->installEventFilter(this); }
    ~LayoutSpy() override { qApp->removeEventFilter(this); }

    const QStringList& laidOut() const { return m_laidOut; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest && watched->isWidgetType()) {
            const QString name = watched->objectName();
            m_laidOut << (name.isEmpty() ? QString::fromLatin1(watched->metaObject()->className()) : name);
        }
        return false;
    }

private:
    QStringList m_laidOut;
};

QRect windowRect(const QWidget* widget)
{
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

// Whether the application's widgets were asked to be laid out or painted since the last reset.
class RepaintWatch : public QObject {
public:
    RepaintWatch() { qApp->installEventFilter(this); }
    ~RepaintWatch() override { qApp->removeEventFilter(this); }

    bool seen() const { return m_seen; }
    void reset() { m_seen = false; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (watched->isWidgetType() &&
            (type == QEvent::UpdateRequest || type == QEvent::LayoutRequest || type == QEvent::Paint))
            m_seen = true;
        return false;
    }

private:
    bool m_seen = false;
};

// Lets posted events, layout requests and paints through, then waits until the ring's animation is over.
void paintsDone(ProgressRing* ring)
{
    QCoreApplication::processEvents();
    QTRY_VERIFY_WITH_TIMEOUT(!ring->findChild<MotionValue*>()->isRunning(), 5000);
    // The paint asked for by the animation's last step is a posted update request, and what it lays out
    // may ask for another: posted events are delivered until a round brings neither.
    RepaintWatch watch;
    for (int round = 0; round < 20; ++round) {
        watch.reset();
        QCoreApplication::sendPostedEvents();
        if (!watch.seen())
            return;
    }
    ADD_FAILURE() << "the window went on asking to be painted";
}

// The real window showing a running session on the focus screen; time moves only when the test says so.
class SessionRepaintTest : public ::testing::Test {
protected:
    void open(qint64 totalSec = 3600, qint64 remainingSec = 3500)
    {
        AppState state;
        state.view = ViewID::Focus;
        state.focusSession.state = FocusState::Running;
        state.focusSession.mode = FocusMode::Oneoff;
        state.focusSession.protection = ProtectionLevel::None;
        state.focusSession.totalSec = totalSec;
        state.focusSession.remainingSec = remainingSec;
        state.focusSession.elapsedSec = totalSec - remainingSec;
        store = std::make_unique<StateStore>(test::manualStoreOptions(timers, state));
        RootView::Options options;
        options.timers = &timers;
        window = std::make_unique<MainWindow>(*store, options);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        test::settle(window.get());
        focus = window->findChild<FocusView*>();
        ASSERT_TRUE(focus);
        ring = focus->ring();
        // The first tick after showing may still carry the show's own paints.
        tick();
    }

    // One second of the session: the store's tick, then what the window does about it.
    void tick()
    {
        timers.advance(1s);
        paintsDone(ring);
    }

    // What the window last put on the screen, painted piece by piece.
    QImage onScreen() const
    {
        return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }

    // The whole window painted afresh.
    QImage paintedAfresh() const { return window->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    test::TempHome home;
    test::ManualTimers timers;
    std::unique_ptr<StateStore> store;
    std::unique_ptr<MainWindow> window;
    FocusView* focus = nullptr;
    ProgressRing* ring = nullptr;
};

// Animations and Qt timers of the window's objects that are running.
QStringList runningTimers(QWidget* window)
{
    QStringList running;
    QList<QObject*> objects = window->findChildren<QObject*>();
    objects.prepend(window);
    for (QObject* object : objects) {
        const QString name = object->objectName().isEmpty() ? QString::fromLatin1(object->metaObject()->className())
                                                            : object->objectName();
        if (auto* motion = qobject_cast<MotionValue*>(object); motion && motion->isRunning())
            running << name + QStringLiteral(" (motion of ") + object->parent()->objectName() + u')';
        if (auto* animation = qobject_cast<QAbstractAnimation*>(object);
            animation && animation->state() == QAbstractAnimation::Running)
            running << name;
        if (!QAbstractEventDispatcher::instance()->registeredTimers(object).isEmpty())
            running << name + QStringLiteral(" (timer)");
    }
    return running;
}

} // namespace

TEST_F(SessionRepaintTest, ATickPaintsOnlyTheRingAndItsTime)
{
    ASSERT_NO_FATAL_FAILURE(open());
    PaintSpy spy;
    auto* arcMotion = ring->findChild<MotionValue*>();
    for (int second = 0; second < 3; ++second) {
        const QString before = ring->timeLabel()->sourceText();
        timers.advance(1s);
        // The arc moves by a step or two: its animation wakes for those, not at every frame.
        EXPECT_TRUE(arcMotion->isRunning());
        EXPECT_NE(arcMotion->animation().state(), QAbstractAnimation::Running);
        paintsDone(ring);
        ASSERT_NE(ring->timeLabel()->sourceText(), before) << "the session did not move";
    }
    ASSERT_FALSE(spy.paints().empty()) << "nothing was painted";
    EXPECT_TRUE(spy.painted(ring->timeLabel()));
    // The ring and its time with their backdrop are all that is drawn again: nothing outside the ring's square.
    EXPECT_TRUE((spy.painted() - windowRect(ring)).isEmpty()) << "painted outside the ring:\n"
                                                              << spy.describe().toStdString();
    // The ring's animation runs over every second but moves the arc by a sixth of a pixel: only the steps that
    // change the drawn arc repaint the ring, and only where its pixels changed, never the whole band.
    const QRegion texts = QRegion(windowRect(ring->timeLabel())) + windowRect(ring->captionLabel());
    const int ringArea = ring->width() * ring->height();
    std::optional<long> lastSpan;
    for (const PaintSpy::Paint& paint : spy.paints()) {
        // A paint for the arc reaches beyond the texts in the middle.
        if (paint.widget != ring || (paint.region - texts).isEmpty())
            continue;
        int area = 0;
        for (const QRect& rect : paint.region)
            area += rect.width() * rect.height();
        EXPECT_LT(area, ringArea / 8) << spy.describe().toStdString();
        const long span = std::lround(paint.arc * 360 * 16);
        EXPECT_NE(std::optional<long>(span), lastSpan) << "the ring was painted again with the same arc:\n"
                                                       << spy.describe().toStdString();
        lastSpan = span;
    }
    EXPECT_TRUE(lastSpan.has_value()) << "the arc was never painted";
    // Not even the status bar's pill: the session's state did not change.
    auto* bar = window->findChild<StatusBar*>();
    ASSERT_TRUE(bar);
    EXPECT_FALSE(spy.painted(bar->sessionPill())) << spy.describe().toStdString();
}

// A second changes the remaining time's digits, not its size: the screen is not laid out again for it.
TEST_F(SessionRepaintTest, ATickLaysOutNothing)
{
    ASSERT_NO_FATAL_FAILURE(open());
    LayoutSpy spy;
    for (int second = 0; second < 3; ++second) {
        const QString before = ring->timeLabel()->sourceText();
        tick();
        ASSERT_NE(ring->timeLabel()->sourceText(), before) << "the session did not move";
    }
    EXPECT_EQ(spy.laidOut(), QStringList());
}

TEST_F(SessionRepaintTest, WhileClosedToTheTrayNothingPaintsAndNoTimerRuns)
{
    ASSERT_NO_FATAL_FAILURE(open());
    window->hide();
    QCoreApplication::processEvents();
    PaintSpy spy;
    tick();
    tick();
    // A session that ends and a new one that starts behind the tray change the ring, the pill and the screen.
    store->terminateFocus();
    QCoreApplication::processEvents();
    store->startFocus(600, FocusMode::Oneoff, QString(), ProtectionLevel::None);
    tick();
    EXPECT_TRUE(spy.paints().empty()) << spy.describe().toStdString();
    EXPECT_EQ(runningTimers(window.get()), QStringList());

    // Shown again, the window is up to date at once.
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const FocusSession& session = store->state().focusSession;
    EXPECT_EQ(ring->timeLabel()->sourceText(), Format::clock(session.remainingSec));
    EXPECT_DOUBLE_EQ(ring->progress(), session.progress());
    EXPECT_EQ(runningTimers(window.get()), QStringList());
    paintsDone(ring);
    EXPECT_EQ(onScreen(), paintedAfresh());
}

// A theme changed while the ring moves leaves no pixel of the other theme's arc behind.
TEST_F(SessionRepaintTest, ATickAfterTheThemeChangedLooksTheSameAsPaintingAll)
{
    ASSERT_NO_FATAL_FAILURE(open(60, 50));
    for (const AppTheme theme : {AppTheme::Dark, AppTheme::Light}) {
        store->setTheme(theme);
        tick();
        tick();
        EXPECT_EQ(onScreen(), paintedAfresh()) << "after switching to theme " << int(theme);
    }
}

// A session's progress at a few places of the ring: at the top, on each side and diagonal, at the bottom,
// almost full. A one-minute session moves the arc by 6 degrees a tick.
struct ArcCase {
    const char* where;
    qint64 totalSec;
    qint64 remainingSec;
};

class SessionLookTest : public SessionRepaintTest, public ::testing::WithParamInterface<ArcCase> {};

// Painting piece by piece leaves on the screen exactly what painting the whole window gives.
TEST_P(SessionLookTest, PaintingOnlyWhatChangedLooksTheSameAsPaintingAll)
{
    ASSERT_NO_FATAL_FAILURE(open(GetParam().totalSec, GetParam().remainingSec));
    for (int second = 0; second < 4; ++second) {
        tick();
        const QImage shown = onScreen();
        const QImage afresh = paintedAfresh();
        ASSERT_EQ(shown.size(), afresh.size());
        if (shown != afresh) {
            test::keepGrab(shown, QStringLiteral("session-look-shown-%1").arg(QString::fromLatin1(GetParam().where)));
            test::keepGrab(afresh, QStringLiteral("session-look-afresh-%1").arg(QString::fromLatin1(GetParam().where)));
            QRect differs;
            int most = 0;
            for (int y = 0; y < shown.height(); ++y) {
                for (int x = 0; x < shown.width(); ++x) {
                    const int distance = test::colorDistance(shown.pixelColor(x, y), afresh.pixelColor(x, y));
                    if (distance > 0) {
                        differs |= QRect(x, y, 1, 1);
                        most = std::max(most, distance);
                    }
                }
            }
            FAIL() << "the screen differs from a fresh paint after " << second + 1 << " ticks, within " << differs.x()
                   << ',' << differs.y() << ' ' << differs.width() << 'x' << differs.height() << ", by up to " << most;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AroundTheRing, SessionLookTest,
                         ::testing::Values(ArcCase{"top", 3600, 3500}, ArcCase{"right", 60, 46},
                                           ArcCase{"bottom", 60, 31}, ArcCase{"left", 60, 16}, ArcCase{"full", 60, 6},
                                           ArcCase{"start", 60, 60}, ArcCase{"upperRight", 60, 54},
                                           ArcCase{"lowerRight", 60, 39}, ArcCase{"lowerLeft", 60, 24},
                                           ArcCase{"upperLeft", 60, 9}),
                         [](const auto& info) { return std::string(info.param.where); });
