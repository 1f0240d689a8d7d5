/*
 * Checks when and how the store's state reaches its file, and what happens when that file is
 * missing, unusable or cannot be written. An ordinary change starts a 400 ms pause on the
 * fixture's simulated timers and is saved when the pause runs out, so the tests move time by hand
 * and then read the real file back. Session ticks, explicit saves and retries after a failure
 * write to the same file without that pause. The order of change, advance and read therefore
 * matters down to the millisecond.
 */
#include "model/state_file.h"
#include "platform/app_paths.h"
#include "store_fixture.h"
#include "support/small_file_system.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace tolvane;
using test::StoreTest;

namespace {

class PersistenceTest : public StoreTest {
protected:
    // Passing no state makes the store begin from the state file, or from the seeded state when
    // that file gives nothing usable.
    std::unique_ptr<StateStore> loadedStore() { return makeStore(std::nullopt); }
};

} // namespace

TEST_F(PersistenceTest, MissingFileSeedsAndTheFirstChangeIsSavedAfterThePause)
{
    auto store = loadedStore();
    EXPECT_TRUE(store->state() == AppState::seeded());
    EXPECT_FALSE(QFile::exists(AppPaths::stateFile()));
    store->navigate(ViewID::Stats);
    timers.advance(std::chrono::milliseconds(399));
    EXPECT_FALSE(QFile::exists(AppPaths::stateFile()));
    timers.advance(std::chrono::milliseconds(1));
    const auto saved = StateStore::load(AppPaths::stateFile());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->view, ViewID::Stats);
}

TEST_F(PersistenceTest, BurstOfChangesIsOneWrite)
{
    auto store = makeStore();
    int emitted = 0;
    // The signal comes with each change at once; only the write is held back.
    QObject::connect(store.get(), &StateStore::stateChanged, [&](const AppState&) { ++emitted; });
    store->setTheme(AppTheme::Light);
    timers.advance(std::chrono::milliseconds(100));
    store->navigate(ViewID::Blocklist);
    timers.advance(std::chrono::milliseconds(100));
    store->toggleTheme();
    EXPECT_EQ(emitted, 3);
    // The changes come at 0, 100 and 200 ms and each one starts the pause afresh, so the write
    // falls at 600 ms and not at 400. At 599 ms there is still no file.
    timers.advance(std::chrono::milliseconds(399));
    EXPECT_FALSE(QFile::exists(AppPaths::stateFile()));
    timers.advance(std::chrono::milliseconds(1));
    const QDateTime written = QFileInfo(AppPaths::stateFile()).lastModified();
    ASSERT_TRUE(written.isValid());
    timers.advance(std::chrono::seconds(5));
    EXPECT_EQ(QFileInfo(AppPaths::stateFile()).lastModified(), written);
    EXPECT_EQ(StateStore::load(AppPaths::stateFile())->theme, AppTheme::Dark);
}

TEST_F(PersistenceTest, EachTickOfASessionIsSavedAsItHappens)
{
    auto store = makeStore();
    store->startFocus(600, FocusMode::Oneoff, QStringLiteral("阅读"), ProtectionLevel::Regret);
    for (int second = 1; second <= 3; ++second) {
        timers.advance(std::chrono::seconds(1));
        QFile file(AppPaths::stateFile());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "after " << second << " ticks";
        // A tick is saved in the same step, without the pause, so the bytes on disk equal an
        // encoding of the state right after it.
        EXPECT_EQ(file.readAll(), StateFile::encode(store->state())) << "after " << second << " ticks";
        EXPECT_EQ(StateStore::load(AppPaths::stateFile())->focusSession.remainingSec, 600 - second);
        // Only the countdown waits: no save is left to wake the program between two ticks.
        EXPECT_EQ(timers.activeCount(), 1);
    }
    // An edit between two ticks still waits for its pause, and the next tick holds it too.
    store->navigate(ViewID::Stats);
    // The edit falls at 3.0 s, so at 3.2 s its pause still runs. By 4.0 s the pause and the fourth
    // tick have both passed, which gives 600 - 4 = 596 seconds together with the new view.
    timers.advance(std::chrono::milliseconds(200));
    EXPECT_NE(StateStore::load(AppPaths::stateFile())->view, ViewID::Stats);
    timers.advance(std::chrono::milliseconds(800));
    EXPECT_EQ(StateStore::load(AppPaths::stateFile())->view, ViewID::Stats);
    EXPECT_EQ(StateStore::load(AppPaths::stateFile())->focusSession.remainingSec, 596);
}

TEST_F(PersistenceTest, SaveNowWritesWithoutWaiting)
{
    auto store = makeStore();
    store->navigate(ViewID::Settings);
    EXPECT_EQ(store->save(), std::nullopt);
    EXPECT_EQ(StateStore::load(AppPaths::stateFile())->view, ViewID::Settings);
}

