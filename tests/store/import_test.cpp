/*
 * Checks what StateStore::importBundle takes, what it refuses, and that a refusal leaves the
 * running state, the statistics log and the files on disk as they were. Most tests build a second
 * AppState and often a StatsLog, pack them with bundleOf, import the bundle, and then look at the
 * returned variant, the toast, the state and the files. The result holds either a TransferError or
 * the list of sections taken. A test that imports statistics first hands its own log to the store
 * with setStatsLog, and the import merges into that log. Advancing `timers` gives a delayed save
 * the chance to run, so a file that is still unchanged afterwards was really left alone.
 */
#include "model/state_file.h"
#include "platform/app_paths.h"
#include "protection/credential_store.h"
#include "protection/password_hash.h"
#include "protection/password_manager.h"
#include "stats/stats_log.h"
#include "store_fixture.h"
#include "support/small_file_system.h"
#include "support/test_files.h"
#include "transfer/transfer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace tolvane;
using test::StoreTest;

namespace {

class ImportTest : public StoreTest {};

// Asks for all sections. The log is optional, so a test that is not about statistics passes the
// state alone.
ExportBundle bundleOf(const AppState& state, const StatsLog* log = nullptr)
{
    return Transfer::make(state, log, TransferSections::all());
}

} // namespace

TEST_F(ImportTest, ApplyStatsBuildsTheSummary)
{
    // The expected figures follow from these events. Of 10 events 7 are blocks and 3 failed
    // unlocks, which gives a rate of 70. The week runs from the oldest day to today, so the 3
    // blocks of today stand at index 6 and the 4 from two days ago at index 4. Three blocks today
    // save 1.5 minutes, rounded up to 2.
    auto store = makeStore();
    StatsLog log(2000, QTimeZone("Europe/Berlin"));
    for (int i = 0; i < 3; ++i)
        log.record(StatEvent::SiteBlocked, {.host = QStringLiteral("a.com"), .at = timers.now()});
    for (int i = 0; i < 4; ++i)
        log.record(StatEvent::AppBlocked, {.name = QStringLiteral("QQ"), .at = timers.now().addDays(-2)});
    for (int i = 0; i < 3; ++i)
        log.record(StatEvent::UnlockFailed, {.at = timers.now()});
    store->applyStats(log);
    const Stats& stats = store->state().stats;
    EXPECT_EQ(stats.todayBlocks, 3);
    EXPECT_EQ(stats.todaySavedMin, 2);
    EXPECT_EQ(stats.blockRate, 70);
    EXPECT_EQ(stats.weekly, (std::vector<qint64>{0, 0, 0, 0, 4, 0, 3}));
    ASSERT_EQ(stats.topSites.size(), 1u);
    EXPECT_EQ(stats.topSites[0].count, 3);
    EXPECT_EQ(stats.topApps.at(0).name, QStringLiteral("QQ"));

    // A log without events has nothing to divide by; the rate must come out as 0, and the figures
    // of the earlier log must not linger.
    store->applyStats(StatsLog());
    EXPECT_EQ(store->state().stats.blockRate, 0);
}

TEST_F(ImportTest, ImportIsRefusedDuringASession)
{
    auto store = makeStore();
    AppState other;
    other.settings.forcedFocus = false;
    other.blocklist.websites.clear();
    store->startFocus(600, FocusMode::Oneoff, QStringLiteral("学习"), ProtectionLevel::Strict);
    // Taken after the session has started, so the comparison at the end also covers the session
    // itself, not just the settings and rules the import would have replaced.
    const AppState before = store->state();
    const auto result = store->importBundle(bundleOf(other));
    ASSERT_TRUE(std::holds_alternative<TransferError>(result));
    EXPECT_EQ(std::get<TransferError>(result), TransferError::sessionActive());
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("专注进行中，无法导入配置")));
    EXPECT_TRUE(store->state() == before);
}

