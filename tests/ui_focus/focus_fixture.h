#pragma once

#include "log/log.h"
#include "protection/attempt_tracker.h"
#include "protection/password_manager.h"
#include "store/state_store.h"
#include "support/manual_timers.h"
#include "support/qt_printers.h"
#include "support/temp_home.h"
#include "support/wait.h"
#include "ui/focus/focus_seams.h"

#include <gtest/gtest.h>

#include <memory>

namespace tolvane::test {

// A real store in a temporary home with hand-driven timers, a real password manager whose keychain lives
// in memory, and the seams of the focus screen pinned: delayed calls wait in a queue until the test runs
// them and the random draw is whatever the test sets.
class FocusFixture : public ::testing::Test {
protected:
    FocusFixture();
    ~FocusFixture() override;

    // The unlock password of these tests is "right".
    StateStore& makeStore(AppState state = AppState(), bool withPassword = true);
    AppState runningState(ProtectionLevel protection, bool forced, qint64 elapsed = 0) const;
    FocusSeams seams();

    // Moves the clocks and fires the store's timers (one tick a second while a session runs).
    void advance(int seconds);
    // Runs the delayed calls that are due after `ms` more milliseconds of waiting.
    void runLater(int ms);

    TempHome home;
    Log log{std::nullopt};
    ManualTimers timers;
    std::unique_ptr<PasswordManager> passwords;
    std::unique_ptr<AttemptTracker> tracker;
    std::unique_ptr<StateStore> store;
    QTimeZone zone = QTimeZone::utc(); // the store's and the screen's, fixed at makeStore
    double draw = 0.9;
    struct Pending {
        qint64 dueMs;
        std::function<void()> work;
    };
    std::vector<Pending> pending;
    qint64 laterClockMs = 0;
    std::vector<QString> failures;
};

} // namespace tolvane::test
