/*
 * Checks how the application's state is read from JSON and written back. Hand-written text goes
 * through the decoder to show what damaged or absent members become, while whole states go through
 * StateFile to check the text's layout and that decoding returns what was encoded. The seeded
 * state serves both as a subject of its own and as a well-filled sample for the round trip.
 */
#include "base/json_writer.h"
#include "decode_support.h"
#include "model/app_state.h"
#include "model/state_file.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace tolvane;
using test::decoded;

namespace {

AppState stateFrom(const char* text)
{
    return decoded<AppState>(text);
}

} // namespace

TEST(AppState, TopLevelMembersFallBackOneByOne)
{
    const AppState plain = stateFrom("{}");
    EXPECT_EQ(plain.theme, AppTheme::Dark);
    EXPECT_EQ(plain.themes, AppState::defaultThemes());
    EXPECT_TRUE(plain.blocklist == Blocklist());
    EXPECT_TRUE(plain.focusSession == FocusSession());

    // Good and bad members are mixed on purpose, to show that a bad one does not spoil its
    // neighbours. The light theme and the 4 blocks of today are read, while the unknown view, the
    // number for a blocklist and the string for settings give defaults. The themes fall back as a
    // whole: the null beside "a" costs the entire list.
    const AppState s = stateFrom(R"({"view": "home", "theme": "light", "themes": ["a", null], "blocklist": 3,
                                     "recentBlocks": [{"id": "r", "label": "x", "kind": "app"}],
                                     "settings": "x", "stats": {"todayBlocks": 4}})");
    EXPECT_EQ(s.view, ViewID::Focus);
    EXPECT_EQ(s.theme, AppTheme::Light);
    EXPECT_EQ(s.themes, AppState::defaultThemes());
    EXPECT_TRUE(s.blocklist == Blocklist());
    EXPECT_TRUE(s.recentBlocks.empty());
    EXPECT_EQ(s.settings.penalty, 10);
    EXPECT_EQ(s.stats.todayBlocks, 4);

    EXPECT_TRUE(stateFrom(R"({"blocklist": {}})").blocklist.groups.isEmpty());
    QStringList many;
    for (int i = 0; i < 25; ++i)
        many << QString::number(i);
    QJsonObject manyThemes{{"themes", QJsonArray::fromStringList(many)}};
    // A long list of themes is kept whole: 25 go in and 25 come out.
    EXPECT_EQ(AppState::fromJson(manyThemes)->themes.size(), 25);
}

TEST(AppState, WrittenFileHoldsTheTenKeysSorted)
{
    const QByteArray text = StateFile::encode(AppState::seeded());
    const QJsonObject object = QJsonDocument::fromJson(text).object();
    // This proves which keys exist, not their order: QJsonObject sorts its keys itself. The order
    // in the file has to be looked up in the raw text, as below.
    EXPECT_EQ(object.keys(), (QStringList{"blocklist", "focusConfig", "focusSchedules", "focusSession", "recentBlocks",
                                          "settings", "stats", "theme", "themes", "view"}));
    // Sorted in the text itself, pretty-printed, slashes escaped.
    EXPECT_LT(text.indexOf("\"blocklist\""), text.indexOf("\"focusConfig\""));
    // The closing quote is part of the search, so "theme" cannot match the start of "themes".
    EXPECT_LT(text.indexOf("\"theme\""), text.indexOf("\"themes\""));
    EXPECT_TRUE(text.startsWith("{\n  \"blocklist\": {\n"));
    // An end the statistics are still to count is an eleventh while there is one.
    AppState ended;
    ended.uncountedEnds.push_back(
        {QStringLiteral("e"), StatEvent::SessionEnd, QDateTime(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc())});
    const QByteArray endedText = StateFile::encode(ended);
    // A default state has no uncounted ends and leaves the key out; with one end there are 10 + 1
    // keys.
    EXPECT_EQ(QJsonDocument::fromJson(endedText).object().size(), 11);
    EXPECT_LT(endedText.indexOf("\"themes\""), endedText.indexOf("\"uncountedEnds\""));
    EXPECT_LT(endedText.indexOf("\"uncountedEnds\""), endedText.indexOf("\"view\""));
    EXPECT_EQ(StateFile::decode(endedText)->uncountedEnds, ended.uncountedEnds);
    AppState withSlash;
    withSlash.themes = {QStringLiteral("a/b")};
    // The raw string holds a real backslash: a/b is written as a\/b, and decoding turns it back.
    EXPECT_TRUE(StateFile::encode(withSlash).contains(R"("a\/b")"));
    EXPECT_EQ(StateFile::decode(StateFile::encode(withSlash))->themes, withSlash.themes);
}