TEST_F(ImportTest, ImportWithStatisticsRewritesTheStatisticsFile)
{
    auto store = makeStore();
    StatsLog local(2000, QTimeZone("Europe/Berlin"));
    store->setStatsLog(&local);
    AppState other = AppState::seeded();
    other.themes = {QStringLiteral("导入")};
    StatsLog imported;
    imported.record(StatEvent::SiteBlocked, {.host = QStringLiteral("b.com"), .at = timers.now()});
    const auto result = store->importBundle(bundleOf(other, &imported));
    ASSERT_TRUE(std::holds_alternative<std::vector<TransferSection>>(result));
    const auto& sections = std::get<std::vector<TransferSection>>(result);
    ASSERT_FALSE(sections.empty());
    EXPECT_EQ(sections.back(), TransferSection::Stats);
    EXPECT_EQ(store->state().blocklist.websites.size(), other.blocklist.websites.size());
    // The imported event lands in the log the store was given, and the summary in the state is
    // rebuilt from it within the same call. No timer is advanced before the file is looked for, so
    // the import itself writes it.
    EXPECT_EQ(local.recordedCount(), 1);
    EXPECT_EQ(store->state().stats.todayBlocks, 1);
    EXPECT_TRUE(QFile::exists(AppPaths::statsFile()));
}

// 2,000 events held and 2,000 dropped: one's own export of the older ones, imported twice after they were
// dropped, is taken each time and changes no figure of the statistics screen nor the file's totals.
TEST_F(ImportTest, ImportingOnesOwnEarlierStatisticsAgainCountsNothingTwice)
{
    auto store = makeStore(AppState::seeded());
    const QTimeZone zone("Europe/Berlin");
    StatsLog recorded(2000, zone);
    // 2,000 seconds are about 33 minutes, so with the clock at 10:00 in Berlin all these events
    // stay on one day, three days back, and fill a single slot of the week.
    const QDateTime start = timers.now().addDays(-3);
    for (int i = 0; i < 2000; ++i)
        recorded.record(StatEvent::SiteBlocked, {.host = QStringLiteral("old.com"), .at = start.addSecs(i)});
    // Packed before the second loop, while the old events are still held. This is the bundle that
    // is imported again later, when the log itself no longer has them.
    const ExportBundle earlier = bundleOf(store->state(), &recorded);
    for (int i = 0; i < 2000; ++i)
        recorded.record(StatEvent::AppBlocked, {.name = QStringLiteral("QQ"), .at = timers.now().addSecs(-2000 + i)});
    // save returns an error when it fails and nothing when it succeeds, so false is the good
    // outcome here. The log is then loaded from the file, so the test works with what survives
    // being written and read back.
    ASSERT_FALSE(recorded.save(AppPaths::statsFile()));
    StatsLog local = StatsLog::load(AppPaths::statsFile(), zone);
    store->setStatsLog(&local);
    store->applyStats(local);
    const Stats before = store->state().stats;
    // The dropped events still count in the week: 2,000 at index 3 and 2,000 today. Without this
    // the comparisons below would prove little.
    ASSERT_EQ(before.weekly, (std::vector<qint64>{0, 0, 0, 2000, 0, 0, 2000}));
    for (int time = 0; time < 2; ++time) {
        const auto result = store->importBundle(earlier);
        ASSERT_TRUE(std::holds_alternative<std::vector<TransferSection>>(result));
        EXPECT_EQ(std::get<std::vector<TransferSection>>(result).back(), TransferSection::Stats);
        // Counting the bundle again would give 6,000 after the first round and 8,000 after the
        // second.
        EXPECT_EQ(local.allTotals().blocked, 4000);
        EXPECT_EQ(store->state().stats.weekly, before.weekly);
        EXPECT_EQ(store->state().stats.topSites, before.topSites);
        EXPECT_EQ(store->state().stats.topApps, before.topApps);
        EXPECT_EQ(StatsLog::load(AppPaths::statsFile(), zone).allTotals().blocked, 4000);
    }
}

