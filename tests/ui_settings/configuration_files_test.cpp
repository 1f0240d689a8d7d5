/*
 * Exports and imports configuration files in a test folder, with a fake chooser that hands out
 * prepared answers instead of showing a panel. A test makes a store, queues the paths, runs the
 * export or import, and then checks the toast, the store's state and what the chooser was asked.
 * Round trips use one store as source and another as target, so what the target holds afterwards
 * came through the file. The later helpers build rule lists measured against the largest state
 * file, to find the point where an export is refused.
 */
#include "fakes.h"
#include "model/state_file.h"
#include "protection/credential_store.h"
#include "protection/password_hash.h"
#include "protection/password_manager.h"
#include "stats/stats_log.h"
#include "store/store_fixture.h"
#include "support/test_files.h"
#include "transfer/transfer.h"
#include "ui/settings/configuration_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

using namespace tolvane;

namespace {

// An export file first, then every file.
const QStringList exportFilters{QStringLiteral("澄·境配置文件 (*.tolvane)"), QStringLiteral("所有文件 (*)")};

class ConfigurationFilesTest : public test::StoreTest {
protected:
    // The folder has to exist before an export can write into it. It starts out empty, which lets
    // tests prove that nothing was written.
    ConfigurationFilesTest() { QDir().mkpath(home.file("out")); }

    // Each call makes a new object, so nothing carries over between an export and an import except
    // the store, the chooser and the file. The clock stands at 2026-05-04 07:08, which makes the
    // proposed name end in 20260504-0708.
    ConfigurationFiles filesFor(StateStore& store)
    {
        return ConfigurationFiles(store, chooser, [] { return QDateTime(QDate(2026, 5, 4), QTime(7, 8)); });
    }

    static std::set<TransferSection> every()
    {
        const auto& all = TransferSections::all();
        return {all.begin(), all.end()};
    }

    // Bytes that do not parse give an empty object, so a later contains() check fails instead of
    // crashing.
    QJsonObject readJson(const QString& path) { return QJsonDocument::fromJson(test::readBytes(path)).object(); }

    // `answers` are used up in order, one for each panel; `asked` records each request. Both have
    // to be set or cleared by the test when it runs several steps.
    test::FakeFileChooser chooser;
};

TEST_F(ConfigurationFilesTest, ExportProposesTheNameAndWritesTheChosenSections)
{
    auto store = makeStore();
    const QString path = home.file("out/backup.tolvane");
    chooser.answers = {path};
    filesFor(*store).exportSections(nullptr, {TransferSection::Stats, TransferSection::Blocklist});

    // Asserted, since the lines below index the first request.
    ASSERT_EQ(chooser.asked.size(), 1u);
    EXPECT_TRUE(chooser.asked[0].save);
    EXPECT_EQ(chooser.asked[0].title, QStringLiteral("导出配置"));
    EXPECT_EQ(chooser.asked[0].suggestedName, QStringLiteral("澄境-20260504-0708.tolvane"));
    EXPECT_EQ(chooser.asked[0].nameFilters, exportFilters);
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("已导出 2 个部分")));
    const QJsonObject json = readJson(path);
    // Stats was named first above, yet the file lists the blocklist first: the order in the file
    // does not follow the caller's.
    EXPECT_EQ(json.value("sections").toArray(), (QJsonArray{"blocklist", "stats"}));
    EXPECT_TRUE(json.contains("blocklist"));
    EXPECT_FALSE(json.contains("settings"));
}

