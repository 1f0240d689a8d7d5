/*
 * Checks how model values become JSON text and come back, and how ISO dates are formatted and
 * parsed. The writer tests compare exact bytes, so spacing, escaping and member order all count.
 * The reader tests give each read a fallback and look at which of the two comes out. The
 * KeyedTextWriter tests build the same value twice, once straight to text and once through a
 * QJsonObject, and require equal bytes, which ties writeMembers to toJson for rules and sessions.
 */
#include "base/iso_date.h"
#include "base/json_writer.h"
#include "base/keyed_reader.h"
#include "base/keyed_text_writer.h"
#include "model/blocklist.h"
#include "model/enums.h"
#include "model/focus_session.h"

#include "support/qt_printers.h"

#include <limits>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

using namespace tolvane;

namespace {

// Malformed text gives an empty object instead of an error, so a typo in a literal reads as if its
// members were absent.
QJsonObject parse(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

} // namespace

TEST(JsonWriter, SortsMembersAndKeepsIntegersWhole)
{
    QJsonObject inner{{"b", qint64(2)}, {"a", 1.5}};
    // The double 60.0 has no fraction and must come out as 60, while 1.5 keeps its own.
    QJsonObject object{{"zeta", inner}, {"alpha", QJsonArray{qint64(1), 60.0, true}}, {"mid", QJsonObject()}};
    EXPECT_EQ(writeJson(object, {.pretty = false}),
              QByteArray(R"({"alpha":[1,60,true],"mid":{},"zeta":{"a":1.5,"b":2}})"));
}

TEST(JsonWriter, PrettyPrintsOneMemberPerLine)
{
    QJsonObject object{{"b", QJsonArray{qint64(1)}}, {"a", QJsonArray()}};
    // Pretty is the default style: two spaces a level, an empty array kept on one line, and a
    // newline at the very end, which the compact form does not have.
    EXPECT_EQ(writeJson(object), QByteArray("{\n  \"a\": [],\n  \"b\": [\n    1\n  ]\n}\n"));
}

TEST(JsonWriter, EscapesSlashOnlyWhenAsked)
{
    const QJsonValue text(QStringLiteral("a/b"));
    EXPECT_EQ(writeJson(QJsonArray{text}, {.pretty = false, .escapeSlash = true}), QByteArray(R"(["a\/b"])"));
    EXPECT_EQ(writeJson(QJsonArray{text}, {.pretty = false, .escapeSlash = false}), QByteArray(R"(["a/b"])"));
}

TEST(JsonWriter, EscapesControlCharactersAndKeepsUnicodeAsUtf8)
{
    const QJsonValue text(QStringLiteral("\"\\\n\t\x01专注"));
    const QByteArray out = writeJson(QJsonArray{text}, {.pretty = false});
    EXPECT_EQ(out, QByteArray("[\"\\\"\\\\\\n\\t\\u0001") + QStringLiteral("专注").toUtf8() + "\"]");
    // Parsing the output again shows that the escapes stand for the same characters.
    EXPECT_EQ(QJsonDocument::fromJson(out).array().at(0).toString(), text.toString());
}

TEST(JsonWriter, LargeIntegersRoundTripExactly)
{
    const qint64 big = 9007199254740993; // not representable as a double
    const QByteArray out = writeJson(QJsonArray{big}, {.pretty = false});
    // The value is 2^53 + 1. Passing through a double would turn it into 9007199254740992, so the
    // writer and the reader must both stay with 64-bit integers.
    EXPECT_EQ(out, QByteArray("[9007199254740993]"));
    EXPECT_EQ(readJson<qint64>(QJsonDocument::fromJson(out).array().at(0)), big);
}

// An empty expected means that the reader must refuse the value and give the fallback.
struct IntegerCase {
    const char* json;
    std::optional<qint64> expected;
};

TEST(KeyedReader, IntegerReadingRule)
{
    const IntegerCase cases[] = {
        {R"({"v": 42})", 42},
        {R"({"v": -7})", -7},
        {R"({"v": 5.0})", 5},
        {R"({"v": 42.5})", std::nullopt},
        {R"({"v": "42"})", std::nullopt},
        {R"({"v": 1e30})", std::nullopt},
        {R"({"v": true})", std::nullopt},
        {R"({"v": 9223372036854775807})", 9223372036854775807},
    };
    for (const auto& c : cases) {
        const KeyedReader reader(parse(c.json));
        // No case stores -1, so that result always means a refusal. 5.0 is whole and reads as 5,
        // whereas 42.5 is not cut to 42, the string "42" is not converted, and 1e30 does not fit
        // into qint64.
        EXPECT_EQ(reader.value("v", qint64(-1)), c.expected.value_or(-1)) << c.json;
    }
}

TEST(KeyedReader, MissingNullAndWrongTypeGiveTheFallback)
{
    const KeyedReader reader(parse(R"({"n": null, "num": 1, "text": "x", "flag": true})"));
    EXPECT_EQ(reader.value("absent", QStringLiteral("fb")), QStringLiteral("fb"));
    EXPECT_EQ(reader.value("n", QStringLiteral("fb")), QStringLiteral("fb"));
    EXPECT_EQ(reader.value("num", QStringLiteral("fb")), QStringLiteral("fb"));
    EXPECT_EQ(reader.value("text", false), false);
    EXPECT_EQ(reader.value("num", false), false); // 1 is not a boolean
    // The fallback is the opposite of the stored value, so true can only have come from the
    // object.
    EXPECT_EQ(reader.value("flag", false), true);
    EXPECT_EQ(reader.value("text", QStringLiteral("fb")), QStringLiteral("x"));
}

TEST(KeyedReader, EnumerationsMatchStoredValuesExactly)
{
    // Matching takes no account of near misses: "Dark" and " dark" both miss AppTheme::Dark. The
    // fallback for them is Light, so a lenient match would show up as Dark.
    const KeyedReader reader(parse(R"({"a": "light", "b": "Dark", "c": " dark", "d": 1})"));
    EXPECT_EQ(reader.value("a", AppTheme::Dark), AppTheme::Light);
    EXPECT_EQ(reader.value("b", AppTheme::Light), AppTheme::Light);
    EXPECT_EQ(reader.value("c", AppTheme::Light), AppTheme::Light);
    EXPECT_EQ(reader.value("d", AppTheme::Light), AppTheme::Light);
}

TEST(KeyedReader, ListsAreAllOrNothing)
{
    const KeyedReader reader(parse(R"({"good": ["学习", "工作"], "bad": ["学习", 3], "notList": "x"})"));
    const QStringList fallback{QStringLiteral("fb")};
    EXPECT_EQ(reader.value("good", fallback), (QStringList{QStringLiteral("学习"), QStringLiteral("工作")}));
    // One number among the strings rejects the whole list; the result is not the readable part
    // ["学习"].
    EXPECT_EQ(reader.value("bad", fallback), fallback);
    EXPECT_EQ(reader.value("notList", fallback), fallback);
}

TEST(KeyedReader, OptionalMembers)
{
    const KeyedReader reader(parse(R"({"s": "x", "n": null, "bad": 5})"));
    using Read = std::optional<std::optional<QString>>;
    // The outer optional tells whether the read succeeded, the inner one whether there is a value.
    // Null and absent members are therefore successful reads with an empty inner optional.
    EXPECT_EQ(reader.optional<QString>("s"), Read(QStringLiteral("x")));
    EXPECT_EQ(reader.optional<QString>("n"), Read(std::optional<QString>()));
    EXPECT_EQ(reader.optional<QString>("absent"), Read(std::optional<QString>()));
    EXPECT_FALSE(reader.optional<QString>("bad").has_value()); // a wrong type is a failure
}

TEST(KeyedWriter, LeavesOutOptionalMembersWithoutValue)
{
    // A null QString inside a filled optional still counts as a value and is stored as an empty
    // string; an empty optional alone leaves the key out.
    const QJsonObject object =
        KeyedWriter().set("a", std::optional<QString>()).set("b", std::optional<QString>(QString())).object();
    EXPECT_FALSE(object.contains("a"));
    EXPECT_EQ(object.value("b"), QJsonValue(QString()));
}

TEST(JsonWriter, TheSizeOfAnObjectIsKnownBeforeItIsWritten)
{
    const std::vector<std::vector<JsonMemberText>> objects{
        {},
        {{QStringLiteral("a"), QByteArrayLiteral("1")}},
        {{QStringLiteral("z\"/"), QByteArrayLiteral("[]")}, {QStringLiteral("名"), QByteArrayLiteral("\"x\"")}},
    };
    for (const auto& members : objects) {
        // The size has to count bytes after escaping and encoding: with slashes escaped the key
        // z"/ takes five bytes, and 名 takes three in UTF-8.
        for (const JsonStyle style : {JsonStyle{.pretty = true, .escapeSlash = true}, JsonStyle{.pretty = false}})
            EXPECT_EQ(jsonObjectSize(members, style), writeJsonObject(members, style).size()) << members.size();
    }
}

// A rule written straight to text gives the bytes of its JSON tree, in every style and at every depth.
TEST(KeyedTextWriter, WritesTheBytesOfTheTree)
{
    // Between them the rules cover a filled, an empty and a null-string optional, a negative
    // number, an empty list, and a list holding one empty string.
    const std::vector<WebsiteRule> sites{
        {QStringLiteral("w1"),
         QStringLiteral("a.example/x"),
         RuleType::Domain,
         QStringLiteral("工作"),
         true,
         12,
         {QStringLiteral("m.a.example"), QStringLiteral("\"q\"\n")}},
        {QStringLiteral("w2"), QStringLiteral("*.b.example"), RuleType::Wildcard, std::nullopt, false, 0, {}},
        {QString(), QString(), RuleType::Keyword, QString(), false, -3, {QString()}},
    };
    // The cast comes before the shift because an int is too narrow to be shifted by 53.
    const AppRule app{QStringLiteral("a1"), QStringLiteral("微信 \t"), QStringLiteral("wechat"), std::nullopt, true,
                      qint64(1) << 53};
    for (const JsonStyle style : {JsonStyle{.pretty = true, .escapeSlash = true}, JsonStyle{.pretty = false}}) {
        // Depth 3 checks the indentation of a rule nested inside other values, which depth 0
        // cannot show.
        for (const int depth : {0, 3}) {
            SCOPED_TRACE(testing::Message() << "pretty " << style.pretty << ", depth " << depth);
            for (const WebsiteRule& site : sites) {
                KeyedTextWriter writer(style, depth);
                site.writeMembers(writer);
                // A member added to writeMembers but not to toJson, or the other way round, makes
                // this comparison fail.
                EXPECT_EQ(writer.take(), writeJsonNested(site.toJson(), style, depth));
            }
            KeyedTextWriter writer(style, depth);
            app.writeMembers(writer);
            EXPECT_EQ(writer.take(), writeJsonNested(app.toJson(), style, depth));
        }
    }
}

// A session written straight to text, as each second's save writes it, gives the bytes of its JSON tree.
TEST(KeyedTextWriter, WritesTheBytesOfASessionsTree)
{
    // Members not named keep their defaults, so the first session is the default one. C++20
    // requires the named ones to follow the order of their declaration in FocusSession. The last
    // session takes the numbers to zero, below zero and to both ends of qint64.
    const std::vector<FocusSession> sessions{
        {},
        {.state = FocusState::Running,
         .mode = FocusMode::Oneoff,
         .totalSec = 3600,
         .remainingSec = 3499,
         .elapsedSec = 101,
         .protection = ProtectionLevel::None,
         .scheduleId = std::nullopt},
        {.state = FocusState::Break,
         .phase = FocusPhase::Break,
         .remainingSec = 17,
         .elapsedSec = 1500,
         .scheduleId = std::nullopt,
         .locked = true,
         .pomodoroCount = 3},
        {.state = FocusState::Running,
         .mode = FocusMode::Schedule,
         .protection = ProtectionLevel::Strict,
         .theme = QStringLiteral("写作/阅读\n\t\\ \x01"),
         .source = FocusSource::Schedule,
         .scheduleId = QStringLiteral("s/1 \"晨读\""),
         .forced = true,
         .tampered = true},
        {.totalSec = 0,
         .remainingSec = -1,
         .elapsedSec = std::numeric_limits<qint64>::max(),
         .breakSec = std::numeric_limits<qint64>::min(),
         .theme = QString(),
         .scheduleId = QString()},
    };
    for (const JsonStyle style : {JsonStyle{.pretty = true, .escapeSlash = true}, JsonStyle{.pretty = false}}) {
        for (const int depth : {0, 1}) {
            for (std::size_t i = 0; i < sessions.size(); ++i) {
                SCOPED_TRACE(testing::Message()
                             << "pretty " << style.pretty << ", depth " << depth << ", session " << i);
                KeyedTextWriter writer(style, depth);
                sessions[i].writeMembers(writer);
                EXPECT_EQ(writer.take(), writeJsonNested(sessions[i].toJson(), style, depth));
            }
        }
    }
}

TEST(IsoDate, FormatsWholeSecondsInUtc)
{
    // The zone is one hour ahead of UTC, so 09:05:09.750 becomes 08:05:09; the 750 milliseconds
    // are cut off, not rounded up to 10 seconds.
    const QDateTime moment(QDate(2026, 1, 31), QTime(9, 5, 9, 750), QTimeZone(3600));
    EXPECT_EQ(formatIsoDate(moment), QStringLiteral("2026-01-31T08:05:09Z"));
}

struct DateCase {
    const char* text;
    std::optional<qint64> epochSeconds;
};

TEST(IsoDate, ParsesZuluAndOffsetsOnly)
{
    // The first three texts name one moment: 09:05:09 less 1:00 and 03:35:09 plus 4:30 are both
    // 08:05:09 UTC. Near the limits, 23:30 at -01:00 on the last day of 9999 is already 00:30 UTC
    // in the year 10000, so it is refused.
    const DateCase cases[] = {
        {"2026-01-31T08:05:09Z", 1769846709},
        {"2026-01-31T09:05:09+01:00", 1769846709},
        {"2026-01-31T03:35:09-04:30", 1769846709},
        {"2026-01-31T08:05:09", std::nullopt},
        {"2026-01-31T08:05:09.5Z", std::nullopt},
        {"2026-02-30T08:05:09Z", std::nullopt},
        {"2026-01-31 08:05:09Z", std::nullopt},
        {"2026-01-31T08:05:09+1:00", std::nullopt},
        {"9999-12-31T23:59:59Z", 253402300799},
        {"0001-01-01T00:00:00Z", -62135596800},
        // Offsets that carry the moment out of the years 1 to 9999 could not be written back.
        {"9999-12-31T23:30:00-01:00", std::nullopt},
        {"0001-01-01T00:30:00+01:00", std::nullopt},
        {"0000-06-01T00:00:00Z", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto parsed = parseIsoDate(QString::fromLatin1(c.text));
        // ASSERT ends the test on a mismatch, so the expected value is dereferenced below only
        // when there is one.
        ASSERT_EQ(parsed.has_value(), c.epochSeconds.has_value()) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->toSecsSinceEpoch(), *c.epochSeconds) << c.text;
        }
    }
}