// An ended session's event that the statistics are still to count belongs to this machine's state file:
// an export does not carry it, and an import, statistics and all, leaves it to be counted.
TEST_F(ImportTest, AnEndStillToCountIsNeitherExportedNorReplacedByAnImport)
{
    AppState state = AppState::seeded();
    state.uncountedEnds = {
        StatsLog::newEvent(StatEvent::SessionEnd, {.name = QStringLiteral("学习"), .durationMs = 60'000})};
    auto store = makeStore(state);
    StatsLog local(2000, QTimeZone("Europe/Berlin"));
    store->setStatsLog(&local);
    const QByteArray exported = Transfer::encode(bundleOf(store->state(), &local)).value();
    // Both the event's id and the name of the field are looked for, so the event can't slip into
    // the export under another key, nor an empty list under its own.
    EXPECT_FALSE(exported.contains(state.uncountedEnds.front().id.toUtf8()));
    EXPECT_FALSE(exported.contains("uncountedEnds"));

    AppState other = AppState::seeded();
    other.themes = {QStringLiteral("导入")};
    // The other state has a pending end too. It must not replace the local one, and the changed
    // themes below show that the rest of the import did go through.
    other.uncountedEnds = {StatsLog::newEvent(StatEvent::SessionEnd)};
    StatsLog imported;
    imported.record(StatEvent::SiteBlocked, {.host = QStringLiteral("b.com"), .at = timers.now()});
    ASSERT_TRUE(std::holds_alternative<std::vector<TransferSection>>(store->importBundle(bundleOf(other, &imported))));
    EXPECT_EQ(store->state().themes, other.themes);
    EXPECT_EQ(store->state().uncountedEnds, state.uncountedEnds);
    // The import doesn't count the pending end on the side either; it stays waiting in the state.
    EXPECT_EQ(local.counts().at(StatEvent::SessionEnd), 0);
}

TEST_F(ImportTest, AnImportTooLargeForTheStateFileIsRefusedBeforeAnythingChanges)
{
    auto store = makeStore(AppState::seeded());
    // Saved first, so that there is a file whose bytes can be compared after the refusal.
    store->save();
    const QByteArray saved = test::readBytes(AppPaths::stateFile());
    const AppState before = store->state();
    // The state file escapes every "/", the export does not: the file is under the import's cap, the
    // state it makes is not under the state file's.
    AppState other = AppState::seeded();
    // The string holds 9,437,184 slashes. Each takes one byte in the export and two once escaped,
    // so the state file would need 18,874,368 bytes for them alone.
    other.blocklist.websites.front().exceptions = {QString(9 * 1024 * 1024, u'/')};
    const QString path = home.file(QStringLiteral("slashes.tolvane"));
    ASSERT_NO_FATAL_FAILURE(test::writeBytes(path, Transfer::encode(bundleOf(other)).value()));
    const Transfer::DecodeResult decoded = Transfer::decode(path);
    // Decoding has to succeed, or the refusal below would come from the size check on the export
    // and not from the one on the resulting state.
    ASSERT_TRUE(std::holds_alternative<ExportBundle>(decoded));

    const auto result = store->importBundle(std::get<ExportBundle>(decoded));
    ASSERT_TRUE(std::holds_alternative<TransferError>(result));
    EXPECT_EQ(std::get<TransferError>(result), TransferError::tooLarge());
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("导入失败：导入后的配置过大，无法保存。")));
    EXPECT_TRUE(store->state() == before);
    timers.advance(std::chrono::seconds(1));
    EXPECT_EQ(test::readBytes(AppPaths::stateFile()), saved);
}

// An import is measured with the statistics summary its merge gives the state, which it is saved with: one
// whose long host names would take the state file past its limit is refused before anything changes, the
// statistics and their file included; with a short name it is taken, and its state saved.
TEST_F(ImportTest, TheStatisticsSummaryAnImportBringsIsMeasuredWithTheState)
{
    constexpr qint64 spare = 500;
    AppState full;
    full.blocklist.websites = {WebsiteRule::create(QStringLiteral("a.example"), RuleType::Domain)};
    // Compact, as a state of this size is saved: the exception takes all the room but `spare`.
    StateFile::Encoder encoder;
    // Sets the exception in `full` as well as measuring it, so the last call decides the state
    // used below. An encoder that gives nothing counts as 0 bytes, which the assertion on
    // `compact` catches.
    const auto withException = [&](qsizetype length) {
        full.blocklist.websites.front().exceptions = {QString(length, u'x')};
        return qint64(encoder.fileBytes(full).value_or(QByteArray()).size());
    };
    // Each x takes one byte, so one measurement is enough to hit the target. If the first try
    // comes to 1,000 bytes under the limit, 500 more characters leave exactly the 500 of `spare`.
    const qsizetype first = StateFile::maxBytes - 1500;
    const qint64 compact = withException(first);
    ASSERT_GT(compact, 0);
    ASSERT_EQ(withException(first + StateFile::maxBytes - spare - compact), StateFile::maxBytes - spare);
    const QByteArray saved = encoder.fileBytes(full).value();
    ASSERT_FALSE(saved.contains('\n'));
    struct Case {
        const char* name;
        QStringList hosts;
        bool refused;
    };
    // Each name has 195 letters and ".com", 199 characters in all. Five of them make 995, well
    // over the 500 bytes left, and each starts with another letter so that they count as five
    // sites.
    QStringList longHosts;
    for (char label = 'a'; label < 'f'; ++label)
        longHosts << QString(195, QChar::fromLatin1(label)) + QStringLiteral(".com");
    const Case cases[] = {
        {"five host names of 199 characters", longHosts, true},
        {"one short host name", {QStringLiteral("b.com")}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a statistics file, so the check that a refused import wrote
        // none can't be misled by an earlier one.
        QFile::remove(AppPaths::statsFile());
        auto store = makeStore(full);
        StatsLog local(2000, QTimeZone("Europe/Berlin"));
        store->setStatsLog(&local);
        StatsLog imported;
        for (const QString& host : c.hosts)
            imported.record(StatEvent::SiteBlocked, {.host = host, .at = timers.now()});
        // Only the statistics section is in the bundle, so whatever the state gains in size comes
        // from the summary and not from imported rules or settings.
        ExportBundle bundle;
        bundle.sections = {TransferSection::Stats};
        bundle.stats = imported.snapshot();

        const auto result = store->importBundle(bundle);
        EXPECT_EQ(std::holds_alternative<TransferError>(result), c.refused);
        if (c.refused) {
            EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("导入失败：导入后的配置过大，无法保存。")));
            EXPECT_TRUE(store->state() == full);
            EXPECT_EQ(local.recordedCount(), 0);
            EXPECT_FALSE(QFile::exists(AppPaths::statsFile()));
        } else {
            EXPECT_EQ(store->state().stats.topSites.size(), 1u);
            EXPECT_EQ(local.recordedCount(), 1);
            EXPECT_EQ(store->save(), std::nullopt);
        }
    }
}