TEST_F(ConfigurationFilesTest, RoundTripThroughAFile)
{
    AppState original;
    original.settings.penalty = 42;
    original.settings.wallMessage = QStringLiteral("先做完这件事");
    WebsiteRule rule;
    rule.id = QStringLiteral("w1");
    rule.pattern = QStringLiteral("example.com");
    original.blocklist.websites.push_back(rule);
    auto source = makeStore(original);
    StatsLog sourceLog(2000, QTimeZone::utc());
    // Recorded before the export, so that the file carries one event for the target's log to take
    // over.
    sourceLog.record(StatEvent::SiteBlocked, {.host = QStringLiteral("example.com"), .at = timers.now()});
    source->setStatsLog(&sourceLog);
    const QString path = home.file("out/all.tolvane");
    chooser.answers = {path};
    filesFor(*source).exportSections(nullptr, every());
    EXPECT_EQ(source->toast(), std::optional<QString>(QStringLiteral("已导出 5 个部分")));

    AppState other;
    // The target starts with other values, 7 and no websites, so finding 42 and example.com there
    // can only be the import's work.
    other.settings.penalty = 7;
    other.blocklist.websites.clear();
    auto target = makeStore(other);
    StatsLog targetLog(2000, QTimeZone::utc());
    target->setStatsLog(&targetLog);
    chooser.answers = {path};
    filesFor(*target).importFile(nullptr);

    EXPECT_EQ(chooser.asked.back().title, QStringLiteral("导入配置"));
    EXPECT_FALSE(chooser.asked.back().save);
    EXPECT_EQ(chooser.asked.back().nameFilters, exportFilters);
    EXPECT_EQ(target->toast(),
              std::optional<QString>(QStringLiteral("已导入：偏好设置、专注配置、黑名单、定时规则、统计数据")));
    EXPECT_EQ(target->state().settings.penalty, 42);
    EXPECT_EQ(target->state().settings.wallMessage, QStringLiteral("先做完这件事"));
    ASSERT_EQ(target->state().blocklist.websites.size(), 1u);
    EXPECT_EQ(target->state().blocklist.websites[0].pattern, QStringLiteral("example.com"));
    // The target's log began empty; its one event is the one recorded in the source.
    EXPECT_EQ(targetLog.recordedCount(), 1);
}

TEST_F(ConfigurationFilesTest, StatisticsAloneWithoutALogCanBeImportedAgain)
{
    auto store = makeStore();
    const QString path = home.file("out/stats.tolvane");
    chooser.answers = {path, path};
    // The store has no statistics log at this point. The section is still written and counted, and
    // the import below has to accept it.
    filesFor(*store).exportSections(nullptr, {TransferSection::Stats});
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("已导出 1 个部分")));

    StatsLog log(2000, QTimeZone::utc());
    // The log is attached only now, so the import has somewhere to put the statistics.
    store->setStatsLog(&log);
    filesFor(*store).importFile(nullptr);
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("已导入：统计数据")));
}

TEST_F(ConfigurationFilesTest, CancelledPanelsChangeNothing)
{
    auto store = makeStore();
    const AppState before = store->state();
    // Two ways to cancel: no answer for the export panel, an empty path for the import panel. Both
    // have to end without a toast.
    chooser.answers = {std::nullopt, QString()};
    filesFor(*store).exportSections(nullptr, every());
    filesFor(*store).importFile(nullptr);
    EXPECT_EQ(chooser.asked.size(), 2u);
    EXPECT_FALSE(store->toast().has_value());
    EXPECT_TRUE(store->state() == before);
    EXPECT_TRUE(QDir(home.file("out")).isEmpty());
}

TEST_F(ConfigurationFilesTest, ExportReplacesAnExistingFileAndReportsAFailedWrite)
{
    auto store = makeStore();
    const QString path = home.file("out/same.tolvane");
    ASSERT_NO_FATAL_FAILURE(test::writeBytes(path, "old content"));
    // The first export goes to the existing file. The second goes to a folder that was never made,
    // so its write has to fail.
    chooser.answers = {path, home.file("missing/folder/x.tolvane")};
    filesFor(*store).exportSections(nullptr, {TransferSection::Settings});
    // The file parses as JSON only if the old text is gone completely, neither kept in front nor
    // left behind the new content.
    EXPECT_TRUE(readJson(path).contains("settings"));

    filesFor(*store).exportSections(nullptr, {TransferSection::Settings});
    ASSERT_TRUE(store->toast().has_value());
    EXPECT_TRUE(store->toast()->startsWith(QStringLiteral("导出失败："))) << store->toast()->toStdString();
    // Longer than the prefix alone: the toast also has to give a reason.
    EXPECT_GT(store->toast()->size(), QStringLiteral("导出失败：").size());
    EXPECT_FALSE(QFile::exists(home.file("missing/folder/x.tolvane")));
}

// A full export of the seeded state with one part replaced.
QByteArray fullExportWith(const char* part, const QJsonValue& value)
{
    // The null pointer stands for no statistics log. value() throws if the encoding gives nothing,
    // so a broken base file ends the test at once.
    QJsonObject file =
        QJsonDocument::fromJson(
            Transfer::encode(Transfer::make(AppState::seeded(), nullptr, TransferSections::all())).value())
            .object();
    // insert() replaces the value of a key that is already there. All other parts stay valid, so a
    // refusal can only come from the replaced one.
    file.insert(QLatin1String(part), value);
    return QJsonDocument(file).toJson();
}

