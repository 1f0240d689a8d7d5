// The blocklist screen in the real window (offscreen) with 40 and with 100,000 website rules: from the switch
// to the screen to its first paint, with the memory the screen takes; a scroll (a jump anywhere and a wheel
// step); a search typed one character at a time; a deletion with the focus on the delete button; the focus
// moved by PageDown and by End and Home; a dialog closed, the focus back on a rule scrolled out of view. Each
// step is timed up to the paint that shows it. The store's save is not part of these (bench_state_file).
#include "store/state_store.h"
#include "support/manual_store.h"
#include "ui/shell/main_window.h"

#include <benchmark/benchmark.h>

#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <unistd.h>

using namespace tolvane;

namespace {

// The application object, on the offscreen platform unless another is asked for, with a private home.
void prepareProcess()
{
    static QTemporaryDir home;
    static bool done = [] {
        qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench_blocklist";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
        return true;
    }();
    (void)done;
}

AppState withRules(int count, ViewID view)
{
    AppState state;
    state.view = view;
    state.blocklist.websites.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        WebsiteRule rule{QStringLiteral("w%1").arg(i),
                         QStringLiteral("site%1.example.com").arg(i, 6, 10, QChar(u'0')),
                         RuleType::Domain,
                         std::nullopt,
                         i % 3 != 1,
                         i % 50,
                         {}};
        if (i % 7 == 0)
            rule.exceptions = {QStringLiteral("mail.") + rule.pattern};
        state.blocklist.websites.push_back(std::move(rule));
    }
    return state;
}

double residentMiB()
{
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%*s %ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return double(pages) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The window over a store whose timers never fire (no save, no tick), at the application's default size.
struct Window {
    QTemporaryDir dir;
    test::ManualTimers timers;
    std::unique_ptr<StateStore> store;
    std::unique_ptr<MainWindow> window;

    Window(int rules, ViewID view)
    {
        prepareProcess();
        StateStoreOptions options = test::manualStoreOptions(timers, withRules(rules, view));
        options.fileUrl = dir.filePath(QStringLiteral("state.json"));
        store = std::make_unique<StateStore>(std::move(options));
        window = std::make_unique<MainWindow>(*store);
        window->resize(MainWindow::defaultSize);
        window->show();
        // The keyboard focus belongs to the active window.
        QApplication::setActiveWindow(window.get());
        paint();
    }

    // Lays out and paints the window as its next frame would.
    void paint()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        benchmark::DoNotOptimize(window->grab());
    }

    template <class T>
    T* find(const QString& name) const
    {
        return window->findChild<T*>(name);
    }

    QScrollBar* scrollBar() const { return window->root().scrollArea()->verticalScrollBar(); }

    // A key pressed on the focused control, as the keyboard sends it.
    static void press(Qt::Key key)
    {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &up);
    }

    // The keyboard focus on the first rule's control of this name; false, the benchmark stopped, without.
    bool focusFirstRule(benchmark::State& bench, const QString& control)
    {
        auto* button = find<QAbstractButton>(control);
        if (button)
            button->setFocus(Qt::TabFocusReason);
        if (!button || QApplication::focusWidget() != button) {
            bench.SkipWithError("no rule to focus");
            return false;
        }
        return true;
    }
};

void openScreen(benchmark::State& bench)
{
    // The first window of the process loads the fonts and the style: not part of opening the screen.
    static const bool warm = [] {
        Window first(40, ViewID::Blocklist);
        return true;
    }();
    (void)warm;
    double screenMiB = 0;
    double afterMiB = 0;
    for (auto _ : bench) {
        bench.PauseTiming();
        auto window = std::make_unique<Window>(int(bench.range(0)), ViewID::Focus);
        const double before = residentMiB();
        bench.ResumeTiming();
        window->store->navigate(ViewID::Blocklist);
        window->paint();
        bench.PauseTiming();
        afterMiB = residentMiB();
        // Freed memory stays with the process: the first opening shows what the screen takes.
        screenMiB = std::max(screenMiB, afterMiB - before);
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bench.ResumeTiming();
    }
    bench.counters["screen_MiB"] = screenMiB;
    bench.counters["resident_MiB"] = afterMiB;
}

void scrollJump(benchmark::State& bench)
{
    Window window(int(bench.range(0)), ViewID::Blocklist);
    QScrollBar* bar = window.scrollBar();
    const int range = std::max(1, bar->maximum());
    int step = 0;
    for (auto _ : bench) {
        // Far from the last place each time, as when the scroll bar's handle is dragged across the list.
        bar->setValue(int((qint64(++step) * 7919 * 4057) % range));
        window.paint();
    }
}

