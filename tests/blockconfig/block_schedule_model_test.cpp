/*
 * Checks how block rules, breaks, categories and whole configurations are built, matched against a
 * moment, decoded from JSON and encoded again. Many tests loop over a local table of inputs and
 * expected values; parse() supplies the JSON value a decoder takes, and compact() renders an
 * encoded object on one line for exact comparison. Decoding is forgiving within an object, where a
 * malformed value gives that field's default, while a value that is not an object is refused. Days
 * run from 0 (Sunday) to 6 (Saturday), and window times are minutes after midnight.
 */
#include <limits>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "base/json_writer.h"
#include "blockconfig/block_category.h"
#include "blockconfig/block_config.h"
#include "blockconfig/block_schedule_support.h"
#include "blockconfig/schedule_break.h"
#include "blockconfig/schedule_rule.h"

namespace tolvane {
namespace {

using test::berlin;
using test::weekTime;

QJsonValue parse(const char* json)
{
    // QJsonDocument wants an array or object at the top level, so the text is wrapped in an array
    // and taken out again. That lets the tests pass bare values such as null, 1 or a string.
    const QByteArray text = QByteArray("[") + json + "]";
    const QJsonDocument document = QJsonDocument::fromJson(text);
    EXPECT_TRUE(document.isArray()) << json;
    return document.array().at(0);
}

QString compact(const QJsonObject& object)
{
    // QJsonObject keeps its keys sorted, which is why the expected texts list them alphabetically,
    // whatever order the encoder inserts them in.
    return QString::fromUtf8(writeJson(object, JsonStyle{.pretty = false}));
}

bool isUuidText(const QString& text)
{
    // Upper-case hex digits are required, and the anchors rule out braces or other text around the
    // id.
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    return pattern.match(text).hasMatch();
}

TEST(ScheduleRuleTest, NormalizeDays)
{
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    constexpr qint64 highest = std::numeric_limits<qint64>::max();
    // Days are reduced modulo 7 into 0 to 6, sorted and stripped of duplicates. In the first row 7
    // becomes 0, -1 becomes 6 and the two 3s merge, giving {0, 3, 6}. The extreme values matter
    // because negating the lowest one would overflow.
    const struct {
        std::vector<qint64> input;
        std::vector<qint64> expected;
    } cases[] = {
        {{7, -1, 3, 3}, {0, 3, 6}},
        {{}, {}},
        {{-8}, {6}},
        {{-7, 14, 0}, {0}},
        {{6, 5, 4, 3, 2, 1, 0}, {0, 1, 2, 3, 4, 5, 6}},
        {{lowest, highest}, {0, 6}}, // 2^63 leaves 1, so the lowest value is Saturday; the highest is Sunday
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScheduleRule::normalizeDays(c.input), c.expected);
        // Both constructors must reduce days the same way as the static function, so that code
        // reading the field can rely on the sorted 0 to 6 form.
        EXPECT_EQ(ScheduleRule("r", c.input, TimeWindow(), QString()).days, c.expected);
        EXPECT_EQ(ScheduleBreak("b", c.input, TimeWindow(), QString()).days, c.expected);
    }
}

TEST(BlockCategoryTest, Slugify)
{
    // Letters a to z, digits and common ideographs are kept after lower-casing; a run of anything
    // else becomes one hyphen, and hyphens at the ends are dropped. In "Ünïcode" the leading ü
    // vanishes and the ï turns into a hyphen, leaving "n-code". When nothing is left, the slug is
    // "category".
    const struct {
        const char* name;
        const char* slug;
    } cases[] = {
        {"Social Media", "social-media"},
        {"  社交 & 视频!! ", "社交-视频"},
        {"Ünïcode", "n-code"},
        {"ABC123", "abc123"},
        {"!!!", "category"},
        {"", "category"},
        {"\n\t News \u3000", "news"},           // trimmed after lower-casing, ideographic space included
        {"a\U0001F600b", "a-b"},                // a scalar outside the first plane is one character
        {"\u4E00\u9FA5\u9FA6", "\u4E00\u9FA5"}, // the ideograph range ends at U+9FA5
        {"İstanbul", "i-stanbul"},              // full lower-casing: İ becomes i and a combining dot
        {"\uFF21\uFF22", "category"},           // full-width letters lower-case outside a to z
        {"--Deep--Work--", "deep-work"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BlockCategory::slugify(QString::fromUtf8(c.name)), QString::fromUtf8(c.slug)) << c.name;
}

TEST(BlockCategoryTest, IdFromNameUnlessGiven)
{
    EXPECT_EQ(BlockCategory(std::nullopt, QStringLiteral("Video Sites")).id, QStringLiteral("video-sites"));
    // An empty id that was given stays empty; the name is used when the id is absent, not when it
    // is blank. A given id is not slugified either, so "Mine" keeps its capital.
    EXPECT_EQ(BlockCategory(QString(), QStringLiteral("Video Sites")).id, QString());
    EXPECT_EQ(BlockCategory(QStringLiteral("Mine"), QStringLiteral("Video Sites")).id, QStringLiteral("Mine"));
}

TEST(ScheduleRuleTest, DaysDescription)
{
    // Three exact sets have a name of their own: all days, Monday to Friday, and the weekend. Any
    // other set is spelled out in day order, Sunday first, so {0, 5, 6} lists three days although
    // it contains the weekend. No days give an empty text.
    const struct {
        std::vector<qint64> days;
        const char* text;
    } cases[] = {
        {{0, 1, 2, 3, 4, 5, 6}, "每天"},
        {{1, 2, 3, 4, 5}, "工作日"},
        {{0, 6}, "周末"},
        {{1, 3}, "周一 周三"},
        {{}, ""},
        {{0, 5, 6}, "周日 周五 周六"},
        {{1, 2, 3, 4}, "周一 周二 周三 周四"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScheduleRule("r", c.days, TimeWindow(), QString()).daysDescription(), QString::fromUtf8(c.text));
}

TEST(ScheduleRuleTest, IsActive)
{
    // Start 1320 lies after end 120, so the window runs past midnight. Its small hours count if
    // either the current or the previous day is listed: Tuesday 01:00 matches through Monday, and
    // Monday 01:00 through Monday itself.
    const ScheduleRule mondayNight = test::rule("night", {1}, 22 * 60, 2 * 60);
    const ScheduleRule saturdayNight = test::rule("sat", {6}, 23 * 60, 60);
    // A window from 0 to 0 covers the whole listed day rather than nothing, and stops at the next
    // midnight.
    const ScheduleRule wednesdayAllDay = test::rule("wed", {3}, 0, 0);
    const ScheduleRule office = test::rule("office", {1, 2, 3, 4, 5}, 9 * 60, 17 * 60);
    // Differs from the office rule in this flag alone. Wednesday 10:00 is minute 600, inside 540
    // to 1020, so the false result can come from nothing else.
    ScheduleRule disabled = office;
    disabled.enabled = false;
    // Berlin is one or two hours ahead of UTC, so 09:30 there is 07:30 or 08:30 here. Both are
    // before the office start at minute 540, so the result does not depend on the season.
    const QTimeZone utc(QByteArrayLiteral("UTC"));

    const struct {
        const ScheduleRule& rule;
        QDateTime moment;
        bool active;
        const QTimeZone& zone;
    } cases[] = {
        {mondayNight, weekTime(1, 23, 0), true, berlin()},
        {mondayNight, weekTime(2, 1, 0), true, berlin()},
        {mondayNight, weekTime(1, 1, 0), true, berlin()}, // after midnight on a listed day counts too
        {mondayNight, weekTime(0, 23, 0), false, berlin()},
        {mondayNight, weekTime(2, 3, 0), false, berlin()},
        {mondayNight, weekTime(2, 2, 0), false, berlin()}, // the end is not part of the window
        {mondayNight, weekTime(1, 22, 0), true, berlin()},
        {mondayNight, weekTime(1, 21, 59, 59), false, berlin()},
        {saturdayNight, weekTime(0, 0, 30), true, berlin()}, // Sunday's previous day is Saturday
        {wednesdayAllDay, weekTime(3, 0, 0), true, berlin()},
        {wednesdayAllDay, weekTime(3, 23, 59), true, berlin()},
        {wednesdayAllDay, weekTime(4, 0, 0), false, berlin()},
        {wednesdayAllDay, weekTime(2, 23, 59), false, berlin()},
        {office, weekTime(5, 16, 59, 59), true, berlin()}, // seconds are dropped
        {office, weekTime(5, 17, 0), false, berlin()},
        {office, weekTime(6, 10, 0), false, berlin()},
        {disabled, weekTime(3, 10, 0), false, berlin()},
        // The zone decides the weekday and the time: 00:30 on Thursday in Berlin is Wednesday in UTC.
        {office, weekTime(2, 9, 30), true, berlin()},
        {office, weekTime(2, 9, 30), false, utc},
        {wednesdayAllDay, weekTime(4, 0, 30), false, berlin()},
        {wednesdayAllDay, weekTime(4, 0, 30), true, utc},
        {office, QDateTime(), false, berlin()}, // no moment: Sunday at midnight
    };
    for (const auto& c : cases) {
        // The message names the rule and the moment, since the rows share one assertion and would
        // look alike on failure.
        EXPECT_EQ(c.rule.isActive(c.moment, c.zone), c.active)
            << c.rule.id.toStdString() << " at " << c.moment.toString(Qt::ISODate).toStdString();
    }
}

TEST(ScheduleBreakTest, IsActive)
{
    const ScheduleBreak lunch("lunch", {1, 2, 3, 4, 5}, TimeWindow(12 * 60, 13 * 60), QString());
    // Breaks wrap past midnight as rules do. With Friday listed, Saturday 00:59 is the last active
    // minute before the end at 60, while Thursday 00:30 fails because neither Wednesday nor
    // Thursday is listed.
    const ScheduleBreak night("night", {5}, TimeWindow(23 * 60, 60), QString());
    // An empty day list means no day, not every day, even though the default window would cover a
    // full one.
    const ScheduleBreak noDays("none", {}, TimeWindow(), QString());
    const struct {
        const ScheduleBreak& pause;
        QDateTime moment;
        bool active;
    } cases[] =
        {
            {lunch, weekTime(2, 12, 0), true},   {lunch, weekTime(2, 13, 0), false},
            {lunch, weekTime(0, 12, 30), false}, {night, weekTime(6, 0, 59), true},
            {night, weekTime(5, 0, 30), true}, // a listed day's own small hours count as well
            {night, weekTime(4, 0, 30), false},  {noDays, weekTime(2, 12, 0), false},
            {noDays, weekTime(0, 0, 0), false},
        };
    for (const auto& c : cases)
        EXPECT_EQ(c.pause.isActive(c.moment, berlin()), c.active) << c.pause.id.toStdString();
}

TEST(ScheduleRuleTest, Decoding)
{
    // Each field falls back on its own. A list with 2.5 in it is dropped whole, while 1.0 passes
    // as a whole number. Mode and protection names must match exactly, so "Strict" gives the
    // default. A window needs two whole numbers, and one bad end discards both; 2000 and -5 are
    // kept as they are, not reduced to a day. An empty categoryId is kept and differs from an
    // absent one.
    const struct {
        const char* json;
        ScheduleRule expected; // id left empty: checked apart
    } cases[] = {
        {"{}", ScheduleRule()},
        {R"({"days":[7,-1,3,3],"mode":"frozen","protection":"strict","enabled":false,"label":"Night"})",
         ScheduleRule(QString(), {0, 3, 6}, TimeWindow(), QStringLiteral("Night"), std::nullopt, BlockMode::Frozen,
                      ProtectionLevel::Strict, false)},
        {R"({"mode":"locked","protection":"Strict","enabled":"yes","label":7})", ScheduleRule()},
        {R"({"days":[1,2.5]})", ScheduleRule()},
        {R"({"days":"mon"})", ScheduleRule()},
        {R"({"days":[1.0,3]})", ScheduleRule(QString(), {1, 3}, TimeWindow(), QString())},
        {R"({"window":{"startMin":540}})", ScheduleRule()},
        {R"({"window":{"startMin":540,"endMin":"600"}})", ScheduleRule()},
        {R"({"window":{"startMin":5.5,"endMin":600}})", ScheduleRule()},
        {R"({"window":{"startMin":2000,"endMin":-5}})",
         ScheduleRule(QString(), {}, TimeWindow::unwrapped(2000, -5), QString())},
        {R"({"categoryId":"social","user":"li"})",
         ScheduleRule(QString(), {}, TimeWindow(), QString(), QStringLiteral("social"), BlockMode::Exit,
                      ProtectionLevel::Regret, true, QStringLiteral("li"))},
        {R"({"categoryId":5,"user":null})", ScheduleRule()},
        {R"({"categoryId":""})",
         ScheduleRule(QString(), {}, TimeWindow(), QString(), QString(), BlockMode::Exit, ProtectionLevel::Regret)},
    };
    for (const auto& c : cases) {
        std::optional<ScheduleRule> rule = ScheduleRule::fromJson(parse(c.json));
        ASSERT_TRUE(rule) << c.json;
        // A missing id is filled with a freshly generated one, which no table can predict. Its
        // form is checked here, then it is cleared so that the remaining fields can be compared as
        // a whole.
        EXPECT_TRUE(isUuidText(rule->id)) << c.json;
        rule->id.clear();
        EXPECT_EQ(*rule, c.expected) << c.json;
    }
    EXPECT_EQ(ScheduleRule::fromJson(parse(R"({"id":"keep"})"))->id, QStringLiteral("keep"));
    // An array, null or a bare string is not an object, so there is no entry to fill with
    // defaults.
    EXPECT_FALSE(ScheduleRule::fromJson(parse("[]")));
    EXPECT_FALSE(ScheduleRule::fromJson(parse("null")));
    EXPECT_FALSE(ScheduleBreak::fromJson(parse(R"("break")")));
}

TEST(ScheduleRuleTest, MissingIdIsNewAtEveryLoad)
{
    // Decoding the same value twice gives two different ids. Code that must recognise an entry
    // across loads therefore needs the id written back to storage first.
    const QJsonValue stored = parse(R"({"days":[1]})");
    const QString first = ScheduleRule::fromJson(stored)->id;
    EXPECT_NE(first, ScheduleRule::fromJson(stored)->id);
    EXPECT_NE(ScheduleBreak::fromJson(stored)->id, ScheduleBreak::fromJson(stored)->id);
}

TEST(ScheduleBreakTest, Decoding)
{
    // Day 8 reduces to 1 and merges with the 1 beside it. The unknown key "extra" is ignored
    // rather than causing a refusal.
    const auto pause = ScheduleBreak::fromJson(
        parse(R"({"id":"b1","days":[8,1],"window":{"startMin":720,"endMin":780},"label":"午休","extra":1})"));
    ASSERT_TRUE(pause);
    EXPECT_EQ(*pause, ScheduleBreak(QStringLiteral("b1"), {1}, TimeWindow(720, 780), QStringLiteral("午休")));
}

TEST(BlockCategoryTest, Decoding)
{
    // A missing id or one of the wrong type is derived from the name, but an empty string is kept.
    // Website entries stay exactly as written, blanks and capitals included. One entry that is not
    // a string empties its whole list, so ["a.com",1] loses "a.com" too, and a plain string in
    // place of a list counts as empty.
    const struct {
        const char* json;
        BlockCategory expected;
    } cases[] = {
        {R"({"name":"Video Sites"})", BlockCategory(std::nullopt, QStringLiteral("Video Sites"))},
        {R"({"id":"","name":"Video Sites"})", BlockCategory(QString(), QStringLiteral("Video Sites"))},
        {R"({"id":3,"name":"A B"})", BlockCategory(QStringLiteral("a-b"), QStringLiteral("A B"))},
        {"{}", BlockCategory(QStringLiteral("category"), QString())},
        {R"({"id":"v","websites":[" YouTube.com ","*.b.tv"],"apps":["mpv"]})",
         BlockCategory(QStringLiteral("v"), QString(), {QStringLiteral(" YouTube.com "), QStringLiteral("*.b.tv")},
                       {QStringLiteral("mpv")})},
        {R"({"id":"v","websites":["a.com",1],"apps":"mpv"})", BlockCategory(QStringLiteral("v"), QString())},
    };
    for (const auto& c : cases) {
        const std::optional<BlockCategory> category = BlockCategory::fromJson(parse(c.json));
        ASSERT_TRUE(category) << c.json;
        EXPECT_EQ(*category, c.expected) << c.json;
    }
    EXPECT_FALSE(BlockCategory::fromJson(parse("1")));
}

TEST(BlockConfigTest, Decoding)
{
    // The 42 among the schedules discards that whole list, including the valid entries r1 and r2.
    // Categories, breaks and mode are decoded independently and survive.
    const char* json = R"({
        "categories": [{"id": "social", "name": "Social", "websites": ["weibo.com"], "apps": []}],
        "schedules": [{"id": "r1", "days": [1]}, 42, {"id": "r2"}],
        "breaks": [{"id": "b1", "days": [2]}],
        "mode": "frozen"
    })";
    const std::optional<BlockConfig> config = BlockConfig::fromJson(QJsonDocument::fromJson(json).object());
    ASSERT_TRUE(config);
    EXPECT_TRUE(config->schedules.empty());
    ASSERT_EQ(config->categories.size(), 1u);
    EXPECT_EQ(config->categories[0].websites, QStringList{QStringLiteral("weibo.com")});
    ASSERT_EQ(config->breaks.size(), 1u);
    EXPECT_EQ(config->breaks[0].days, std::vector<qint64>{2});
    EXPECT_EQ(config->mode, BlockMode::Frozen);

    // Three kinds of damage at once: an object where a list belongs, a list with one bad element,
    // and an unknown mode. Each yields its default, so the result equals a new configuration. No
    // generated id disturbs the comparison, because the lists end up empty.
    const std::optional<BlockConfig> fallback =
        BlockConfig::fromJson(parse(R"({"categories":{},"breaks":[{"id":"b"},[]],"mode":"exit!"})"));
    ASSERT_TRUE(fallback);
    EXPECT_EQ(*fallback, BlockConfig());
    EXPECT_FALSE(BlockConfig::fromJson(parse("[]")));
}

TEST(BlockConfigTest, CategoryLookupIsExactAndFirst)
{
    BlockConfig config;
    // "Social" comes first to show that case matters, and two entries share "social" to show that
    // the earlier one, B, wins. A lookup without a match gives a null pointer, which callers must
    // test before use.
    config.categories = {BlockCategory(QStringLiteral("Social"), QStringLiteral("A")),
                         BlockCategory(QStringLiteral("social"), QStringLiteral("B")),
                         BlockCategory(QStringLiteral("social"), QStringLiteral("C"))};
    ASSERT_NE(config.category(QStringLiteral("social")), nullptr);
    EXPECT_EQ(config.category(QStringLiteral("social"))->name, QStringLiteral("B"));
    EXPECT_EQ(config.category(QStringLiteral("SOCIAL")), nullptr);
    EXPECT_EQ(config.category(QString()), nullptr);
}

TEST(BlockConfigTest, Encoding)
{
    // Days go in as {3, 1} and come out as [1,3], because the constructor has already sorted them.
    // The absent categoryId and user leave no keys in the output, rather than null values.
    const ScheduleRule plain(QStringLiteral("r1"), {3, 1}, TimeWindow(540, 1020), QStringLiteral("Work"), std::nullopt,
                             BlockMode::Frozen, ProtectionLevel::Strict);
    EXPECT_EQ(compact(plain.toJson()),
              QStringLiteral(R"({"days":[1,3],"enabled":true,"id":"r1","label":"Work","mode":"frozen",)"
                             R"("protection":"strict","window":{"endMin":1020,"startMin":540}})"));

    ScheduleRule owned = plain;
    owned.categoryId = QStringLiteral("social");
    owned.user = QString();
    const QJsonObject ownedJson = owned.toJson();
    EXPECT_EQ(ownedJson.value(QStringLiteral("categoryId")).toString(), QStringLiteral("social"));
    EXPECT_TRUE(ownedJson.contains(QStringLiteral("user"))); // an empty user is still a user

    EXPECT_EQ(compact(ScheduleBreak(QStringLiteral("b"), {6}, TimeWindow(), QStringLiteral("周末")).toJson()),
              QString::fromUtf8(R"({"days":[6],"id":"b","label":"周末","window":{"endMin":0,"startMin":0}})"));
    // The derived id is written out like a given one, so a later change of the name does not alter
    // it on the next load. The empty app list is still written.
    EXPECT_EQ(compact(BlockCategory(std::nullopt, QStringLiteral("Video"), {QStringLiteral("a.com")}).toJson()),
              QStringLiteral(R"({"apps":[],"id":"video","name":"Video","websites":["a.com"]})"));
    // Even an empty configuration writes all four keys, with the default mode spelled out.
    EXPECT_EQ(compact(BlockConfig().toJson()),
              QStringLiteral(R"({"breaks":[],"categories":[],"mode":"exit","schedules":[]})"));

    BlockConfig config;
    config.categories = {BlockCategory(std::nullopt, QStringLiteral("Video"), {QStringLiteral("a.com")})};
    // Entries in a round trip need ids of their own, or decoding would generate them. The pair
    // covers both an absent and a present category and user, and the break's window from 60 to 30
    // wraps past midnight.
    config.schedules = {plain, owned};
    config.breaks = {ScheduleBreak(QStringLiteral("b"), {6}, TimeWindow(60, 30), QString())};
    config.mode = BlockMode::Frozen;
    EXPECT_EQ(BlockConfig::fromJson(config.toJson()), config);
    // A window kept unreduced by decoding also survives a round trip.
    config.schedules[0].window = TimeWindow::unwrapped(-30, 5000);
    // Goes through serialized text as well, where the check above stays within JSON objects. Both
    // -30 and 5000 lie outside a day's 0 to 1439 minutes, so reducing them at either end would
    // break the equality.
    EXPECT_EQ(BlockConfig::fromJson(QJsonDocument::fromJson(writeJson(config.toJson())).object()), config);
}

} // namespace
} // namespace tolvane