TEST_F(ConfigurationFilesTest, RefusedFilesLeaveTheStateAsItWas)
{
    // `name` only labels a failure; `content` is written to the file as it is, and `toast` is the
    // whole message expected.
    struct Case {
        const char* name;
        QByteArray content;
        QString toast;
    };
    // The rows go from content that is no export at all to a full export with a single bad part.
    // The oversized one is the limit plus one byte, the smallest size to be refused. In the last
    // two the other sections are valid, and still none of them may be imported.
    const std::vector<Case> cases{
        {"not json", "hello", "导入失败：这不是「澄·境」导出的配置文件。"},
        {"other json", R"({"name": "x"})", "导入失败：这不是「澄·境」导出的配置文件。"},
        {"newer", R"({"version": 3, "exportedAt": "2026-01-01T00:00:00Z", "appVersion": "9", "sections": []})",
         "导入失败：文件版本（v3）高于当前应用支持的版本。"},
        {"empty", R"({"version": 1, "exportedAt": "2026-01-01T00:00:00Z", "appVersion": "0.2.0", "sections": []})",
         "导入失败：文件中没有任何可导入的内容。"},
        {"too large", QByteArray(Transfer::maxFileBytes + 1, ' '), "导入失败：文件大于 32 MiB。"},
        {"website rules of the wrong type",
         fullExportWith("blocklist", QJsonObject{{"websites", QJsonObject{{"pattern", 1}}}}),
         "导入失败：「黑名单」中的 websites 无法读取，未导入任何内容。"},
        {"a schedule's days of the wrong type",
         fullExportWith("schedules", QJsonArray{QJsonObject{{"label", "晨读"}, {"days", "mon"}}}),
         "导入失败：「定时规则」中的 days 无法读取，未导入任何内容。"},
    };
    for (const Case& c : cases) {
        AppState rules;
        // One rule of the store's own, so that an import which cleared or replaced the list before
        // it failed would show in the comparison.
        rules.blocklist.websites = {WebsiteRule::create(QStringLiteral("a.example"), RuleType::Domain)};
        auto store = makeStore(rules);
        const AppState before = store->state();
        const QString path = home.file(QStringLiteral("out/case.tolvane"));
        ASSERT_NO_FATAL_FAILURE(test::writeBytes(path, c.content));
        chooser.answers = {path};
        filesFor(*store).importFile(nullptr);
        EXPECT_EQ(store->toast(), std::optional<QString>(c.toast)) << c.name;
        EXPECT_TRUE(store->state() == before) << c.name;
    }
    auto store = makeStore();
    // No case wrote this file. A file that cannot be opened has its own message, apart from the
    // one for foreign content.
    chooser.answers = {home.file("out/none.tolvane")};
    filesFor(*store).importFile(nullptr);
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("导入失败：文件无法读取。")));
}

// Events that cannot be read are left out alone; the toast says how many.
TEST_F(ConfigurationFilesTest, UnreadableEventsAreLeftOutAndCounted)
{
    auto store = makeStore();
    StatsLog log(2000, QTimeZone::utc());
    store->setStatsLog(&log);
    // `host` is a JSON value, not a string, so that an event can be given a host of the wrong
    // type.
    const auto event = [](const char* id, const QJsonValue& host) {
        return QJsonObject{{"id", id}, {"type", "site-blocked"}, {"at", "2026-04-01T09:00:00Z"}, {"host", host}};
    };
    // Events a and c are good, b has a number as host and d an unknown type. Two are therefore
    // kept and two counted as left out.
    const QJsonObject stats{
        {"events", QJsonArray{event("a", "a.com"), event("b", 5), event("c", "c.com"),
                              QJsonObject{{"id", "d"}, {"type", "unknown"}, {"at", "2026-04-01T09:00:00Z"}}}}};
    const QString path = home.file(QStringLiteral("out/events.tolvane"));
    ASSERT_NO_FATAL_FAILURE(test::writeBytes(path, QJsonDocument(QJsonObject{{"version", 1},
                                                                             {"exportedAt", "2026-04-01T10:00:00Z"},
                                                                             {"appVersion", "0.2.0"},
                                                                             {"sections", QJsonArray{"stats"}},
                                                                             {"stats", stats}})
                                                       .toJson()));
    chooser.answers = {path};
    filesFor(*store).importFile(nullptr);
    EXPECT_EQ(store->toast(),
              std::optional<QString>(QStringLiteral("已导入：统计数据 · 2 条统计记录无法读取，未导入")));
    EXPECT_EQ(log.recordedCount(), 2);
    EXPECT_EQ(log.allTotals().blocked, 2);
}