void scrollStep(benchmark::State& bench)
{
    Window window(int(bench.range(0)), ViewID::Blocklist);
    QScrollBar* bar = window.scrollBar();
    for (auto _ : bench) {
        // A notch of the wheel: three lines.
        bar->setValue(bar->value() + 3 * bar->singleStep() > bar->maximum() ? 0 : bar->value() + 3 * bar->singleStep());
        window.paint();
    }
}

void search(benchmark::State& bench)
{
    Window window(int(bench.range(0)), ViewID::Blocklist);
    auto* field = window.find<QLineEdit>(QStringLiteral("searchField"));
    const QString typed = QStringLiteral("site01234");
    qsizetype length = 0;
    for (auto _ : bench) {
        // One more character, then the field emptied again.
        length = length == typed.size() ? 0 : length + 1;
        field->setText(typed.left(length));
        window.paint();
    }
}

void deleteRule(benchmark::State& bench)
{
    Window window(int(bench.range(0)), ViewID::Blocklist);
    auto* button = window.find<QAbstractButton>(QStringLiteral("deleteButton"));
    button->setFocus(Qt::TabFocusReason);
    for (auto _ : bench) {
        // The focus moves on to the next row's delete button, which the next deletion presses.
        auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        if (!focused || focused->objectName() != QStringLiteral("deleteButton")) {
            bench.SkipWithError("the focus left the delete buttons");
            return;
        }
        focused->click();
        window.paint();
    }
    bench.counters["rules_left"] = double(window.store->state().blocklist.websites.size());
}

void pageDown(benchmark::State& bench)
{
    Window window(int(bench.range(0)), ViewID::Blocklist);
    if (!window.focusFirstRule(bench, QStringLiteral("exceptionsButton")))
        return;
    const QString last = QStringLiteral("rule-w%1").arg(bench.range(0) - 1);
    for (auto _ : bench) {
        // Down a page at a time, and from the last rule back to the first.
        const QWidget* focused = QApplication::focusWidget();
        Window::press(focused && focused->parentWidget()->objectName() == last ? Qt::Key_Home : Qt::Key_PageDown);
        window.paint();
    }
}

void endAndHome(benchmark::State& bench)
{
    Window window(int(bench.range(0)), ViewID::Blocklist);
    if (!window.focusFirstRule(bench, QStringLiteral("deleteButton")))
        return;
    bool atEnd = false;
    for (auto _ : bench) {
        atEnd = !atEnd;
        Window::press(atEnd ? Qt::Key_End : Qt::Key_Home);
        window.paint();
    }
}

void focusBack(benchmark::State& bench)
{
    Window window(int(bench.range(0)), ViewID::Blocklist);
    if (!window.focusFirstRule(bench, QStringLiteral("deleteButton")))
        return;
    QWidget* focused = QApplication::focusWidget();
    QScrollBar* bar = window.scrollBar();
    for (auto _ : bench) {
        // The list scrolled away from the focused rule, another rule's exceptions clicked, and the dialog
        // closed: the focus comes back to the first rule, scrolled into view again.
        bench.PauseTiming();
        bar->setValue(bar->maximum() / 2);
        window.paint();
        QAbstractButton* other = nullptr;
        for (auto* button : window.window->findChildren<QAbstractButton*>(QStringLiteral("exceptionsButton"))) {
            if (button->isVisible() && !button->parentWidget()->isAncestorOf(focused))
                other = button;
        }
        if (!other) {
            bench.SkipWithError("no other rule in view");
            return;
        }
        other->click();
        window.paint();
        bench.ResumeTiming();
        window.window->root().escape();
        window.paint();
        bench.PauseTiming();
        focused = QApplication::focusWidget();
        if (!focused || focused->objectName() != QStringLiteral("deleteButton") ||
            focused->parentWidget()->objectName() != QStringLiteral("rule-w0")) {
            bench.SkipWithError("the focus did not come back to the first rule");
            return;
        }
        // The dialog's way out ends before the next round.
        for (int i = 0; i < 40 && window.window->findChild<QWidget*>(QStringLiteral("exceptionsDialog")); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        bench.ResumeTiming();
    }
}

} // namespace

BENCHMARK(openScreen)->Arg(40)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(scrollJump)->Arg(40)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(scrollStep)->Arg(40)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(search)->Arg(40)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(deleteRule)->Arg(40)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(pageDown)->Arg(40)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(endAndHome)->Arg(40)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(focusBack)->Arg(40)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(30);
