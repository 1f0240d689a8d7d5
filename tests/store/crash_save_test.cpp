#include "model/state_file.h"
#include "support/temp_home.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QThread>

using namespace tolvane;

// The writer is killed with SIGKILL at arbitrary moments while it saves: whatever is on disk is always
// one whole state, never a torn one.
TEST(CrashSave, KilledWriterLeavesACompleteState)
{
    test::TempHome home;
    const QString path = home.file(QStringLiteral("state.json"));
    int checked = 0;
    for (int round = 0; round < 12; ++round) {
        QProcess writer;
        writer.start(QStringLiteral(TOLVANE_STATE_WRITER), {path});
        ASSERT_TRUE(writer.waitForStarted());
        // A slow start (a sanitized build, a busy machine) must not use up every round before the first
        // save: the kills are meant to land while saves are going on.
        ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(path); }, 60000)) << "the writer never saved";
        QThread::msleep(40 + 17 * round);
        writer.kill();
        writer.waitForFinished();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue; // killed before its first save
        const std::optional<AppState> state = StateFile::decode(file.readAll());
        ASSERT_TRUE(state.has_value()) << "torn state file in round " << round;
        const qint64 penalty = state->settings.penalty;
        EXPECT_TRUE(penalty == 1 || penalty == 2);
        EXPECT_EQ(state->blocklist.websites.size(), penalty == 2 ? 3005u : 5u);
        ++checked;
    }
    EXPECT_GT(checked, 0);
}