TEST_F(ConfigurationFilesTest, ImportIsRefusedDuringASessionWithoutAPanel)
{
    auto store = makeStore();
    // The session has to be running before the import is asked for.
    store->startFocus(600, FocusMode::Oneoff, QStringLiteral("学习"), ProtectionLevel::Regret);
    chooser.answers = {home.file("out/x.tolvane")};
    filesFor(*store).importFile(nullptr);
    // The queued path stays unused: the session is checked before the panel, so nobody picks a
    // file only to be turned down.
    EXPECT_TRUE(chooser.asked.empty());
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("专注进行中，无法导入配置")));
}

TEST_F(ConfigurationFilesTest, ImportedStrictModeWithoutAPasswordIsSwitchedOff)
{
    AppState strict;
    // Set directly in the state, with no password behind it, so the exported settings carry strict
    // mode alone.
    strict.settings.forcedFocus = true;
    auto source = makeStore(strict);
    const QString path = home.file("out/strict.tolvane");
    chooser.answers = {path};
    filesFor(*source).exportSections(nullptr, {TransferSection::Settings});

    PasswordManager passwords(300);
    auto withPassword = makeStore();
    const QString salt = PasswordHash::generateSalt();
    // The hash is made with the very salt that is adopted beside it; a password could not be
    // matched against a hash made with another.
    passwords.adopt(salt, *PasswordHash::hash(QStringLiteral("secret"), salt));
    // Attached before the import, which decides by the password on the importing store whether
    // strict mode may stay on.
    withPassword->setPasswordManager(&passwords);
    chooser.answers = {path};
    filesFor(*withPassword).importFile(nullptr);
    EXPECT_TRUE(withPassword->state().settings.forcedFocus);
    EXPECT_EQ(withPassword->toast(), std::optional<QString>(QStringLiteral("已导入：偏好设置")));

    // The same file, with no password manager on the store. The import still succeeds; only strict
    // mode is dropped, and the toast says so.
    auto withoutPassword = makeStore();
    chooser.answers = {path};
    filesFor(*withoutPassword).importFile(nullptr);
    EXPECT_FALSE(withoutPassword->state().settings.forcedFocus);
    EXPECT_EQ(withoutPassword->toast(),
              std::optional<QString>(QStringLiteral("已导入：偏好设置 · 未设置解锁密码，已关闭严格模式")));
}

// A rule as an import of a file without ids makes it: a 36-character id, a domain of `patternLength`
// characters numbered in six digits.
WebsiteRule numberedRule(int number, int patternLength)
{
    // The prefix is seven characters, six digits and a dot. Number 12 at length 43 gives
    // "000012.", 32 times x and ".com": 7 + 32 + 4 = 43. The size arithmetic in
    // statesAtTheFilesLimit relies on these positions.
    const QString prefix = QStringLiteral("%1.").arg(number, 6, 10, QChar(u'0'));
    WebsiteRule rule =
        WebsiteRule::create(prefix + QString(patternLength - prefix.size() - 4, u'x') + ".com", RuleType::Domain);
    // Replaces the id from create() with one of fixed length, so that rules of equal pattern
    // length take equal room in the file.
    rule.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return rule;
}

// Numbers the rules from 0 to `count` - 1, so no two patterns are the same. Lengths stay equal as
// long as the numbers fit in six digits.
AppState stateWithRules(int count, int patternLength)
{
    AppState state;
    state.blocklist.websites.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        state.blocklist.websites.push_back(numberedRule(i, patternLength));
    return state;
}