TEST(AppState, SeededState)
{
    const AppState s = AppState::seeded();
    ASSERT_EQ(s.focusSchedules.size(), 2u);
    // This window ends on the day after it starts, so the seeded state also covers a schedule that
    // crosses midnight.
    EXPECT_EQ(s.focusSchedules[1].window().description(), QStringLiteral("22:00 – 次日 02:00"));
    EXPECT_EQ(s.focusSchedules[1].protection, ProtectionLevel::None);
    EXPECT_EQ(s.blocklist.groups.size(), 3);
    ASSERT_EQ(s.blocklist.websites.size(), 5u);
    ASSERT_EQ(s.blocklist.apps.size(), 4u);
    // Exactly one website and one app are seeded switched off, so both states of a rule occur in
    // each list.
    EXPECT_EQ(std::count_if(s.blocklist.websites.begin(), s.blocklist.websites.end(),
                            [](const WebsiteRule& r) { return !r.enabled; }),
              1);
    EXPECT_EQ(
        std::count_if(s.blocklist.apps.begin(), s.blocklist.apps.end(), [](const AppRule& r) { return !r.enabled; }),
        1);
    EXPECT_TRUE(s.blocklist.websites[1].pattern.startsWith(QStringLiteral("*.")));
    EXPECT_EQ(s.blocklist.websites[1].type, RuleType::Wildcard);
    EXPECT_EQ(s.blocklist.websites[2].type, RuleType::Keyword);
    EXPECT_EQ(s.recentBlocks.size(), 5u);
    // The samples in the recent blocks and the statistics must name seeded rules. Comparing with
    // the rule's pattern instead of a literal keeps this true when the seeds are reworded.
    EXPECT_EQ(s.recentBlocks[0].label, s.blocklist.websites[0].pattern);
    EXPECT_EQ(s.stats.topSites[1].pattern, s.blocklist.websites[1].pattern);
    EXPECT_EQ(s.stats.topApps.back().name, QStringLiteral("Discord"));
    EXPECT_FALSE(s.focusSession.isActive());
}

TEST(AppState, RoundTripsThroughTheStateFileForm)
{
    AppState s = AppState::seeded();
    // The policy is normalized before encoding, so the comparison at the end starts from that
    // form.
    s.settings.notifyPolicy = s.settings.notifyPolicy.normalized();
    // The seeded session is idle, so it is changed here: a session dropped on the way would
    // otherwise come back as its default and go unnoticed.
    s.focusSession.state = FocusState::Running;
    s.focusSession.scheduleId = QStringLiteral("s1");
    s.blocklist.websites[0].exceptions = {QStringLiteral("m.weibo.com")};
    const std::optional<AppState> back = StateFile::decode(StateFile::encode(s));
    // Stops here when decoding fails, since the next line dereferences the optional.
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == s);
}

TEST(WallPayload, ComparesFieldByField)
{
    EXPECT_TRUE((WallPayload{QStringLiteral("a.com"), BlockKind::Website}) ==
                (WallPayload{QStringLiteral("a.com"), BlockKind::Website}));
    EXPECT_FALSE((WallPayload{QStringLiteral("a.com"), BlockKind::Website}) ==
                 (WallPayload{QStringLiteral("a.com"), BlockKind::App}));
}
