/*
 * Builds a StateStore whose timers, clocks, log and user name come from the fixture, and records
 * what the store reports back. The timers, the wall clock and the monotonic clock all come from
 * one ManualTimers object, so a test moves them together with tick. The store's callbacks append
 * to vectors that a test compares after it has acted.
 */
#pragma once

#include "log/log.h"
#include "store/state_store.h"
#include "support/manual_timers.h"
#include "support/qt_printers.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

namespace tolvane::test {

// A store on a temporary home with hand-driven timers and a fixed time zone.
class StoreTest : public ::testing::Test {
protected:
    // The options point at the fixture's log and timers and the callbacks capture the fixture, so
    // the store must be destroyed before it.
    std::unique_ptr<StateStore> makeStore(std::optional<AppState> state = AppState())
    {
        StateStoreOptions options;
        options.state = std::move(state);
        options.log = &log;
        options.currentUser = QStringLiteral("alice");
        options.timers = &timers;
        options.now = timers.clock();
        options.monotonic = timers.monotonic();
        options.zone = QTimeZone("Europe/Berlin");
        auto store = std::make_unique<StateStore>(std::move(options));
        store->onSessionChanged = [this](const FocusSession& s) { changes.push_back(s); };
        store->onSessionEnded = [this](double elapsed, bool tampered) { ends.push_back({elapsed, tampered}); };
        store->onUnlockFailed = [this](const QString& reason) { failures.push_back(reason); };
        return store;
    }

    void tick(StateStore&, int seconds = 1) { timers.advance(std::chrono::seconds(seconds)); }

    // Runs the event loop until the condition holds (results of worker threads arrive through it).
    static bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000)
    {
        // The limit counts real time, because the hand-driven timers stand still while a worker
        // computes.
        QElapsedTimer elapsed;
        elapsed.start();
        while (!condition()) {
            if (elapsed.elapsed() > timeoutMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

    // Declared first, so the temporary home exists before the other members and goes after them.
    TempHome home;
    Log log{std::nullopt};
    ManualTimers timers;
    std::vector<FocusSession> changes;
    std::vector<std::pair<double, bool>> ends;
    std::vector<QString> failures;
};

} // namespace tolvane::test