// As many rules as the state file holds, with a full statistics log: more than the 16 MiB an import once
// read, and what was claimed exported was then refused as unreadable.
TEST_F(ConfigurationFilesTest, AnExportOfAsManyRulesAsTheStateFileHoldsImportsAgain)
{
    const AppState large = stateWithRules(106000, 43);
    const std::optional<QByteArray> stateFile = StateFile::Encoder().fileBytes(large);
    ASSERT_TRUE(stateFile.has_value());
    // Guards the premise: if the state format grew or shrank, 106000 rules might no longer be
    // close to the limit and the test would prove little.
    EXPECT_GT(stateFile->size(), StateFile::maxBytes * 97 / 100);
    auto source = makeStore(large);
    StatsLog sourceLog(2000, QTimeZone::utc());
    // 2000 events fill a log made for 2000. Each takes the domain of another rule as its host.
    for (int i = 0; i < 2000; ++i)
        sourceLog.record(StatEvent::SiteBlocked,
                         {.host = large.blocklist.websites[std::size_t(i)].pattern, .at = timers.now()});
    source->setStatsLog(&sourceLog);
    const QString path = home.file("out/large.tolvane");
    chooser.answers = {path, path};
    filesFor(*source).exportSections(nullptr, every());
    EXPECT_EQ(source->toast(), std::optional<QString>(QStringLiteral("已导出 5 个部分")));
    const qint64 size = QFileInfo(path).size();
    EXPECT_GT(size, 16 * 1024 * 1024);
    // The other bound: larger than the old reading limit, but still within what an import accepts
    // now.
    EXPECT_LE(size, Transfer::maxFileBytes);

    auto target = makeStore();
    StatsLog targetLog(2000, QTimeZone::utc());
    target->setStatsLog(&targetLog);
    filesFor(*target).importFile(nullptr);
    EXPECT_EQ(target->toast(),
              std::optional<QString>(QStringLiteral("已导入：偏好设置、专注配置、黑名单、定时规则、统计数据")));
    EXPECT_EQ(target->state().blocklist, large.blocklist);
    EXPECT_EQ(targetLog.recordedCount(), 2000);
}

// What an application at its first start holds once it has imported the rules: its demo data, the rules
// in place of its own.
AppState firstRunWith(const Blocklist& blocklist)
{
    // The demo data outside the blocklist stays and takes room too, so these rules have less space
    // than they would in a bare state.
    AppState state = AppState::seeded();
    state.blocklist = blocklist;
    return state;
}

// Rules of 43 characters that an application at its first start imports into a state file of exactly its
// largest size, compact, beside its demo data; and those with one character more, which such a state file
// would not hold, though they alone would fit (the app that has them keeps them, its saves failing).
std::pair<AppState, AppState> statesAtTheFilesLimit()
{
    AppState state = stateWithRules(106000, 43);
    StateFile::Encoder encoder;
    // Measures the whole first-run file, not the rules alone. A state that does not fit counts as
    // 0 bytes, which the size check at the end would catch.
    const auto firstRunBytes = [&](const AppState& rules) {
        return encoder.fileBytes(firstRunWith(rules.blocklist)).value_or(QByteArray()).size();
    };
    const qint64 before = firstRunBytes(state);
    // One rule more gives the cost of a rule as a difference, separator included. It holds for all
    // that follow, as they have the same length.
    state.blocklist.websites.push_back(numberedRule(106000, 43));
    const qint64 perRule = firstRunBytes(state) - before;
    // The room still free once the measured rule is in, since `before` was taken without it.
    qint64 left = StateFile::maxBytes - (before + perRule);
    // Adds whole rules while one fits, and leaves `left` between 0 and `perRule` - 1.
    for (int number = 106001; left >= perRule; ++number, left -= perRule)
        state.blocklist.websites.push_back(numberedRule(number, 43));
    // Less than a rule left: the first rule's domain takes it, in labels of at most 63 characters.
    QString& first = state.blocklist.websites.front().pattern;
    // The first rule's long label has 32 characters and may have 63, so it can take at most 31
    // more. With 32 bytes left, 31 would leave a single one, so it takes 30 and leaves two for a
    // label and its dot.
    qsizetype grown = std::min<qint64>(left, 63 - 32);
    if (left - grown == 1)
        --grown; // a label of one character and its dot take two
    // Position 7 is just behind "000000.", the start of the long label.
    first.insert(7, QString(grown, u'x'));
    for (left -= grown; left > 0;) {
        // A label uses its length plus one for the dot. With 100 left, 63 characters use 64 and
        // the next 35 use the other 36. With 65 left, 63 would leave one byte, too few for a
        // label, so 62 are taken and two remain.
        const qsizetype label = std::min<qint64>(left == 64 + 1 ? 62 : left - 1, 63);
        first.insert(7, QString(label, u'y') + u'.');
        left -= label + 1;
    }
    // Confirms the arithmetic above with a real encoding; the tests that use these states depend
    // on the exact size.
    EXPECT_EQ(firstRunBytes(state), StateFile::maxBytes);
    AppState beyond = state;
    // The second rule is taken because the first one's long label may already have its 63
    // characters. Here the label only grows from 32 to 33.
    beyond.blocklist.websites[1].pattern.insert(7, u'x');
    EXPECT_FALSE(encoder.fileBytes(firstRunWith(beyond.blocklist)).has_value());
    EXPECT_TRUE(encoder.fileBytes(beyond).has_value());
    return {state, beyond};
}