TEST_F(ImportTest, TheBlocklistLockHoldsAgainstAnImportUntilItIsLifted)
{
    // Declared before the stores that get its address, so it outlives each of them.
    PasswordManager passwords(300);
    const QString salt = PasswordHash::generateSalt();
    passwords.adopt(salt, *PasswordHash::hash(QStringLiteral("secret"), salt));
    AppState locked = AppState::seeded();
    locked.settings.lockBlacklist = true;

    struct Case {
        const char* name;
        std::function<void(AppState&)> change;
        bool refused;
    };
    // Emptied rules, a rule switched off and the lock itself turned off are all refused. Settings
    // that leave the lock as it is pass, and so does a blocklist equal to the current one, so the
    // lock compares contents and does not refuse every import.
    const std::vector<Case> cases{
        {"the rules emptied", [](AppState& s) { s.blocklist = Blocklist(); }, true},
        {"the lock off", [](AppState& s) { s.settings.lockBlacklist = false; }, true},
        {"a rule switched off", [](AppState& s) { s.blocklist.websites.front().enabled = false; }, true},
        {"only the penalty", [](AppState& s) { s.settings.penalty = 77; }, false},
        {"the same rules and lock", [](AppState&) {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh store for each case, since an accepted import changes the state the next one
        // would start from.
        auto store = makeStore(locked);
        store->setPasswordManager(&passwords);
        ASSERT_TRUE(store->blacklistLocked());
        AppState other = locked;
        c.change(other);
        const AppState before = store->state();
        const auto result = store->importBundle(bundleOf(other));
        EXPECT_EQ(std::holds_alternative<TransferError>(result), c.refused);
        if (c.refused) {
            EXPECT_EQ(std::get<TransferError>(result), TransferError::blocklistLocked());
            EXPECT_EQ(store->toast(),
                      std::optional<QString>(QStringLiteral("导入失败：黑名单已锁定，请先在黑名单页输入解锁密码。")));
            EXPECT_TRUE(store->state() == before);
        } else {
            EXPECT_EQ(store->state().settings.penalty, other.settings.penalty);
        }
    }

    auto store = makeStore(locked);
    store->setPasswordManager(&passwords);
    std::optional<BlacklistUnlockResult> answer;
    store->unlockBlacklist(QStringLiteral("secret"), [&](BlacklistUnlockResult r) { answer = r; });
    // The answer comes through the callback and may arrive after the call has returned, so the
    // test waits for it before it imports anything.
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
    ASSERT_EQ(*answer, BlacklistUnlockResult::Unlocked);
    // Two of the changes refused above, now in one import: after the unlock the rules may be
    // emptied and the lock turned off together.
    AppState other = locked;
    other.blocklist = Blocklist();
    other.settings.lockBlacklist = false;
    ASSERT_TRUE(std::holds_alternative<std::vector<TransferSection>>(store->importBundle(bundleOf(other))));
    EXPECT_TRUE(store->state().blocklist.websites.empty());
    EXPECT_FALSE(store->state().settings.lockBlacklist);
}

TEST_F(ImportTest, StatisticsThatCannotBeSavedAreNotImportedAndNothingElseIs)
{
    auto store = makeStore(AppState::seeded());
    StatsLog local(2000, QTimeZone("Europe/Berlin"));
    local.record(StatEvent::SiteBlocked, {.host = QStringLiteral("a.com"), .at = timers.now()});
    store->setStatsLog(&local);
    // A folder where the statistics file belongs: the file cannot be replaced.
    ASSERT_TRUE(QDir().mkpath(AppPaths::statsFile()));
    AppState other = AppState::seeded();
    // The penalty could be saved without trouble. It shows that the state isn't changed when only
    // the statistics fail.
    other.settings.penalty = 77;
    StatsLog imported;
    imported.record(StatEvent::SiteBlocked, {.host = QStringLiteral("b.com"), .at = timers.now()});
    const AppState before = store->state();

    const auto result = store->importBundle(bundleOf(other, &imported));
    ASSERT_TRUE(std::holds_alternative<TransferError>(result));
    EXPECT_EQ(std::get<TransferError>(result), TransferError::statsNotSaved());
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("导入失败：统计数据未能保存，未导入任何内容。")));
    EXPECT_TRUE(store->state() == before);
    // Still the one local event: the merged statistics must not stay in the running log when they
    // couldn't be written.
    EXPECT_EQ(local.recordedCount(), 1);
    EXPECT_TRUE(QFileInfo(AppPaths::statsFile()).isDir());
}

