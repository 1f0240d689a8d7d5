// The blocklist screen in the real window (offscreen) with 40 and with 100,000 website rules: from the switch
// to the screen to its first paint, with the memory the screen takes; a scroll (a jump anywhere and a wheel
// step); a search typed one character at a time; a deletion with the focus on the delete button. Each step
// is timed up to the paint that shows it. The store's save is not part of these (bench_state_file).
#include "store/state_store.h"
#include "support/manual_store.h"
#include "ui/shell/main_window.h"

#include <benchmark/benchmark.h>

#include <memory>

#include <QAbstractButton>
#include <QApplication>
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

} // namespace

BENCHMARK(openScreen)->Arg(40)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(scrollJump)->Arg(40)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(scrollStep)->Arg(40)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(search)->Arg(40)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(deleteRule)->Arg(40)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(30);