// The rules an application at its first start can hold, beside its demo data, up to a state file of exactly
// its largest size, export and import there; one character more, and the export is refused before a file
// is chosen, though the rules alone would fit a state file and their file is far below what an import
// reads: no application at its first start could take it.
TEST_F(ConfigurationFilesTest, AnExportIsRefusedJustWhereAFirstRunStateCouldNotHoldItsRules)
{
    const auto [fitting, beyond] = statesAtTheFilesLimit();
    // The helper checks with EXPECT, which does not stop the test. Without this line a wrong size
    // would go on and fail later in a confusing way.
    ASSERT_FALSE(HasFailure());
    const QString path = home.file("out/limit.tolvane");

    // The source is not in its first-run state: it has these rules without the demo data. The
    // export still measures them as a first run would hold them.
    auto source = makeStore(fitting);
    chooser.answers = {path, path};
    filesFor(*source).exportSections(nullptr, {TransferSection::Blocklist});
    EXPECT_EQ(source->toast(), std::optional<QString>(QStringLiteral("已导出 1 个部分")));
    // No state file: the first-run state.
    auto firstRun = makeStore(std::nullopt);
    ASSERT_TRUE(firstRun->state() == AppState::seeded());
    filesFor(*firstRun).importFile(nullptr);
    EXPECT_EQ(firstRun->toast(), std::optional<QString>(QStringLiteral("已导入：黑名单")));
    EXPECT_EQ(firstRun->state().blocklist, fitting.blocklist);
    // No value means that the save gave no error, even with the file filled to the last byte.
    EXPECT_EQ(firstRun->save(), std::nullopt);
    EXPECT_EQ(QFileInfo(firstRun->fileUrl()).size(), StateFile::maxBytes);
    // Removed so that the folder is empty again and the last check speaks of the refused export
    // alone.
    QFile::remove(path);

    auto tooMany = makeStore(beyond);
    chooser.answers = {path};
    // Forgets the panels of the first half; otherwise the check that none was shown would fail
    // because of them.
    chooser.asked.clear();
    filesFor(*tooMany).exportSections(nullptr, {TransferSection::Blocklist});
    EXPECT_EQ(tooMany->toast(), std::optional<QString>(QStringLiteral("导出失败：所选内容过大，导出的文件将无法导入")));
    EXPECT_TRUE(chooser.asked.empty());
    EXPECT_TRUE(QDir(home.file("out")).isEmpty());
}

// A state beyond what the state file holds (its saves fail) is refused before any file is chosen, rather
// than written as a file no import reads.
TEST_F(ConfigurationFilesTest, AnExportNoImportWouldReadIsRefusedBeforeAFileIsChosen)
{
    // The patterns alone come to 25.3 million characters. Compared with the 106000 rules of 43
    // that nearly fill a state file, there are slightly fewer rules, each 210 characters longer.
    const AppState beyond = stateWithRules(100000, 253);
    auto store = makeStore(beyond);
    chooser.answers = {home.file("out/beyond.tolvane")};
    filesFor(*store).exportSections(nullptr, {TransferSection::Blocklist});
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("导出失败：所选内容过大，导出的文件将无法导入")));
    // A path was ready, so an export that asked first and measured afterwards would be noticed
    // here.
    EXPECT_TRUE(chooser.asked.empty());
    EXPECT_TRUE(QDir(home.file("out")).isEmpty());
}

} // namespace