TEST_F(PersistenceTest, UnusableFilesGiveTheSeededState)
{
    // One input is valid JSON of the wrong shape, the other is not JSON; load() gives an empty
    // result for both rather than a partial state.
    for (const QByteArray& bytes : {QByteArray("[]"), QByteArray("not json")}) {
        AppPaths::ensureSupportDirectory();
        QFile file(AppPaths::stateFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing flushes the bytes; load() opens the file on its own and could otherwise find it
        // empty.
        file.close();
        EXPECT_FALSE(StateStore::load(AppPaths::stateFile()).has_value());
        auto store = loadedStore();
        EXPECT_TRUE(store->state() == AppState::seeded());
    }
}

TEST_F(PersistenceTest, RepeatedSaveFailureIsLoggedOncePerError)
{
    // An ordinary file stands where the path needs a folder, so blocker/state.json cannot be
    // created and the saves fail whatever rights the test runs with.
    const QString blocker = home.file(QStringLiteral("blocker"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    StateStoreOptions options;
    options.state = AppState();
    options.fileUrl = blocker + QStringLiteral("/state.json");
    options.log = &log;
    options.timers = &timers;
    options.now = timers.clock();
    StateStore store(std::move(options));
    store.startFocus(60, FocusMode::Oneoff, QStringLiteral("学习"), ProtectionLevel::None);
    timers.advance(std::chrono::seconds(10)); // ten ticks, ten attempted saves
    const auto entries = log.recent();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, QStringLiteral("could not save the app state"));
    EXPECT_TRUE(store.state().focusSession.isActive());
}

TEST_F(PersistenceTest, AStateTooLargeToBeReadBackKeepsThePreviousFileAndSaysSo)
{
    auto store = makeStore();
    store->navigate(ViewID::Stats);
    ASSERT_EQ(store->save(), std::nullopt);
    const QByteArray saved = test::readBytes(AppPaths::stateFile());

    WebsiteRule huge;
    huge.id = QStringLiteral("w-huge");
    huge.pattern = QStringLiteral("huge.example");
    // One exception of maxBytes characters takes up the whole limit, so with the rest of the state
    // around it the encoded file must exceed it.
    huge.exceptions = {QString(StateFile::maxBytes, u'x')};
    store->addBlocklistItem(BlocklistItem::website(huge));
    store->clearToast();
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_TRUE(store->save().has_value());
    EXPECT_EQ(test::readBytes(AppPaths::stateFile()), saved);
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("配置过大，未能保存：已保留上次保存的配置")));
    std::size_t logged = 0;
    for (const LogEntry& entry : log.recent())
        logged += entry.message == QStringLiteral("could not save the app state");
    EXPECT_EQ(logged, 1u);
    EXPECT_EQ(StateStore::load(AppPaths::stateFile())->view, ViewID::Stats);
}

// A change the state file could not take (its disk full) is said to be unsaved, once, until a save holds
// it: the write is tried again with nothing else changed, and succeeds as soon as there is room.
TEST_F(PersistenceTest, AChangeNotSavedIsSaidToBeUntilItIs)
{
    const QString folder = QFileInfo(AppPaths::stateFile()).absolutePath();
    ASSERT_TRUE(QDir().mkpath(folder));
    QString why;
    // Declared before the store, so the store is destroyed first and the mount outlives it.
    const std::unique_ptr<test::SmallFileSystem> disk = test::SmallFileSystem::mountOver(folder, 1024 * 1024, &why);
    if (!disk)
        GTEST_SKIP() << "a disk to fill needs a mount of its own (root): " << why.toStdString();
    AppState state;
    for (int i = 0; i < 300; ++i)
        state.blocklist.websites.push_back(
            WebsiteRule::create(QStringLiteral("site%1.example.com").arg(i), RuleType::Domain));
    auto store = makeStore(state);
    // Saved while there is room, so that an earlier file exists to compare with after the failed
    // writes.
    ASSERT_EQ(store->save(), std::nullopt);
    int said = 0;
    QObject::connect(store.get(), &StateStore::unsavedChanged, [&] { ++said; });
    ASSERT_TRUE(disk->fillBut(16 * 1024));

    store->setSettings([](Settings& s) { s.penalty = 31; });
    timers.advance(std::chrono::milliseconds(400));
    EXPECT_EQ(store->unsavedNotice(), std::optional<QString>(QStringLiteral("未保存：磁盘已满")));
    // A second change while the first is unsaved must not signal again: unsavedChanged tells of a
    // change in the notice, not of each failed attempt.
    store->setSettings([](Settings& s) { s.penalty = 32; });
    timers.advance(std::chrono::milliseconds(4500));
    EXPECT_EQ(said, 1);
    EXPECT_EQ(StateFile::decode(test::readBytes(AppPaths::stateFile()))->settings.penalty, state.settings.penalty);

    disk->makeRoom();
    // Tried again every second while it fails: the first write failed 400 ms in, so the next try is at 5.4 s.
    timers.advance(std::chrono::milliseconds(499));
    EXPECT_EQ(said, 1);
    // The clock stood at 5.399 s, and this millisecond reaches the retry. It writes the state as
    // it stands now, so the file gets 32 and not the 31 whose save failed first.
    timers.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(store->unsavedNotice(), std::nullopt);
    EXPECT_EQ(said, 2);
    EXPECT_EQ(StateFile::decode(test::readBytes(AppPaths::stateFile()))->settings.penalty, 32);
}
