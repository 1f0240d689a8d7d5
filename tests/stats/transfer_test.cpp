/*
 * Checks the export and import of the app's data through Transfer: make collects the chosen
 * sections into an ExportBundle, encode writes it, decode reads bytes or a file strictly, and
 * apply and applyStats put the result into an AppState and a StatsLog. Decoding answers with a
 * bundle or a TransferError, and most import tests go through it by way of exportJson and
 * bundleWith. The two stages divide the work: decode refuses wrong types, while apply brings
 * values into range, drops unusable rules and gives out new ids. Settings, focus, blocklist and
 * schedules go through apply, which does nothing during a session; statistics are merged
 * separately by applyStats.
 */
#include "base/iso_date.h"
#include "stats/stats_log.h"
#include "support/iso_times.h"
#include "support/temp_home.h"
#include "transfer/transfer.h"

#include <gtest/gtest.h>

#include <set>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimeZone>

namespace tolvane {
namespace {

using test::utc;

// Tells an id made by the import from one taken out of the file: the ids in these tests, such as
// "dup" or "s", can never have this upper-case 8-4-4-4-12 form.
bool isFreshId(const QString& id)
{
    static const QRegularExpression uuid(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    return uuid.match(id).hasMatch();
}

// The four required members of an export, with the given parts merged in.
QByteArray exportJson(const QJsonObject& parts = {}, qint64 version = 1)
{
    QJsonObject object{{"version", version},
                       {"exportedAt", "2026-04-01T10:00:00Z"},
                       {"appVersion", "0.2.0"},
                       {"sections", QJsonArray{"settings"}}};
    // Inserting replaces a member of the same name, so parts can also override a required one, as
    // the case with {"version", 2} does.
    for (auto it = parts.begin(); it != parts.end(); ++it)
        object.insert(it.key(), it.value());
    return QJsonDocument(object).toJson();
}

// Unwraps a decoding that should succeed. On an error it records a failure with the error's text
// and returns an empty bundle, so the caller runs on; callers that dereference a part check it
// first.
ExportBundle decodedBundle(const QByteArray& bytes)
{
    Transfer::DecodeResult result = Transfer::decode(bytes);
    if (const auto* error = std::get_if<TransferError>(&result)) {
        ADD_FAILURE() << error->description().toStdString();
        return {};
    }
    return std::get<ExportBundle>(std::move(result));
}

// A state with something in the settings, blocklist and schedules, so that a section lost in an
// export or changed by a refused import shows. Its slash, Chinese text and password are what the
// encoding test looks for.
AppState stateWithRules()
{
    AppState state;
    // As loaded from a state file: the policies in their normalised form.
    state.settings = *Settings::fromJson(state.settings.toJson());
    // The spaces and the slash are deliberate: an export must write the slash without a backslash.
    state.settings.wallMessage = QStringLiteral("回去工作 / 马上");
    // Must not turn up in an export; the tests search the written text for this word.
    state.settings.unlockPassword = QStringLiteral("secret");
    state.blocklist.websites.push_back({QStringLiteral("w1"),
                                        QStringLiteral("news.example"),
                                        RuleType::Domain,
                                        QStringLiteral("工作"),
                                        true,
                                        3,
                                        {QStringLiteral("news.example/ok")}});
    state.blocklist.apps.push_back(
        {QStringLiteral("a1"), QStringLiteral("Steam"), QStringLiteral("steam"), std::nullopt, true, 1});
    // Days 1 and 2 from minute 540 to 600 of the day, which is 09:00 to 10:00.
    state.focusSchedules.push_back(
        {QStringLiteral("s1"), {1, 2}, 540, 600, QStringLiteral("晨读"), ProtectionLevel::Regret, true, std::nullopt});
    return state;
}

// Pins the order as well as the words: make and apply report their sections in this order,
// whatever order they were asked in.
TEST(TransferSection, VocabularyInCanonicalOrder)
{
    struct Row {
        TransferSection section;
        const char* stored;
        const char* label;
        const char* detail;
    };
    const std::vector<Row> rows{
        {TransferSection::Settings, "settings", "偏好设置", "外观、通知、严格模式与拦截页文案"},
        {TransferSection::FocusConfig, "focusConfig", "专注配置", "番茄 / 单次时长与主题标签"},
        {TransferSection::Blocklist, "blocklist", "黑名单", "网页与应用规则、分组、例外"},
        {TransferSection::Schedules, "schedules", "定时规则", "定时专注规则"},
        {TransferSection::Stats, "stats", "统计数据", "拦截与专注记录，导入时合并而非覆盖"},
    };
    // Ends the test on a mismatch, because the loop indexes all() by the number of rows.
    ASSERT_EQ(TransferSections::all().size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(TransferSections::all()[i], rows[i].section);
        EXPECT_EQ(storedValue(rows[i].section), QString::fromLatin1(rows[i].stored));
        EXPECT_EQ(label(rows[i].section), QString::fromUtf8(rows[i].label));
        EXPECT_EQ(detail(rows[i].section), QString::fromUtf8(rows[i].detail));
    }
    // Everything but the statistics, which are merged into a log and not written over the state.
    EXPECT_EQ(TransferSections::configuration(),
              (std::vector<TransferSection>{TransferSection::Settings, TransferSection::FocusConfig,
                                            TransferSection::Blocklist, TransferSection::Schedules}));
    EXPECT_FALSE(enumFromStored<TransferSection>(u"Settings"));
}

TEST(TransferError, DescriptionsAreExact)
{
    EXPECT_EQ(TransferError::tooNew(2).description(), QStringLiteral("文件版本（v2）高于当前应用支持的版本。"));
    // The same sentence spelled as UTF-8 bytes, independent of how the compiler reads the
    // characters of this source file.
    EXPECT_EQ(TransferError::tooNew(2).description().toUtf8(),
              QByteArray("\xE6\x96\x87\xE4\xBB\xB6\xE7\x89\x88\xE6\x9C\xAC\xEF\xBC\x88v2\xEF\xBC\x89"
                         "\xE9\xAB\x98\xE4\xBA\x8E\xE5\xBD\x93\xE5\x89\x8D\xE5\xBA\x94\xE7\x94\xA8\xE6\x94\xAF"
                         "\xE6\x8C\x81\xE7\x9A\x84\xE7\x89\x88\xE6\x9C\xAC\xE3\x80\x82"));
    EXPECT_EQ(TransferError::tooNew(12).description(), QStringLiteral("文件版本（v12）高于当前应用支持的版本。"));
    EXPECT_EQ(TransferError::unreadable().description(), QStringLiteral("文件无法读取。"));
    EXPECT_EQ(TransferError::notAnExport().description(), QStringLiteral("这不是「澄·境」导出的配置文件。"));
    EXPECT_EQ(TransferError::empty().description(), QStringLiteral("文件中没有任何可导入的内容。"));
    EXPECT_EQ(TransferError::sessionActive().description(), QStringLiteral("专注进行中，无法导入配置"));
    // A toast is the description with the lead-in for a failed import before it.
    EXPECT_EQ(TransferError::fileTooLarge().toast(), QStringLiteral("导入失败：文件大于 32 MiB。"));
    EXPECT_EQ(TransferError::diskFull().toast(), QStringLiteral("导入失败：磁盘已满，未导入任何内容。"));
}

TEST(TransferFilename, UsesTheGivenTimeZone)
{
    // In Shanghai, eight hours ahead, 23:07 is already 07:07 of the next day, so the date in the
    // name changes too. The 59 seconds are cut off, not rounded up.
    const QDateTime moment = utc("2026-01-05T23:07:59Z");
    EXPECT_EQ(Transfer::suggestedFilename(moment, QTimeZone("Asia/Shanghai")),
              QStringLiteral("澄境-20260106-0707.tolvane"));
    EXPECT_EQ(Transfer::suggestedFilename(moment, QTimeZone::utc()), QStringLiteral("澄境-20260105-2307.tolvane"));
    // Half an hour after New York changed to summer time: the offset is four hours and gives
    // 03:30, where the winter offset would give 02:30.
    EXPECT_EQ(Transfer::suggestedFilename(utc("2026-03-08T07:30:00Z"), QTimeZone("America/New_York")),
              QStringLiteral("澄境-20260308-0330.tolvane"));
}

TEST(TransferMake, SectionsAndParts)
{
    const AppState state = stateWithRules();
    StatsLog log;
    log.record(StatEvent::Tamper, {.at = utc("2026-01-01T00:00:00Z")});

    // Choosing nothing still makes a bundle that can be encoded, but decoding refuses it as empty.
    // isEmpty lets a caller find out beforehand.
    const ExportBundle none = Transfer::make(state, &log, {}, utc("2026-04-01T10:00:00Z"));
    EXPECT_TRUE(none.sections.empty());
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(Transfer::decode(Transfer::encode(none).value()), Transfer::DecodeResult(TransferError::empty()));

    const ExportBundle statsNoLog = Transfer::make(state, nullptr, {TransferSection::Stats});
    EXPECT_EQ(statsNoLog.sections, std::vector<TransferSection>{TransferSection::Stats});
    // Without a log the section carries an empty snapshot, so the file can be imported again.
    EXPECT_EQ(statsNoLog.stats, std::optional<StatsSnapshot>(StatsSnapshot()));
    EXPECT_TRUE(QJsonDocument::fromJson(Transfer::encode(statsNoLog).value()).object().contains("stats"));
    // A section that is present but holds only defaults counts as content, so this file is not
    // refused as empty.
    const Transfer::DecodeResult reread = Transfer::decode(Transfer::encode(statsNoLog).value());
    ASSERT_TRUE(std::holds_alternative<ExportBundle>(reread));
    EXPECT_EQ(std::get<ExportBundle>(reread).stats, std::optional<StatsSnapshot>(StatsSnapshot()));

    // Sections asked for out of order and twice come out once each, in canonical order.
    const ExportBundle reordered =
        Transfer::make(state, &log, {TransferSection::Stats, TransferSection::Settings, TransferSection::Settings});
    EXPECT_EQ(reordered.sections, (std::vector<TransferSection>{TransferSection::Settings, TransferSection::Stats}));
    EXPECT_EQ(reordered.stats, log.snapshot());
    // The password is blanked in the bundle itself, before anything is encoded; the other settings
    // are carried unchanged.
    EXPECT_EQ(reordered.settings->unlockPassword, QString());
    EXPECT_EQ(reordered.settings->wallMessage, state.settings.wallMessage);
    // Parts that were not asked for stay unset, which is different from being present and empty:
    // an import leaves the first alone and acts on the second.
    EXPECT_FALSE(reordered.focusConfig || reordered.themes || reordered.blocklist || reordered.schedules);

    // The themes have no section of their own and travel with the focus configuration.
    const ExportBundle focus = Transfer::make(state, &log, {TransferSection::FocusConfig});
    EXPECT_EQ(focus.focusConfig, state.focusConfig);
    EXPECT_EQ(focus.themes, state.themes);
    EXPECT_EQ(focus.appVersion, AppInfo::version());
    EXPECT_EQ(focus.version, 1);
}

TEST(TransferEncode, LayoutAndRoundTrip)
{
    const AppState state = stateWithRules();
    StatsLog log;
    log.record(StatEvent::SiteBlocked, {.host = QStringLiteral("a.com"),
                                        .reason = QStringLiteral("https://a.com/x"),
                                        .at = utc("2026-01-01T00:00:00Z")});
    const ExportBundle bundle = Transfer::make(state, &log, TransferSections::all(), utc("2026-04-01T10:00:00Z"));
    const QByteArray bytes = Transfer::encode(bundle).value();
    const QString text = QString::fromUtf8(bytes);

    // Top-level members in key order, two-space indentation, slashes and Chinese written as they are.
    QStringList topKeys;
    // With two-space indentation a top-level member starts with exactly two spaces and a quote,
    // while deeper ones have at least four spaces. The name begins at index 3: for "themes" the
    // closing quote is at 9, which gives a length of 6.
    for (const QString& line : text.split(u'\n')) {
        if (line.startsWith(QStringLiteral("  \"")))
            topKeys.append(line.mid(3, line.indexOf(u'"', 3) - 3));
    }
    EXPECT_EQ(topKeys, (QStringList{"appVersion", "blocklist", "exportedAt", "focusConfig", "schedules", "sections",
                                    "settings", "stats", "themes", "version"}));
    EXPECT_TRUE(text.contains(QStringLiteral("\"wallMessage\": \"回去工作 / 马上\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"reason\": \"https://a.com/x\"")));
    // Differs from the statistics file, where StatsLog::toJson escapes each slash.
    EXPECT_FALSE(text.contains(QStringLiteral("\\/")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"exportedAt\": \"2026-04-01T10:00:00Z\"")));
    // The member is written with an empty value, not left out.
    EXPECT_TRUE(text.contains(QStringLiteral("\"unlockPassword\": \"\"")));
    EXPECT_FALSE(text.contains(QStringLiteral("secret")));

    // Holds because make already blanked the password and stateWithRules put the policies into the
    // form that reading produces; otherwise the two sides would differ.
    EXPECT_EQ(decodedBundle(bytes), bundle);

    // With no sections chosen, what remains are the four members that decode requires.
    const ExportBundle bare = Transfer::make(state, nullptr, {}, utc("2026-04-01T10:00:00Z"));
    EXPECT_EQ(QJsonDocument::fromJson(Transfer::encode(bare).value()).object().keys(),
              (QStringList{"appVersion", "exportedAt", "sections", "version"}));
}

// An export never comes out larger than an import reads: compact where the pretty form would be (a blocklist
// as large as the state file holds, pretty-printed, is), and none where the compact form would be too.
TEST(TransferEncode, CompactWhenThePrettyFormWouldBeTooLargeToImportAndNoneWhenThatIsToo)
{
    const ExportBundle bundle =
        Transfer::make(stateWithRules(), nullptr, TransferSections::all(), utc("2026-04-01T10:00:00Z"));
    const QByteArray pretty = Transfer::encode(bundle).value();
    // A line break inside a text is escaped in JSON, so a raw newline can only come from the
    // layout. That makes it a sure sign of the pretty form.
    ASSERT_TRUE(pretty.contains('\n'));
    // The limit is inclusive: at exactly the pretty size the pretty form is kept, and one byte
    // less switches to the compact one.
    EXPECT_EQ(Transfer::encode(bundle, pretty.size()), pretty);
    const QByteArray compact = Transfer::encode(bundle, pretty.size() - 1).value();
    EXPECT_FALSE(compact.contains('\n'));
    EXPECT_LT(compact.size(), pretty.size());
    // Only white space is given up; the compact form reads back as the same bundle.
    EXPECT_EQ(decodedBundle(compact), bundle);
    EXPECT_EQ(Transfer::encode(bundle, compact.size()), compact);
    // One byte below the compact size there is no form left to fall back on, so the result is
    // nullopt and not a shortened file.
    EXPECT_EQ(Transfer::encode(bundle, compact.size() - 1), std::nullopt);
}

// One input for decode and what it should answer. The name becomes part of the googletest name, so
// it may hold letters and digits but no spaces.
struct DecodeCase {
    const char* name;
    QByteArray bytes;
    std::optional<TransferError> error; // none: decodes
};

// Makes a failing case print its name in place of the bytes of the struct; it has to stay in the
// namespace of DecodeCase to be found.
void PrintTo(const DecodeCase& c, std::ostream* os)
{
    *os << c.name;
}

class TransferDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(TransferDecode, StrictReading)
{
    const Transfer::DecodeResult result = Transfer::decode(GetParam().bytes);
    // An expected error is compared whole, so its kind and details count. In the other branch the
    // streamed std::get runs only when the check fails, which is when the variant does hold an
    // error; evaluated on a success it would throw.
    if (GetParam().error)
        EXPECT_EQ(result, Transfer::DecodeResult(*GetParam().error));
    else
        EXPECT_TRUE(std::holds_alternative<ExportBundle>(result))
            << std::get<TransferError>(result).description().toStdString();
}

// A valid export with one member taken out. The default parts carry an empty theme list because an
// export without a part is refused as empty; with it, the missing member is the one thing left to
// object to.
QByteArray without(const char* key, QJsonObject parts = {{"themes", QJsonArray{}}})
{
    QJsonObject object = QJsonDocument::fromJson(exportJson(parts)).object();
    object.remove(QString::fromLatin1(key));
    return QJsonDocument(object).toJson();
}

// Like without, but overwrites the member with a value, so the case is about its type or content.
QByteArray replaced(const char* key, const QJsonValue& value, QJsonObject parts = {{"themes", QJsonArray{}}})
{
    QJsonObject object = QJsonDocument::fromJson(exportJson(parts)).object();
    object.insert(QString::fromLatin1(key), value);
    return QJsonDocument(object).toJson();
}

// The smallest export that decodes: an empty list still counts as a part that is there.
const QJsonObject themesOnly{{"themes", QJsonArray{}}};

// The cases also fix the order of the checks. The required members come first, so version 2
// without sections is no export; then the version, so version 2 with no parts is too new;
// emptiness is last. Versions 0 and -3 are accepted. A part that is null counts as absent, while
// an empty object or list counts as present.
INSTANTIATE_TEST_SUITE_P(
    Cases, TransferDecode,
    ::testing::Values(
        DecodeCase{"emptyBytes", "", TransferError::notAnExport()},
        DecodeCase{"notJson", "settings: yes", TransferError::notAnExport()},
        DecodeCase{"array", "[{}]", TransferError::notAnExport()},
        DecodeCase{"noAppVersion", without("appVersion"), TransferError::notAnExport()},
        DecodeCase{"noExportedAt", without("exportedAt"), TransferError::notAnExport()},
        DecodeCase{"noVersion", without("version"), TransferError::notAnExport()},
        DecodeCase{"noSections", without("sections"), TransferError::notAnExport()},
        DecodeCase{"nullAppVersion", replaced("appVersion", QJsonValue()), TransferError::notAnExport()},
        DecodeCase{"textVersion", replaced("version", "1"), TransferError::notAnExport()},
        DecodeCase{"fractionalVersion", replaced("version", 1.5), TransferError::notAnExport()},
        DecodeCase{"hugeVersion", replaced("version", 1e30), TransferError::notAnExport()},
        DecodeCase{"versionTwo", exportJson(themesOnly, 2), TransferError::tooNew(2)},
        DecodeCase{"versionTwoNoSections", without("sections", {{"version", 2}, {"themes", QJsonArray{}}}),
                   TransferError::notAnExport()},
        DecodeCase{"versionTwoButEmpty", exportJson({}, 2), TransferError::tooNew(2)},
        DecodeCase{"versionZero", exportJson(themesOnly, 0), std::nullopt},
        DecodeCase{"versionNegative", exportJson(themesOnly, -3), std::nullopt},
        DecodeCase{"onlyRequired", exportJson(), TransferError::empty()},
        DecodeCase{"emptyThemes", exportJson(themesOnly), std::nullopt},
        DecodeCase{"capitalSection", replaced("sections", QJsonArray{"Settings"}), TransferError::notAnExport()},
        DecodeCase{"sectionNumber", replaced("sections", QJsonArray{1}), TransferError::notAnExport()},
        DecodeCase{"sectionsObject", replaced("sections", QJsonObject()), TransferError::notAnExport()},
        DecodeCase{"exportedAtFraction", replaced("exportedAt", "2026-04-01T10:00:00.250Z"),
                   TransferError::notAnExport()},
        DecodeCase{"exportedAtNumber", replaced("exportedAt", 1775037600), TransferError::notAnExport()},
        DecodeCase{"exportedAtOffset", replaced("exportedAt", "2026-04-01T18:00:00+08:00"), std::nullopt},
        DecodeCase{"settingsNull", exportJson({{"settings", QJsonValue()}}), TransferError::empty()},
        DecodeCase{"settingsNumber", exportJson({{"settings", 5}}), TransferError::notAnExport()},
        DecodeCase{"settingsEmptyObject", exportJson({{"settings", QJsonObject()}}), std::nullopt},
        DecodeCase{"focusConfigArray", exportJson({{"focusConfig", QJsonArray()}}), TransferError::notAnExport()},
        DecodeCase{"blocklistText", exportJson({{"blocklist", "all"}}), TransferError::notAnExport()},
        DecodeCase{"themesMixed", exportJson({{"themes", QJsonArray{"学习", 3}}}), TransferError::notAnExport()},
        DecodeCase{"themesObject", exportJson({{"themes", QJsonObject()}}), TransferError::notAnExport()},
        DecodeCase{"scheduleNotObject", exportJson({{"schedules", QJsonArray{QJsonObject(), 1}}}),
                   TransferError::notAnExport()},
        DecodeCase{"schedulesEmpty", exportJson({{"schedules", QJsonArray()}}), std::nullopt},
        DecodeCase{"statsArray", exportJson({{"stats", QJsonArray()}}), TransferError::notAnExport()},
        DecodeCase{"statsWithBadEvent", exportJson({{"stats", QJsonObject{{"events", QJsonArray{1}}}}}), std::nullopt},
        DecodeCase{"settingsUnknownMembers", exportJson({{"settings", QJsonObject{{"unknown", QJsonArray{1}}}}}),
                   std::nullopt},
        DecodeCase{"unknownKeysIgnored", exportJson({{"themes", QJsonArray{}}, {"extra", QJsonArray{1, 2}}}),
                   std::nullopt},
        DecodeCase{"membersMissingOrNullTakeTheirDefaults",
                   exportJson({{"settings", QJsonObject{{"penalty", QJsonValue()}, {"unknown", 3}}},
                               {"blocklist", QJsonObject{{"websites", QJsonValue()}}},
                               {"stats", QJsonObject{{"events", QJsonValue()}}}}),
                   std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Builds the expected error from a section and the JSON name of the member. For nested data that
// is the innermost name, such as "pattern", and not a path to it.
TransferError unreadable(TransferSection section, const char* member)
{
    return TransferError::unreadablePart({section, QString::fromLatin1(member)});
}

// A member of the wrong type would be read as its default, replacing what the user has with what the file
// never said (an object where the website rules belong would empty the blocklist): the file is refused,
// naming the part and the member, whichever part it is in and however deep.
INSTANTIATE_TEST_SUITE_P(
    WrongTypes, TransferDecode,
    ::testing::Values(
        DecodeCase{"penaltyText", exportJson({{"settings", QJsonObject{{"penalty", "lots"}}}}),
                   unreadable(TransferSection::Settings, "penalty")},
        DecodeCase{"soundNumber", exportJson({{"settings", QJsonObject{{"sound", 3}}}}),
                   unreadable(TransferSection::Settings, "sound")},
        DecodeCase{"notifyPolicyList", exportJson({{"settings", QJsonObject{{"notifyPolicy", QJsonArray()}}}}),
                   unreadable(TransferSection::Settings, "notifyPolicy")},
        DecodeCase{"minutesNoInteger", exportJson({{"focusConfig", QJsonObject{{"pomodoroMinutes", 1e300}}}}),
                   unreadable(TransferSection::FocusConfig, "pomodoroMinutes")},
        DecodeCase{"presetsObject", exportJson({{"focusConfig", QJsonObject{{"oneoffPresets", QJsonObject()}}}}),
                   unreadable(TransferSection::FocusConfig, "oneoffPresets")},
        DecodeCase{"websitesObject",
                   exportJson({{"blocklist", QJsonObject{{"websites", QJsonObject{{"pattern", 1}}}}}}),
                   unreadable(TransferSection::Blocklist, "websites")},
        DecodeCase{"patternNumber",
                   exportJson({{"blocklist", QJsonObject{{"websites", QJsonArray{QJsonObject{{"pattern", 1}}}}}}}),
                   unreadable(TransferSection::Blocklist, "pattern")},
        DecodeCase{"groupsText", exportJson({{"blocklist", QJsonObject{{"groups", "工作"}}}}),
                   unreadable(TransferSection::Blocklist, "groups")},
        DecodeCase{
            "hitsText",
            exportJson({{"blocklist", QJsonObject{{"apps", QJsonArray{QJsonObject{{"name", "QQ"}, {"hits", "3"}}}}}}}),
            unreadable(TransferSection::Blocklist, "hits")},
        DecodeCase{"daysText", exportJson({{"schedules", QJsonArray{QJsonObject{{"label", "晨读"}, {"days", "mon"}}}}}),
                   unreadable(TransferSection::Schedules, "days")},
        DecodeCase{"totalsList", exportJson({{"stats", QJsonObject{{"totals", QJsonArray()}}}}),
                   unreadable(TransferSection::Stats, "totals")},
        DecodeCase{"counterText", exportJson({{"stats", QJsonObject{{"totals", QJsonObject{{"blocked", "4"}}}}}}),
                   unreadable(TransferSection::Stats, "blocked")},
        DecodeCase{"eventsObject", exportJson({{"stats", QJsonObject{{"events", QJsonObject()}}}}),
                   unreadable(TransferSection::Stats, "events")},
        DecodeCase{"theFirstPartIsNamed",
                   exportJson({{"blocklist", QJsonObject{{"groups", 1}}}, {"settings", QJsonObject{{"sound", 3}}}}),
                   unreadable(TransferSection::Settings, "sound")},
        // A newer version may have given a member another type; its number is what to say.
        DecodeCase{"newerVersion", exportJson({{"settings", QJsonObject{{"sound", 3}}}}, 2), TransferError::tooNew(2)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TransferError, AnUnreadablePartIsNamedWithItsMember)
{
    // Both texts show the section by its label and the member by its name in the file. Only the
    // toast adds the lead-in.
    EXPECT_EQ(unreadable(TransferSection::Blocklist, "websites").toast(),
              QStringLiteral("导入失败：「黑名单」中的 websites 无法读取，未导入任何内容。"));
    EXPECT_EQ(unreadable(TransferSection::Stats, "totals").description(),
              QStringLiteral("「统计数据」中的 totals 无法读取，未导入任何内容。"));
}

// An event that cannot be read (a kind that is none, a host that is no text, no object at all) is left
// out on its own and counted; the other events and the totals are taken.
TEST(TransferDecode, UnreadableEventsAreLeftOutOneByOne)
{
    // A well-formed event unless the type is wrong; the cases below spoil one member each.
    const auto event = [](const char* id, const char* type) {
        return QJsonObject{{"id", id}, {"type", type}, {"at", "2026-04-01T09:00:00Z"}};
    };
    QJsonObject badHost = event("h", "site-blocked");
    badHost.insert("host", 5);
    QJsonObject fraction = event("f", "tamper");
    fraction.insert("at", "2026-04-01T09:00:00.500Z");
    // Six entries, of which "a" and "b" can be read. The camel-case kind, the numeric host, the
    // bare 1 and the time with a fraction make up the four that are counted.
    // StatsSnapshot::fromJson, in contrast, empties the whole list for one bad event.
    const QJsonArray events{
        event("a", "session-start"), event("k", "sessionStart"), event("b", "tamper"), badHost, 1, fraction};
    const ExportBundle bundle =
        decodedBundle(exportJson({{"stats", QJsonObject{{"totals", QJsonObject{{"tamper", 9}}}, {"events", events}}}}));
    ASSERT_TRUE(bundle.stats);
    // Needed before the two accesses by index that follow.
    ASSERT_EQ(bundle.stats->events.size(), 2u);
    EXPECT_EQ(bundle.stats->events[0].id, QStringLiteral("a"));
    EXPECT_EQ(bundle.stats->events[1].id, QStringLiteral("b"));
    // The total is taken as the file states it, 9, and not recounted from the one tamper event
    // that is left.
    EXPECT_EQ(bundle.stats->totals.tamper, 9);
    EXPECT_EQ(bundle.unreadableEvents, 4);
    // Events left out do not mark the bundle as having an unreadable part; that would stand for a
    // refusal.
    EXPECT_FALSE(bundle.unreadable);
    EXPECT_EQ(decodedBundle(exportJson({{"stats", QJsonObject{{"events", QJsonArray{event("a", "tamper")}}}}}))
                  .unreadableEvents,
              0);
}

// For the overload of decode that takes a path. googletest builds a new fixture for each test, so
// files written by one are not seen by another.
class TransferFile : public ::testing::Test {
protected:
    // Returns the full path for handing to decode. The file is closed when the QFile goes out of
    // scope at the return, so the bytes are on disk before anything reads them. The check on
    // opening cannot be an ASSERT, since that returns without a value.
    QString write(const char* name, const QByteArray& bytes)
    {
        const QString path = home.file(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    test::TempHome home;
};

TEST_F(TransferFile, ReadsAFile)
{
    // A QString picks the overload that opens a file; a QByteArray would be taken as the content
    // itself.
    const QString path = write("backup.tolvane", exportJson(themesOnly));
    EXPECT_TRUE(std::holds_alternative<ExportBundle>(Transfer::decode(path)));
    EXPECT_EQ(Transfer::decode(write("old.tolvane", exportJson(themesOnly, 3))),
              Transfer::DecodeResult(TransferError::tooNew(3)));
}

TEST_F(TransferFile, UnreadablePlaces)
{
    const Transfer::DecodeResult unreadable = TransferError::unreadable();
    // A missing file and a folder give the same error as the device below, so the user is told the
    // file cannot be read and not that it is no export.
    EXPECT_EQ(Transfer::decode(home.file("missing.tolvane")), unreadable);
    EXPECT_EQ(Transfer::decode(home.path()), unreadable);
    // A device never ends; it is refused without being read.
    EXPECT_EQ(Transfer::decode(QStringLiteral("/dev/zero")), unreadable);
}

TEST_F(TransferFile, FilesAboveTheLimitAreRefusedUnread)
{
    // What state.json and stats.json hold at most together.
    constexpr qint64 limit = 32 * 1024 * 1024;
    const QString atLimit = write("limit.tolvane", {});
    {
        // The inner scope closes the file before decode opens it. Resizing sets the length without
        // building 32 MiB in memory here.
        QFile file(atLimit);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(limit));
    }
    // Exactly the limit is read (and is no export: zero bytes are not JSON).
    EXPECT_EQ(Transfer::decode(atLimit), Transfer::DecodeResult(TransferError::notAnExport()));
    {
        QFile file(atLimit);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(limit + 1));
    }
    // The content is still only zeros, so the changed answer shows that the size is judged before
    // the content.
    EXPECT_EQ(Transfer::decode(atLimit), Transfer::DecodeResult(TransferError::fileTooLarge()));
}

// Passes the parts through the real decoder, so the apply tests see what an actual file would
// give. Parts that decode refuses are reported as a failure and leave an empty bundle.
ExportBundle bundleWith(const QJsonObject& parts)
{
    return decodedBundle(exportJson(parts));
}

TEST(TransferApply, SettingsAreBoundedAndKeepTheLocalPassword)
{
    struct Case {
        QJsonValue penalty;
        qint64 expected;
    };
    // The penalty is held to 1 through 999999: 0 and -50 rise to 1, 1000000 falls to 999999, and
    // values inside stay as they are.
    const std::vector<Case> cases{{0, 1}, {-50, 1}, {1000000, 999999}, {999999, 999999}, {42, 42}};
    for (const Case& c : cases) {
        AppState state;
        state.settings.unlockPassword = QStringLiteral("local");
        // The password in the file must not replace the local one, while forcedFocus from the same
        // object is taken. The interval of 0 rises to 1.
        const ExportBundle bundle =
            bundleWith({{"settings", QJsonObject{{"penalty", c.penalty},
                                                 {"unlockPassword", "fromFile"},
                                                 {"forcedFocus", true},
                                                 {"notifyPolicy", QJsonObject{{"blockedInterval", 0}}}}}});
        EXPECT_EQ(Transfer::apply(bundle, state), std::vector<TransferSection>{TransferSection::Settings});
        EXPECT_EQ(state.settings.penalty, c.expected) << c.penalty.toDouble();
        EXPECT_EQ(state.settings.unlockPassword, QStringLiteral("local"));
        EXPECT_TRUE(state.settings.forcedFocus);
        EXPECT_EQ(state.settings.notifyPolicy.blockedInterval, 1);
    }
}

// This bundle never passes through decode, so the limits have to be enforced by apply. Each value
// lies outside its range: the interval of 1e9 falls to 3600, the delay of 1 rises to its minimum
// and the 1000 words fall to their maximum.
TEST(TransferApply, BundlesMadeInCodeAreBoundedToo)
{
    AppState state;
    ExportBundle bundle;
    bundle.settings = Settings();
    bundle.settings->penalty = -7;
    bundle.settings->notifyPolicy.blockedInterval = 1e9;
    bundle.settings->unlockPolicy.delaySeconds = 1;
    bundle.settings->unlockPolicy.textWords = 1000;
    Transfer::apply(bundle, state);
    EXPECT_EQ(state.settings.penalty, 1);
    EXPECT_EQ(state.settings.notifyPolicy.blockedInterval, 3600);
    EXPECT_EQ(state.settings.unlockPolicy.delaySeconds, UnlockConstants::minDelaySeconds);
    EXPECT_EQ(state.settings.unlockPolicy.textWords, UnlockConstants::maxTextWords);
}

TEST(TransferApply, WallTextsAreCutToTheirLimits)
{
    struct Case {
        QString message;
        QString subtitle;
        QString expectedMessage;
        QString expectedSubtitle;
    };
    // Three emoji held together by joiners: 8 UTF-16 units that a reader sees as one character.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    // The limits are 200 characters for the message and 2000 for the subtitle, counted as a reader
    // sees them: 250 families are cut to 200, which is 1600 units, and none is split. A line break
    // counts as one, so 1500 pairs are cut to 1000. Spaces at the ends stay, and an empty text
    // stays empty.
    const std::vector<Case> cases{
        {QString(200, u'拦'), QString(2000, u'a'), QString(200, u'拦'), QString(2000, u'a')},
        {QString(201, u'拦'), QString(2001, u'a'), QString(200, u'拦'), QString(2000, u'a')},
        {family.repeated(250), QStringLiteral("行\n").repeated(1500), family.repeated(200),
         QStringLiteral("行\n").repeated(1000)},
        {QString(), QStringLiteral(" 留白 "), QString(), QStringLiteral(" 留白 ")},
    };
    for (const Case& c : cases) {
        AppState state;
        ExportBundle bundle;
        bundle.settings = Settings();
        bundle.settings->wallMessage = c.message;
        bundle.settings->wallSubtitle = c.subtitle;
        Transfer::apply(bundle, state);
        EXPECT_EQ(state.settings.wallMessage, c.expectedMessage) << c.message.size();
        EXPECT_EQ(state.settings.wallSubtitle, c.expectedSubtitle) << c.subtitle.size();
    }
}

TEST(TransferApply, FocusConfigurationIsBounded)
{
    AppState state;
    // Numbers are brought into range before the lists are thinned out. Of the breaks, 0 becomes 1,
    // the second 5 goes as a duplicate, 200 becomes 120, and after five entries the rest is
    // dropped, which gives 1, 5, 120, 10, 15.
    const ExportBundle bundle =
        bundleWith({{"focusConfig", QJsonObject{{"pomodoroMinutes", 0},
                                                {"pomodoroBreakMinutes", -5},
                                                {"oneoffMinutes", 5000},
                                                {"pomodoroBreaks", QJsonArray{0, 5, 5, 200, 10, 15, 20, 25}},
                                                {"oneoffPresets", QJsonArray{}},
                                                {"theme", "不在列表里"}}}});
    EXPECT_EQ(Transfer::apply(bundle, state), std::vector<TransferSection>{TransferSection::FocusConfig});
    EXPECT_EQ(state.focusConfig.pomodoroMinutes, 1);
    EXPECT_EQ(state.focusConfig.pomodoroBreakMinutes, 1);
    EXPECT_EQ(state.focusConfig.oneoffMinutes, 1440);
    EXPECT_EQ(state.focusConfig.pomodoroBreaks, (std::vector<qint64>{1, 5, 120, 10, 15}));
    // An empty preset list is not kept empty; it becomes a single preset of one minute.
    EXPECT_EQ(state.focusConfig.oneoffPresets, std::vector<qint64>{1});
    // The chosen theme is kept even though the list of themes does not contain it, and that list
    // is untouched because the file carried none.
    EXPECT_EQ(state.focusConfig.theme, QStringLiteral("不在列表里"));
    EXPECT_EQ(state.themes, AppState::defaultThemes());
}

TEST(TransferApply, ThemeLabels)
{
    const QString thirty = QString(30, u'长');
    QJsonArray many;
    // Thirty distinct labels, of which the first twenty are to survive in their order.
    for (int i = 0; i < 30; ++i)
        many.append(QStringLiteral("主题%1").arg(i));
    QStringList firstTwenty;
    for (int i = 0; i < 20; ++i)
        firstTwenty.append(QStringLiteral("主题%1").arg(i));

    struct Case {
        const char* name;
        QJsonArray themes;
        QStringList expected;
    };
    // Labels are trimmed of spaces and tabs but not of line breaks, cut to 24 characters, and
    // compared only after the cut, so two that differ in their 25th character become one. If
    // nothing usable is left, the local list stays.
    const std::vector<Case> cases{
        {"trimmedAndDistinct", {"  阅读 ", "阅读", "", "   "}, {"阅读"}},
        {"allBlankKeepsLocal", {"", " \t"}, AppState::defaultThemes()},
        {"emptyKeepsLocal", {}, AppState::defaultThemes()},
        {"firstTwenty", many, firstTwenty},
        {"cutTo24", {thirty}, {QString(24, u'长')}},
        {"equalAfterCut", {QString(24, u'a') + "b", QString(24, u'a') + "c"}, {QString(24, u'a')}},
        {"lineBreakIsNotTrimmed", {"写作\n"}, {"写作\n"}},
    };
    for (const Case& c : cases) {
        AppState state;
        // The empty focusConfig is needed: without that part apply ignores the themes.
        Transfer::apply(bundleWith({{"focusConfig", QJsonObject()}, {"themes", c.themes}}), state);
        EXPECT_EQ(state.themes, c.expected) << c.name;
    }
}

TEST(TransferApply, ThemesAloneAreIgnored)
{
    AppState state;
    const AppState before = state;
    // The bundle decodes, since a theme list counts as content, but apply reports no section and
    // changes nothing.
    EXPECT_TRUE(Transfer::apply(bundleWith({{"themes", QJsonArray{"新"}}}), state).empty());
    EXPECT_EQ(state, before);
}

TEST(TransferApply, Blocklist)
{
    AppState state;
    // One list for the many steps of cleaning: blank entries, repeated ids, stray spaces, mixed
    // case, negative hits and a group name over the length limit.
    const QJsonObject blocklist{
        {"groups", QJsonArray{" 工作 ", "工作", "", "学习", QString(30, u'g')}},
        {"websites",
         QJsonArray{
             QJsonObject{{"id", "dup"}, {"pattern", "   "}},
             QJsonObject{{"id", "dup"},
                         {"pattern", "  News.Example.com "},
                         {"type", "keyword"},
                         {"hits", -3},
                         {"group", "工作"},
                         {"exceptions", QJsonArray{" Sub.Example.com", "sub.example.com", "", "B"}}},
             QJsonObject{{"id", "dup"}, {"pattern", "*.video.com"}, {"group", "工作 "}},
             QJsonObject{{"id", ""}, {"pattern", "游戏"}, {"enabled", false}, {"group", QString(24, u'g')}},
         }},
        {"apps", QJsonArray{
                     QJsonObject{{"id", "dup"}, {"name", " Steam "}, {"processName", ""}, {"hits", 4}},
                     QJsonObject{{"id", "x"}, {"name", " "}, {"processName", "\t"}},
                     QJsonObject{{"id", "dup"}, {"name", ""}, {"processName", "discord"}, {"group", "学习"}},
                 }}};
    EXPECT_EQ(Transfer::apply(bundleWith({{"blocklist", blocklist}}), state),
              std::vector<TransferSection>{TransferSection::Blocklist});
    const Blocklist& result = state.blocklist;
    // Names are trimmed, repeats and blanks dropped, and the 30 letters cut to 24.
    EXPECT_EQ(result.groups, (QStringList{"工作", "学习", QString(24, u'g')}));

    ASSERT_EQ(result.websites.size(), 3u);
    // The first entry had this id too, but its pattern is blank. Entries that are dropped do not
    // use up an id, so the next one keeps it.
    EXPECT_EQ(result.websites[0].id, QStringLiteral("dup"));
    EXPECT_EQ(result.websites[0].pattern, QStringLiteral("News.Example.com"));
    // The file said "keyword"; the type is worked out again from the pattern and the stated one is
    // overruled.
    EXPECT_EQ(result.websites[0].type, RuleType::Domain);
    EXPECT_EQ(result.websites[0].hits, 0);
    EXPECT_EQ(result.websites[0].group, QStringLiteral("工作"));
    // Exceptions are trimmed, put in lower case and then freed of blanks and repeats, whereas the
    // pattern above keeps its capitals.
    EXPECT_EQ(result.websites[0].exceptions, (QStringList{"sub.example.com", "b"}));
    EXPECT_TRUE(isFreshId(result.websites[1].id));
    EXPECT_EQ(result.websites[1].type, RuleType::Wildcard);
    EXPECT_FALSE(result.websites[1].group); // "工作 " is not a cleaned group name
    // An empty id is replaced just like a repeated one.
    EXPECT_TRUE(isFreshId(result.websites[2].id));
    EXPECT_EQ(result.websites[2].type, RuleType::Keyword);
    EXPECT_FALSE(result.websites[2].enabled);
    // Matches because the group list was cut to the same 24 letters.
    EXPECT_EQ(result.websites[2].group, QString(24, u'g'));

    // An app needs a name or a process name. The entry with neither is dropped, and the one with
    // only a process name is kept.
    ASSERT_EQ(result.apps.size(), 2u);
    EXPECT_EQ(result.apps[0].id, QStringLiteral("dup")); // the websites' ids are a separate set
    EXPECT_EQ(result.apps[0].name, QStringLiteral("Steam"));
    EXPECT_EQ(result.apps[0].processName, QString());
    EXPECT_EQ(result.apps[0].hits, 4);
    EXPECT_TRUE(isFreshId(result.apps[1].id));
    EXPECT_EQ(result.apps[1].processName, QStringLiteral("discord"));
    EXPECT_EQ(result.apps[1].group, QStringLiteral("学习"));
}

// Imported patterns go through the reduction and the checks of a typed one; what cannot be a rule is
// left out and counted.
TEST(TransferApply, ImportedRulesAreReducedAsTypedOnesAndUnusableOnesLeftOut)
{
    // The name doubles as the id of the rule in the file, which is how the result is found again
    // afterwards.
    struct Case {
        const char* name;
        QString pattern;
        std::optional<QString> stored; // none: left out
        RuleType type = RuleType::Domain;
    };
    // An address is reduced to its host, losing scheme, user, port and path, but a path with a "*"
    // in it is kept as a wildcard. Text without a dot counts as a keyword and may hold a space,
    // which a domain may not. The 64 letters are refused because a DNS label holds at most 63
    // bytes.
    const std::vector<Case> cases{
        {"an address", "http://x.com/path", QStringLiteral("x.com")},
        {"an address with a port and a user", " https://me@Video.Example.com:8443/a?b#c ",
         QStringLiteral("Video.Example.com")},
        {"a host with a path", "news.example.com/today", QStringLiteral("news.example.com")},
        {"a wildcard with a path", "*.video.com/watch", QStringLiteral("*.video.com"), RuleType::Wildcard},
        {"a path glob", " */watch?v=* ", QStringLiteral("*/watch?v=*"), RuleType::Wildcard},
        {"a path glob under a host", "*.video.com/shorts/*", QStringLiteral("*.video.com/shorts/*"),
         RuleType::Wildcard},
        {"an address of no host but \"*\"", "https://*/shorts", QStringLiteral("https://*/shorts"), RuleType::Wildcard},
        {"a user part without a scheme", "user:pw@at2.com", QStringLiteral("at2.com")},
        {"a name in another script", " Müller.at ", QStringLiteral("Müller.at")},
        {"a name in another script only", "中文网.com/新闻", QStringLiteral("中文网.com")},
        {"a name in another script without an ASCII form", QString(64, u'ü') + "a.at", std::nullopt},
        {"a wildcard in another script without an ASCII form", "*.mü ller.at", std::nullopt},
        {"a keyword", "游戏", QStringLiteral("游戏"), RuleType::Keyword},
        {"a keyword with a space", "free games", QStringLiteral("free games"), RuleType::Keyword},
        {"a space inside a domain", "exa mple.com", std::nullopt},
        {"an empty label", "a..b", std::nullopt},
        {"a NUL", QStringLiteral("bad") + QChar(0) + QStringLiteral(".com"), std::nullopt},
        {"a line break inside", "a.com\nb.com", std::nullopt},
        {"only a scheme", "https://", std::nullopt},
    };
    QJsonArray websites;
    for (const Case& c : cases)
        websites.append(QJsonObject{{"id", c.name}, {"pattern", c.pattern}});
    // One usable app and three that are not: a NUL in the process name, a control character in the
    // name, and both fields blank.
    const QJsonArray apps{
        QJsonObject{{"id", "kept"}, {"name", "Steam"}, {"processName", "steam"}},
        QJsonObject{{"id", "nul"}, {"name", "Steam"}, {"processName", QStringLiteral("ste") + QChar(0) + "am"}},
        QJsonObject{{"id", "control"},
                    {"name", QStringLiteral("Ste\a"
                                            "am")},
                    {"processName", "steam"}},
        QJsonObject{{"id", "blank"}, {"name", " "}, {"processName", ""}},
    };
    const ExportBundle bundle = bundleWith({{"blocklist", QJsonObject{{"websites", websites}, {"apps", apps}}}});
    AppState state;
    Transfer::apply(bundle, state);

    std::size_t kept = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = std::find_if(state.blocklist.websites.begin(), state.blocklist.websites.end(),
                                        [&](const WebsiteRule& rule) { return rule.id == QLatin1String(c.name); });
        // Has to end the test on a mismatch, because the lines below dereference found. For a
        // pattern that should be dropped, not being found is the success.
        ASSERT_EQ(found != state.blocklist.websites.end(), c.stored.has_value());
        if (!c.stored)
            continue;
        ++kept;
        EXPECT_EQ(found->pattern, *c.stored);
        EXPECT_EQ(found->type, c.type);
    }
    ASSERT_EQ(state.blocklist.apps.size(), 1u);
    EXPECT_EQ(state.blocklist.apps[0].id, QStringLiteral("kept"));
    // 19 patterns less the 12 kept leave 7, and the three apps make 10. The count is worked out
    // from the bundle, which apply takes without changing, so it can be asked for before or after
    // the import.
    EXPECT_EQ(Transfer::unusableRules(bundle), qint64(cases.size() - kept + 3));
    EXPECT_EQ(Transfer::unusableRules(bundleWith({{"settings", QJsonObject()}})), 0);
}

TEST(TransferApply, BlocklistWithoutGroupsDropsEveryGroup)
{
    AppState state;
    // A rule may only name a group that is in the imported list. With no list in the file no name
    // qualifies, so the rule is kept and its group removed.
    Transfer::apply(
        bundleWith({{"blocklist",
                     QJsonObject{{"websites", QJsonArray{QJsonObject{{"pattern", "a.com"}, {"group", "工作"}}}}}}}),
        state);
    EXPECT_TRUE(state.blocklist.groups.isEmpty());
    ASSERT_EQ(state.blocklist.websites.size(), 1u);
    EXPECT_FALSE(state.blocklist.websites[0].group);
}

TEST(TransferApply, Schedules)
{
    // Starts with schedule "s1" already there, so that the result also shows the local list being
    // replaced and not added to.
    AppState state = stateWithRules();
    // The first is dropped for its blank label, the second because neither 7 nor -1 is a day from
    // 0 to 6. Neither uses up the id "s", so the third keeps it and the fourth gets a new one.
    const QJsonArray schedules{
        QJsonObject{{"id", "s"}, {"label", "   "}, {"days", QJsonArray{1}}},
        QJsonObject{{"id", "s"}, {"label", "夜读"}, {"days", QJsonArray{7, -1}}},
        QJsonObject{{"id", "s"},
                    {"label", " 晨读 "},
                    {"days", QJsonArray{3, 1, 3, 9}},
                    {"startMin", -60},
                    {"endMin", 1500},
                    {"protection", "strict"},
                    {"enabled", false},
                    {"user", "alice"}},
        QJsonObject{{"id", "s"},
                    {"label", QString(30, u'x')},
                    {"days", QJsonArray{0, 6}},
                    {"startMin", 2880},
                    {"endMin", 2880}},
    };
    EXPECT_EQ(Transfer::apply(bundleWith({{"schedules", schedules}}), state),
              std::vector<TransferSection>{TransferSection::Schedules});
    ASSERT_EQ(state.focusSchedules.size(), 2u);
    const FocusSchedule& first = state.focusSchedules[0];
    // Days are sorted, freed of repeats and of the 9. Times wrap around the 1440 minutes of a day
    // and are not clamped: -60 becomes 1380 and 1500 becomes 60.
    EXPECT_EQ(first, (FocusSchedule{"s", {1, 3}, 1380, 60, "晨读", ProtectionLevel::Strict, false, QString("alice")}));
    const FocusSchedule& second = state.focusSchedules[1];
    EXPECT_TRUE(isFreshId(second.id));
    EXPECT_EQ(second.label, QString(24, u'x'));
    EXPECT_EQ(second.days, (std::vector<qint64>{0, 6}));
    // Two full days, 2880 minutes, wrap to 0. Equal start and end times do not make a schedule
    // unusable.
    EXPECT_EQ(second.startMin, 0);
    EXPECT_EQ(second.endMin, 0);

    // An empty list is taken at its word and removes the local schedules, unlike an empty theme
    // list, which keeps the local themes.
    Transfer::apply(bundleWith({{"schedules", QJsonArray{}}}), state);
    EXPECT_TRUE(state.focusSchedules.empty());
}

TEST(TransferApply, SectionsInCanonicalOrderForPartsPresentOnly)
{
    AppState state;
    QJsonObject parts{{"schedules", QJsonArray{}}, {"settings", QJsonObject()}, {"blocklist", QJsonObject()}};
    QJsonObject object = QJsonDocument::fromJson(exportJson(parts)).object();
    // The list now names two sections that the file does not carry. apply goes by the parts that
    // are there, so the list has no influence on what is imported or reported.
    object.insert("sections", QJsonArray{"stats", "focusConfig"});
    const ExportBundle bundle = decodedBundle(QJsonDocument(object).toJson());
    EXPECT_EQ(Transfer::apply(bundle, state),
              (std::vector<TransferSection>{TransferSection::Settings, TransferSection::Blocklist,
                                            TransferSection::Schedules}));
}

TEST(TransferApply, LargeImportIsTakenWhole)
{
    QJsonArray websites;
    // Each id from 0 to 4999 occurs twice, so half of the rules need a new one, while the patterns
    // are all different.
    for (int i = 0; i < 10000; ++i)
        websites.append(
            QJsonObject{{"id", QString::number(i % 5000)}, {"pattern", QStringLiteral("site%1.com").arg(i)}});
    AppState state;
    Transfer::apply(bundleWith({{"blocklist", QJsonObject{{"websites", websites}}}}), state);
    ASSERT_EQ(state.blocklist.websites.size(), 10000u);
    std::set<QString> ids;
    for (const WebsiteRule& rule : state.blocklist.websites)
        ids.insert(rule.id);
    // The set drops repeats, so its full size proves that no id was left double and no new one
    // collided.
    EXPECT_EQ(ids.size(), 10000u);
}

// An import could switch off forced focus, empty the blocklist or lower the protection while a
// session runs; it is refused as a whole instead.
TEST(TransferApply, RefusedAsAWholeDuringASession)
{
    struct Case {
        const char* name;
        FocusState state;
        ProtectionLevel protection;
        bool forced;
    };
    // Any running session blocks an import, not just a protected one: the last case is a break
    // with no protection and nothing forced.
    const std::vector<Case> cases{{"strict", FocusState::Running, ProtectionLevel::Strict, false},
                                  {"forced", FocusState::Running, ProtectionLevel::None, true},
                                  {"regret", FocusState::Running, ProtectionLevel::Regret, false},
                                  {"onBreak", FocusState::Break, ProtectionLevel::None, false}};
    StatsLog sourceLog;
    sourceLog.record(StatEvent::Tamper);
    // Made from a default state, so applying it would change the rules and settings of the states
    // below; a partial import could not go unnoticed.
    const ExportBundle bundle = Transfer::make(AppState(), &sourceLog, TransferSections::all());
    for (const Case& c : cases) {
        AppState state = stateWithRules();
        state.settings.forcedFocus = true;
        state.focusSession.state = c.state;
        state.focusSession.protection = c.protection;
        state.focusSession.forced = c.forced;
        // The whole state is compared afterwards, so a section applied before the refusal would
        // show.
        const AppState before = state;
        EXPECT_EQ(Transfer::refusal(state), TransferError::sessionActive()) << c.name;
        EXPECT_TRUE(Transfer::apply(bundle, state).empty()) << c.name;
        EXPECT_EQ(state, before) << c.name;
    }

    AppState idle = stateWithRules();
    idle.settings.forcedFocus = true;
    EXPECT_FALSE(Transfer::refusal(idle));
    // The same bundle is accepted once no session runs, which shows that the session was the
    // reason. It reports four sections and not five, because the statistics go through applyStats.
    EXPECT_EQ(Transfer::apply(bundle, idle).size(), 4u);
    EXPECT_FALSE(idle.settings.forcedFocus);
}

TEST(TransferApplyStats, MergesOnlyWhenCarried)
{
    StatsLog log;
    log.record(StatEvent::Tamper, {.id = QStringLiteral("local"), .at = utc("2026-01-02T00:00:00Z")});
    const StatsSnapshot before = log.snapshot();
    // The result says whether the bundle carried statistics; without them the log stays as it was.
    EXPECT_FALSE(Transfer::applyStats(bundleWith({{"themes", QJsonArray{}}}), log));
    EXPECT_EQ(log.snapshot(), before);

    StatsLog other;
    // The negative duration is gone by the time the event is in the local log, yet the session
    // itself is still counted.
    other.record(StatEvent::SessionEnd,
                 {.id = QStringLiteral("far"), .durationMs = -5, .at = utc("2026-01-01T00:00:00Z")});
    // Has the id of an event that log already holds, but another date. It is taken for the same
    // event, so it is neither added nor counted again.
    other.record(StatEvent::Tamper, {.id = QStringLiteral("local"), .at = utc("2026-01-03T00:00:00Z")});
    const ExportBundle bundle =
        decodedBundle(Transfer::encode(Transfer::make(AppState(), &other, {TransferSection::Stats})).value());
    EXPECT_TRUE(Transfer::applyStats(bundle, log));
    const auto events = log.snapshot().events;
    ASSERT_EQ(events.size(), 2u);
    // The merged events are in order of time: "far" is a day older and comes before the local
    // event, though it arrived later.
    EXPECT_EQ(events[0].id, QStringLiteral("far"));
    EXPECT_FALSE(events[0].durationMs);
    EXPECT_EQ(events[1].id, QStringLiteral("local"));
    EXPECT_EQ(log.allTotals().sessions, 1);
    // Still 1 and not 2, since the repeated id adds nothing to the totals either.
    EXPECT_EQ(log.allTotals().tamper, 1);
}

} // namespace
} // namespace tolvane