// The data folder on a disk with 16 KiB left: an import whose state, or whose merged statistics, do not fit
// changes neither file nor what the application runs, and leaves nothing beside them; with room again the
// same import holds in both files at once, before any save the store would make later.
TEST_F(ImportTest, AnImportOnAFullDiskChangesNeitherFileNorTheRunningState)
{
    // Each case makes one half of the import too big for the space left and keeps the other small,
    // so both the state and the statistics are the cause of a refusal once.
    AppState manyRules = AppState::seeded();
    manyRules.settings.penalty = 77;
    for (int i = 0; i < 405; ++i)
        manyRules.blocklist.websites.push_back(
            WebsiteRule::create(QStringLiteral("site%1.example.com").arg(i), RuleType::Domain));
    StatsLog manyEvents;
    for (int i = 0; i < 400; ++i)
        manyEvents.record(StatEvent::SiteBlocked,
                          {.host = QStringLiteral("host%1.example.com").arg(i), .at = timers.now().addSecs(-i)});
    AppState fewRules = AppState::seeded();
    fewRules.settings.penalty = 78;
    StatsLog fewEvents;
    fewEvents.record(StatEvent::SiteBlocked, {.host = QStringLiteral("b.com"), .at = timers.now()});
    struct Case {
        // References, so the states and logs above must live as long as the cases, which they do
        // within this test.
        const char* name;
        const AppState& imported;
        const StatsLog& statistics;
    };
    const Case cases[] = {
        {"the state does not fit", manyRules, fewEvents},
        {"the statistics do not fit", fewRules, manyEvents},
    };
    const QString folder = QFileInfo(AppPaths::stateFile()).absolutePath();
    ASSERT_TRUE(QDir().mkpath(folder));
    QString why;
    // Mounted before any store writes to the folder, and held for the whole test, so both files
    // end up on the small disk. Where no mount is possible the test is skipped, not failed.
    const std::unique_ptr<test::SmallFileSystem> disk = test::SmallFileSystem::mountOver(folder, 1024 * 1024, &why);
    if (!disk)
        GTEST_SKIP() << "a disk to fill needs a mount of its own (root): " << why.toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = makeStore(AppState::seeded());
        StatsLog local(2000, QTimeZone("Europe/Berlin"));
        local.record(StatEvent::SiteBlocked, {.host = QStringLiteral("a.com"), .at = timers.now()});
        store->setStatsLog(&local);
        // Both files have to exist before the disk is filled: they are what the refused import
        // must leave byte for byte.
        ASSERT_EQ(store->save(), std::nullopt);
        ASSERT_EQ(local.save(), std::nullopt);
        const QByteArray stateBefore = test::readBytes(AppPaths::stateFile());
        const QByteArray statsBefore = test::readBytes(AppPaths::statsFile());
        const AppState before = store->state();
        // Room for a state like the running one: what does not fit is what the import adds.
        ASSERT_LT(stateBefore.size(), 12 * 1024);
        ASSERT_TRUE(disk->fillBut(16 * 1024));

        const auto refused = store->importBundle(bundleOf(c.imported, &c.statistics));
        ASSERT_TRUE(std::holds_alternative<TransferError>(refused));
        EXPECT_EQ(std::get<TransferError>(refused), TransferError::diskFull());
        EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("导入失败：磁盘已满，未导入任何内容。")));
        EXPECT_TRUE(store->state() == before);
        EXPECT_EQ(local.recordedCount(), 1);
        // Time for a delayed save to run: a refusal that left one pending would show up in the
        // files now.
        timers.advance(std::chrono::seconds(2));
        EXPECT_EQ(test::readBytes(AppPaths::stateFile()), stateBefore);
        EXPECT_EQ(test::readBytes(AppPaths::statsFile()), statsBefore);
        // Hidden files are listed too, so a temporary file left behind would be seen whatever its
        // name. The .filler entry is the one that takes up the disk.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{QStringLiteral(".filler"), QStringLiteral("state.json"), QStringLiteral("stats.json")}));

        disk->makeRoom();
        const auto imported = store->importBundle(bundleOf(c.imported, &c.statistics));
        ASSERT_TRUE(std::holds_alternative<std::vector<TransferSection>>(imported));
        // Read without advancing the timers, so the new contents can only come from the import
        // itself.
        const std::optional<AppState> saved = StateFile::decode(test::readBytes(AppPaths::stateFile()));
        ASSERT_TRUE(saved.has_value());
        EXPECT_EQ(saved->settings.penalty, c.imported.settings.penalty);
        EXPECT_EQ(saved->blocklist.websites.size(), c.imported.blocklist.websites.size());
        // The local event is kept and the imported ones are added to it: 1 + 1 in the first case,
        // 1 + 400 in the second.
        EXPECT_EQ(StatsLog::fromJson(test::readBytes(AppPaths::statsFile())).recordedCount(),
                  1 + c.statistics.recordedCount());
        EXPECT_EQ(store->unsavedNotice(), std::nullopt);
        QFile::remove(AppPaths::stateFile());
        QFile::remove(AppPaths::statsFile());
    }
}

