/*
 * Exercises StateFile on real files in a temporary home: what load makes of good, damaged and odd
 * files, what save leaves on disk, and how an incremental encoder compares with a full encode.
 * Load has three outcomes here: a usable file gives its state, an unusable one is moved aside and
 * the seeded state is returned, and one read with losses is copied aside while its readable parts
 * are kept. Most tests plant bytes or a special file at the state path, call load, then look at
 * the returned state, the state.json.broken-* entries beside the path and the log. The helpers
 * follow m_path, so a test that opens a new home per case must point m_path there first.
 */
#include "log/log.h"
#include "model/state_file.h"
#include "platform/app_paths.h"
#include "support/bounded_fifo.h"
#include "support/file_override.h"
#include "support/qt_printers.h"
#include "support/temp_home.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTimeZone>

using namespace tolvane;

namespace {

// A session's end as the store keeps it until the statistics count it.
StatEventRecord uncountedEnd(const char* id, std::optional<qint64> durationMs)
{
    // The fields are filled by position, so a change to the order of StatEventRecord's members has
    // to be followed here. Only the id and the duration vary, and everything else is fixed, so two
    // records differ just where a test wants them to.
    return {QString::fromLatin1(id),
            StatEvent::SessionEnd,
            QDateTime(QDate(2026, 3, 2), QTime(9, 30), QTimeZone::utc()),
            QStringLiteral("学习"),
            std::nullopt,
            std::nullopt,
            std::nullopt,
            durationMs};
}

class StateFileTest : public ::testing::Test {
protected:
    // Puts exact bytes at m_path, replacing what a regular file there held. A failed ASSERT
    // returns from this helper only, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as
    // well. The bytes reach the disk when the local QFile closes on return, before the caller's
    // load.
    void writeRaw(const QByteArray& bytes)
    {
        // QFile creates a file but not its parent folders, and a fresh home may lack them.
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QStringList keptCopies() const
    {
        // A kept entry need not be a regular file: Dirs finds a moved folder, and System finds a
        // pipe or a link whose target is gone. Entries come sorted by name, the QDir default, so
        // the plain name stands before the same name with "-2".
        return QDir(QFileInfo(m_path).absolutePath())
            .entryList({QStringLiteral("state.json.broken-*")},
                       QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
    }

    QByteArray readKept() const
    {
        // With no copy, value(0) is an empty string, the path names the folder, the open fails and
        // the result is empty. An empty copy reads the same, so the number of copies has to be
        // checked separately.
        QFile file(QFileInfo(m_path).absolutePath() + u'/' + keptCopies().value(0));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Must stay above m_path: members are initialised in declaration order, and the path has to be
    // worked out once the temporary home is in place.
    test::TempHome m_home;
    QString m_path = AppPaths::stateFile();
    Log m_log{std::nullopt};
};

} // namespace

TEST_F(StateFileTest, MissingFileGivesTheSeededStateQuietly)
{
    EXPECT_TRUE(StateFile::load(m_path, m_log) == AppState::seeded());
    EXPECT_TRUE(keptCopies().isEmpty());
    EXPECT_TRUE(m_log.recent().empty());
}

TEST_F(StateFileTest, EmptyObjectGivesThePlainDefaults)
{
    // An object without members is a valid state, not a broken file. Its members take the values
    // of a default-constructed AppState, and no copy is set aside.
    ASSERT_NO_FATAL_FAILURE(writeRaw("{}"));
    const AppState state = StateFile::load(m_path, m_log);
    EXPECT_TRUE(state.blocklist == Blocklist());
    EXPECT_TRUE(state.focusSchedules.empty());
    EXPECT_TRUE(keptCopies().isEmpty());
}

TEST_F(StateFileTest, UnusableFilesAreKeptAsideAndSeeded)
{
    // Each entry fails as a whole rather than in one member: nothing at all, a top level that is
    // no object ("[]" and "42" are valid JSON), an object cut off after 200 bytes, bytes that
    // can't occur in UTF-8, and 100,000 arrays opened but not closed.
    const std::pair<const char*, QByteArray> cases[] = {
        {"empty", QByteArray()},
        {"array", QByteArray("[]")},
        {"truncated", StateFile::encode(AppState::seeded()).left(200)},
        {"not UTF-8", QByteArray("{\"themes\": [\"\xff\xfe\"]}")},
        {"a number", QByteArray("42")},
        {"deep nesting", QByteArray(100000, '[')},
    };
    for (const auto& [name, bytes] : cases) {
        // A new home and log for each case keep the copy count at one and make front() an entry of
        // this load. The fixture's m_path is moved to the new home because writeRaw and the
        // kept-copy helpers work from it.
        test::TempHome home;
        const QString path = AppPaths::stateFile();
        m_path = path;
        ASSERT_NO_FATAL_FAILURE(writeRaw(bytes));
        Log log(std::nullopt);
        EXPECT_TRUE(StateFile::load(path, log) == AppState::seeded()) << name;
        ASSERT_EQ(keptCopies().size(), 1) << name;
        EXPECT_EQ(readKept(), bytes) << name;
        // The unusable file is moved, not copied, so nothing is left at the path. A file read with
        // losses stays in place instead.
        EXPECT_FALSE(QFile::exists(path)) << name;
        ASSERT_FALSE(log.recent().empty()) << name;
        EXPECT_EQ(log.recent().front().level, LogLevel::Warn);
        EXPECT_EQ(log.recent().front().message, "the app state could not be read; starting from the first-run state");
        EXPECT_TRUE(log.recent().front().detail->contains(keptCopies().value(0))) << name;
    }
}

TEST_F(StateFileTest, UnreadableFileIsKeptAside)
{
    // The content is a valid state, so the missing read permission set below is the only thing
    // that can make the load fail.
    ASSERT_NO_FATAL_FAILURE(writeRaw(StateFile::encode(AppState())));
    QFile::setPermissions(m_path, QFileDevice::WriteOwner);
    // Root reads a file whatever its mode; this reads as any other user does.
    const test::WithoutFileOverride asUser;
    EXPECT_TRUE(StateFile::load(m_path, m_log) == AppState::seeded());
    EXPECT_EQ(keptCopies().size(), 1);
}

TEST_F(StateFileTest, FolderInPlaceOfTheFileIsKeptAside)
{
    // Makes a folder at the very path where the file belongs, along with its parents.
    QDir().mkpath(m_path);
    EXPECT_TRUE(StateFile::load(m_path, m_log) == AppState::seeded());
    EXPECT_EQ(keptCopies().size(), 1);
}

TEST_F(StateFileTest, HugeFileIsNotReadButKept)
{
    // The text is well-formed JSON with one theme of 100 MiB, so only its size can rule it out.
    QByteArray huge = "{\"themes\": [\"";
    huge += QByteArray(100 * 1024 * 1024, 'a');
    huge += "\"]}";
    ASSERT_NO_FATAL_FAILURE(writeRaw(huge));
    // Releases the test's own 100 MiB before the load runs.
    huge.clear();
    EXPECT_TRUE(StateFile::load(m_path, m_log) == AppState::seeded());
    ASSERT_EQ(keptCopies().size(), 1);
    // A kept copy larger than the cap shows that it wasn't cut down to the part load would accept.
    EXPECT_GT(QFileInfo(QFileInfo(m_path).absolutePath() + u'/' + keptCopies().value(0)).size(), StateFile::maxBytes);
}

// The cap is 16 MiB: a file of exactly that size is read, one a byte larger is kept aside unread.
TEST_F(StateFileTest, AFileOfSixteenMebibytesIsReadAndOneByteMoreIsNot)
{
    const QByteArray state = "{\"themes\": [\"long\"]}";
    const qsizetype cap = 16 * 1024 * 1024;
    // JSON allows spaces after the closing brace, so padding changes the size and not the meaning.
    // The object is 20 bytes, so 16,777,196 spaces bring it to 16,777,216 exactly, and the second
    // write below uses one more.
    ASSERT_NO_FATAL_FAILURE(writeRaw(state + QByteArray(cap - state.size(), ' ')));
    // The theme "long" can only come from the file, which proves that the content was read and not
    // replaced by the seeded state.
    EXPECT_EQ(StateFile::load(m_path, m_log).themes, QStringList{QStringLiteral("long")});
    EXPECT_TRUE(keptCopies().isEmpty());
    ASSERT_NO_FATAL_FAILURE(writeRaw(state + QByteArray(cap + 1 - state.size(), ' ')));
    EXPECT_TRUE(StateFile::load(m_path, m_log) == AppState::seeded());
    EXPECT_EQ(keptCopies().size(), 1);
}

// What is no regular file of its own is never read nor written through: it is moved aside whole, and the
// first save puts a fresh file in its place.
TEST_F(StateFileTest, WhatIsNoRegularFileIsKeptAsideUnread)
{
    // The two targets separate the reasons for refusal: notes would fail to parse anyway, while
    // goodState would load if the link were followed, so there the link alone must cause the
    // refusal.
    const QByteArray notes = "my notes, not a state";
    const QByteArray goodState = StateFile::encode(AppState());
    const std::pair<const char*, std::function<void(const QString&, const QString&)>> cases[] = {
        {"a link to /dev/zero", [](const QString& path, const QString&) { QFile::link("/dev/zero", path); }},
        {"a link to a text file",
         [&](const QString& path, const QString& other) {
             // A failed ASSERT leaves only the lambda. The ASSERT_NO_FATAL_FAILURE around make in
             // the loop is what ends the test.
             ASSERT_NO_FATAL_FAILURE(test::writeBytes(other, notes));
             QFile::link(other, path);
         }},
        {"a link to a state file",
         [&](const QString& path, const QString& other) {
             ASSERT_NO_FATAL_FAILURE(test::writeBytes(other, goodState));
             QFile::link(other, path);
         }},
    };
    for (const auto& [name, make] : cases) {
        test::TempHome home;
        m_path = AppPaths::stateFile();
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        const QString other = home.file(QStringLiteral("elsewhere.txt"));
        ASSERT_NO_FATAL_FAILURE(make(m_path, other));
        // Taken after make and before load, so it records the target as it was when neither load
        // nor save had run.
        const QByteArray before = test::readBytes(other);
        Log log(std::nullopt);
        EXPECT_TRUE(StateFile::load(m_path, log) == AppState::seeded()) << name;
        ASSERT_EQ(keptCopies().size(), 1) << name;
        // The entry set aside must still be a link, which shows that the link itself was renamed
        // and its target wasn't copied.
        EXPECT_TRUE(QFileInfo(QFileInfo(m_path).absolutePath() + u'/' + keptCopies().value(0)).isSymLink()) << name;
        ASSERT_FALSE(log.recent().empty()) << name;
        EXPECT_TRUE(log.recent().front().detail->contains(QStringLiteral("not a regular file"))) << name;
        // Saving comes after load has cleared the path. The new file must be a regular one, and
        // the old target must still hold its bytes, so nothing was written through the link.
        ASSERT_EQ(StateFile::save(m_path, AppState::seeded(), log), std::nullopt) << name;
        EXPECT_FALSE(QFileInfo(m_path).isSymLink()) << name;
        EXPECT_EQ(test::readBytes(other), before) << name;
    }
}

TEST_F(StateFileTest, APipeIsKeptAsideWithoutWaitingForIt)
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // Opening a pipe for reading normally blocks until someone opens it for writing. A load that
    // did so would stall, which is why hung() is checked besides the returned state.
    test::BoundedFifo fifo(m_path);
    ASSERT_TRUE(fifo.made());
    EXPECT_TRUE(StateFile::load(m_path, m_log) == AppState::seeded());
    EXPECT_FALSE(fifo.hung());
    ASSERT_EQ(keptCopies().size(), 1);
    EXPECT_FALSE(QFile::exists(m_path));
}

TEST_F(StateFileTest, TwoBrokenFilesInTheSameSecondAreBothKept)
{
    // The time passed to load names the copy: 09:00:07 gives "20260302-090007". The second load
    // comes 400 ms later, still within that second, so the name is taken and "-2" is added instead
    // of overwriting the first copy.
    const QDateTime second(QDate(2026, 3, 2), QTime(9, 0, 7), QTimeZone::utc());
    ASSERT_NO_FATAL_FAILURE(writeRaw("garbage one"));
    StateFile::load(m_path, m_log, second);
    ASSERT_NO_FATAL_FAILURE(writeRaw("garbage two"));
    StateFile::load(m_path, m_log, second.addMSecs(400));
    EXPECT_EQ(keptCopies(), QStringList({QStringLiteral("state.json.broken-20260302-090007"),
                                         QStringLiteral("state.json.broken-20260302-090007-2")}));
}

// A member the file held but that could not be read falls back; the original is kept before the
// first save replaces it, and the file stays in use.
TEST_F(StateFileTest, FileReadWithLossesIsCopiedAside)
{
    // Used in the second table, where a freshly encoded state must load without any loss.
    const QByteArray good = StateFile::encode(AppState::seeded());
    // Every text here is a valid JSON object with one value of the wrong type, an unknown name or
    // a missing id. The damage is inside a member, so load keeps going where the whole-file cases
    // give up.
    const std::pair<const char*, QByteArray> cases[] = {
        {"a null website", QByteArray(R"({"blocklist": {"websites": [null]}, "themes": ["x"]})")},
        {"a null theme", QByteArray(R"({"themes": ["a", null]})")},
        {"an unknown view", QByteArray(R"({"view": "home"})")},
        {"a schedule with a wrong minute",
         QByteArray(R"({"focusSchedules": [{"id": "s", "days": [1], "startMin": "nine"}]})")},
        {"a wrong session", QByteArray(R"({"focusSession": {"totalSec": "many"}})")},
        {"an id of the wrong type",
         QByteArray(R"({"focusSchedules": [{"id": 5, "days": [1], "startMin": 1, "endMin": 2}]})")},
        {"an uncounted end without its id",
         QByteArray(R"({"uncountedEnds": [{"type": "session-end", "at": "2026-03-02T09:00:00Z"}]})")},
    };
    for (const auto& [name, bytes] : cases) {
        test::TempHome home;
        m_path = AppPaths::stateFile();
        ASSERT_NO_FATAL_FAILURE(writeRaw(bytes));
        Log log(std::nullopt);
        // A fixed time makes the copy's name predictable, so the exact name can be compared both
        // in the folder and in the log.
        StateFile::load(m_path, log, QDateTime(QDate(2026, 3, 2), QTime(9, 0, 7), QTimeZone::utc()));
        EXPECT_EQ(keptCopies(), QStringList(QStringLiteral("state.json.broken-20260302-090007"))) << name;
        EXPECT_EQ(readKept(), bytes) << name;
        // Unlike an unusable file, this one stays at its path, and the kept entry is a copy with
        // the same bytes.
        EXPECT_TRUE(QFile::exists(m_path)) << name;
        ASSERT_FALSE(log.recent().empty()) << name;
        EXPECT_EQ(log.recent().front().level, LogLevel::Warn) << name;
        EXPECT_EQ(log.recent().front().message,
                  QStringLiteral("parts of the app state could not be read and were reset"))
            << name;
        EXPECT_TRUE(log.recent().front().detail->contains(QStringLiteral("state.json.broken-20260302-090007"))) << name;
    }
    // The counterpart to the losses: absent members, null members and members the loader doesn't
    // know count as nothing lost. They must cause neither a copy nor a log entry, or ordinary
    // files would be reported as damaged.
    const std::pair<const char*, QByteArray> whole[] = {
        {"the first-run state", good},
        {"an empty object", QByteArray("{}")},
        {"null members", QByteArray(R"({"blocklist": null, "themes": null, "view": null})")},
        {"unknown members", QByteArray(R"({"later": [1, 2], "view": "stats"})")},
    };
    for (const auto& [name, bytes] : whole) {
        test::TempHome home;
        m_path = AppPaths::stateFile();
        ASSERT_NO_FATAL_FAILURE(writeRaw(bytes));
        Log log(std::nullopt);
        StateFile::load(m_path, log);
        EXPECT_TRUE(keptCopies().isEmpty()) << name;
        EXPECT_TRUE(log.recent().empty()) << name;
    }
}

TEST_F(StateFileTest, RestoredStateKeepsWhatItCouldRead)
{
    // One list entry is null while its neighbours are sound. Only that website may be dropped: the
    // groups in the same blocklist and the view outside it must survive.
    ASSERT_NO_FATAL_FAILURE(writeRaw(R"({"blocklist": {"websites": [null], "groups": ["g"]}, "view": "stats"})"));
    const AppState state = StateFile::load(m_path, m_log);
    EXPECT_TRUE(state.blocklist.websites.empty());
    EXPECT_EQ(state.blocklist.groups, QStringList(QStringLiteral("g")));
    EXPECT_EQ(state.view, ViewID::Stats);
}

TEST_F(StateFileTest, FileIsReadableByItsOwnerOnly)
{
    ASSERT_EQ(StateFile::save(m_path, AppState(), m_log), std::nullopt);
    // Qt also reports the rights of the user running the test, as the User bits. They are masked
    // out so that the comparison covers owner, group and others, leaving read and write for the
    // owner alone.
    EXPECT_EQ(QFileInfo(m_path).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
              QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(StateFileTest, SaveThenLoadGivesTheSameState)
{
    AppState state = AppState::seeded();
    // Puts the policy into its normal form before saving, so the comparison after loading is
    // between normalised values.
    state.settings.notifyPolicy = state.settings.notifyPolicy.normalized();
    state.view = ViewID::Stats;
    // One end has a duration and the other has none, and the second also gets a reason, so
    // optional fields are tried both set and unset.
    state.uncountedEnds = {uncountedEnd("e1", 1500), uncountedEnd("e2", std::nullopt)};
    state.uncountedEnds.back().reason = QStringLiteral("tampered");
    ASSERT_EQ(StateFile::save(m_path, state, m_log), std::nullopt);
    EXPECT_TRUE(StateFile::load(m_path, m_log) == state);
    const QFileInfo folder(AppPaths::supportDirectory());
    // The folder matters as well as the file: others must be unable to list or enter it, and the
    // group unable to list it.
    EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), 0);
}

TEST_F(StateFileTest, FailedSaveIsLoggedAndKeepsTheOldFile)
{
    AppState old;
    old.settings.notifyPolicy = old.settings.notifyPolicy.normalized();
    ASSERT_EQ(StateFile::save(m_path, old, m_log), std::nullopt);
    // The real file's write fails as on a full disk: no file may grow beyond a few bytes (root included).
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Exceeding the file size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write returns an error that save can report. This has to come before the
    // limit is lowered.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = saved;
    // Only the soft limit drops, to 16 bytes, too few for an encoded state. The hard limit stays
    // as it was, so the process may raise the soft one again without special rights.
    tiny.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    AppState changed = old;
    // Makes the new state differ from the saved one, so the final load can tell which of them is
    // on disk.
    changed.view = ViewID::Stats;
    // The result is stored and checked later, because the limit holds for the whole process. A
    // failing assertion here could return with the limit still on, and output written to a file
    // would be cut short. The limit is lifted before the signal handler is put back.
    const auto error = StateFile::save(m_path, changed, m_log);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_TRUE(error.has_value());
    ASSERT_FALSE(m_log.recent().empty());
    EXPECT_EQ(m_log.recent().front().message, QStringLiteral("could not save the app state"));
    EXPECT_EQ(m_log.recent().front().level, LogLevel::Error);
    // The earlier file must still load in full, so a failed save may not have truncated or partly
    // overwritten it.
    EXPECT_TRUE(StateFile::load(m_path, m_log) == old);
}

// Each save while a session runs encodes the state again; the encoder reuses the text of members that did
// not change. After every kind of change, in one run of one encoder, the bytes are those of a full encode.
TEST(StateFileEncoder, GivesTheBytesOfAFullEncodeAfterEveryKindOfChange)
{
    struct Change {
        const char* name;
        std::function<void(AppState&)> apply;
    };
    const AppState seeded = AppState::seeded();
    // The changes are applied to one state in this order and add up, so later entries depend on
    // earlier ones: switching off a schedule needs the one just added, and the deletions by index
    // need the forty websites. Moving or removing an entry can leave a later front(), back() or
    // index without its element.
    const std::vector<Change> changes{
        {"nothing", [](AppState&) {}},
        {"a session tick", [](AppState& s) { --s.focusSession.remainingSec, ++s.focusSession.elapsedSec; }},
        {"a session start",
         [](AppState& s) {
             // JSON lets a slash be written plain or escaped, so the values with slashes here and
             // below check that both encoders choose the same form.
             s.focusSession.state = FocusState::Running;
             s.focusSession.scheduleId = QStringLiteral("s/1");
         }},
        {"the theme", [](AppState& s) { s.theme = AppTheme::Light; }},
        {"the view", [](AppState& s) { s.view = ViewID::Blocklist; }},
        {"a setting", [](AppState& s) { s.settings.wallMessage = QStringLiteral("专注 / \"引号\"\n"); }},
        {"a nested policy", [](AppState& s) { s.settings.tamperPolicy.blockInstallers = true; }},
        {"a legacy password kept", [](AppState& s) { s.settings.unlockPassword = QStringLiteral("p/ss"); }},
        {"the legacy password gone", [](AppState& s) { s.settings.unlockPassword.clear(); }},
        {"the focus configuration", [](AppState& s) { s.focusConfig.oneoffMinutes = 90; }},
        {"a theme added", [](AppState& s) { s.themes << QStringLiteral("写作"); }},
        {"a schedule added",
         [](AppState& s) {
             s.focusSchedules.push_back({QStringLiteral("s9"),
                                         {1, 3},
                                         60,
                                         120,
                                         QStringLiteral("晨读"),
                                         ProtectionLevel::Strict,
                                         true,
                                         QStringLiteral("me")});
         }},
        {"a schedule switched off", [](AppState& s) { s.focusSchedules.front().enabled = false; }},
        {"every schedule removed", [](AppState& s) { s.focusSchedules.clear(); }},
        {"a website added",
         [](AppState& s) {
             s.blocklist.websites.push_back(WebsiteRule::create(QStringLiteral("a.example/x"), RuleType::Domain));
         }},
        {"a website exception",
         [](AppState& s) { s.blocklist.websites.back().exceptions << QStringLiteral("b.example"); }},
        {"a website switched off", [](AppState& s) { s.blocklist.websites.front().enabled = false; }},
        {"an application added",
         [](AppState& s) {
             s.blocklist.apps.push_back(AppRule::create(QStringLiteral("编辑器"), QStringLiteral("editor")));
         }},
        {"a group added", [](AppState& s) { s.blocklist.groups << QStringLiteral("夜间"); }},
        {"a hit counted", [](AppState& s) { ++s.blocklist.apps.front().hits; }},
        {"the statistics", [](AppState& s) { ++s.stats.todayBlocks, s.stats.weekly.back() += 1; }},
        {"a top site",
         [](AppState& s) {
             // Inserting at the front shifts the entries behind it without changing them, so text
             // kept by position would end up with the wrong entry.
             s.stats.topSites.insert(s.stats.topSites.begin(), {QStringLiteral("c.example"), 99});
         }},
        {"a recent block",
         [](AppState& s) {
             s.recentBlocks.insert(s.recentBlocks.begin(), {QStringLiteral("r9"), QStringLiteral("editor"),
                                                            BlockKind::App, QStringLiteral("09:15")});
         }},
        {"the recent blocks cleared", [](AppState& s) { s.recentBlocks.clear(); }},
        {"an end left uncounted", [](AppState& s) { s.uncountedEnds.push_back(uncountedEnd("e/1", 60'000)); }},
        {"a second", [](AppState& s) { s.uncountedEnds.push_back(uncountedEnd("e2", std::nullopt)); }},
        {"the ends counted", [](AppState& s) { s.uncountedEnds.clear(); }},
        {"forty websites",
         [](AppState& s) {
             // The loop number goes into the id, the pattern and a numeric field, so the forty
             // rules all differ and a mix-up between them shows in the bytes.
             for (int i = 0; i < 40; ++i)
                 s.blocklist.websites.push_back({QStringLiteral("m%1").arg(i),
                                                 QStringLiteral("m%1.example").arg(i),
                                                 RuleType::Domain,
                                                 std::nullopt,
                                                 true,
                                                 i,
                                                 {}});
         }},
        {"one deleted in the middle",
         [](AppState& s) { s.blocklist.websites.erase(s.blocklist.websites.begin() + 20); }},
        {"one added at the front",
         [](AppState& s) {
             s.blocklist.websites.insert(s.blocklist.websites.begin(),
                                         WebsiteRule::create(QStringLiteral("front.example"), RuleType::Domain));
         }},
        {"two sharing an id",
         [](AppState& s) {
             // The twin is copied out before the insert, which may move the vector's storage. It
             // lands at index 6 beside its original at 5, with the same id but another pattern, so
             // an id alone can't pick the right text. The next change switches off index 6, the
             // twin only.
             WebsiteRule twin = s.blocklist.websites.at(5);
             twin.pattern = QStringLiteral("twin.example");
             s.blocklist.websites.insert(s.blocklist.websites.begin() + 6, twin);
         }},
        {"one of the twins switched off", [](AppState& s) { s.blocklist.websites.at(6).enabled = false; }},
        {"twenty deleted at once",
         [](AppState& s) {
             // The end is exclusive, so indexes 3 to 22 go, twenty rules in all, both twins among
             // them.
             s.blocklist.websites.erase(s.blocklist.websites.begin() + 3, s.blocklist.websites.begin() + 23);
         }},
        {"the order reversed",
         [](AppState& s) { std::reverse(s.blocklist.websites.begin(), s.blocklist.websites.end()); }},
        {"the last deleted", [](AppState& s) { s.blocklist.websites.pop_back(); }},
        {"the blocklist emptied", [](AppState& s) { s.blocklist = Blocklist(); }},
        {"the theme back", [](AppState& s) { s.theme = AppTheme::Dark; }},
        {"everything at once", [&seeded](AppState& s) { s = seeded; }},
        {"the plain defaults", [](AppState& s) { s = AppState(); }},
    };
    // A single encoder serves the whole run, because reuse happens only between calls on the same
    // object. A new one for each change would have no earlier text to reuse, and stale text would
    // go unnoticed.
    StateFile::Encoder encoder;
    AppState state = AppState::seeded();
    // The first call has nothing to reuse yet. It sets the starting point against which the first
    // change is encoded.
    EXPECT_EQ(encoder.encode(state), StateFile::encode(state));
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        ASSERT_NO_FATAL_FAILURE(change.apply(state));
        // The static encode takes only the state and serves as the reference. Comparing after
        // every step, not just at the end, ties a stale or misplaced piece to the change that
        // SCOPED_TRACE names.
        EXPECT_EQ(encoder.encode(state), StateFile::encode(state));
    }
}