// An import both files hold, on a disk left without room after it: the saves the store makes after it write
// what the file already holds, so nothing is said to be unsaved until a change the file does not hold.
TEST_F(ImportTest, AnImportBothFilesHoldIsNotSaidToBeUnsavedOnAFullDisk)
{
    const QString folder = QFileInfo(AppPaths::stateFile()).absolutePath();
    ASSERT_TRUE(QDir().mkpath(folder));
    QString why;
    const std::unique_ptr<test::SmallFileSystem> disk = test::SmallFileSystem::mountOver(folder, 1024 * 1024, &why);
    if (!disk)
        GTEST_SKIP() << "a disk to fill needs a mount of its own (root): " << why.toStdString();
    auto store = makeStore(AppState::seeded());
    StatsLog local(2000, QTimeZone("Europe/Berlin"));
    local.record(StatEvent::SiteBlocked, {.host = QStringLiteral("a.com"), .at = timers.now()});
    store->setStatsLog(&local);
    ASSERT_EQ(store->save(), std::nullopt);
    ASSERT_EQ(local.save(), std::nullopt);
    AppState imported = AppState::seeded();
    imported.settings.penalty = 78;
    StatsLog events;
    events.record(StatEvent::SiteBlocked, {.host = QStringLiteral("b.com"), .at = timers.now()});

    const auto done = store->importBundle(bundleOf(imported, &events));
    ASSERT_TRUE(std::holds_alternative<std::vector<TransferSection>>(done));
    // Not a byte is left, so any save that really had to write new contents would fail from here
    // on.
    ASSERT_TRUE(disk->fillBut(0));
    timers.advance(std::chrono::seconds(2));
    EXPECT_EQ(StateFile::decode(test::readBytes(AppPaths::stateFile()))->settings.penalty, 78);
    EXPECT_EQ(store->unsavedNotice(), std::nullopt);
    // An explicit save succeeds as well, since the file already holds this state.
    EXPECT_EQ(store->save(), std::nullopt);

    // The first change the file doesn't hold. The save it leads to fails and the notice appears,
    // while the file keeps 78, so a failed save doesn't damage what was there.
    store->setSettings([](Settings& s) { s.penalty = 79; });
    timers.advance(std::chrono::seconds(2));
    EXPECT_EQ(store->unsavedNotice(), std::optional<QString>(QStringLiteral("未保存：磁盘已满")));
    EXPECT_EQ(StateFile::decode(test::readBytes(AppPaths::stateFile()))->settings.penalty, 78);
}
