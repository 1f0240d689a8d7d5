/*
 * Builds the first-run state from sample data and converts the whole state to and from JSON.
 * Reading is lenient: a member that is absent takes a default, and the sample data is never used
 * to fill a gap, so a stored state without schedules does not gain the sample ones. toJson writes
 * the same keys that fromJson reads, so a new member needs a line in both.
 */
#include "model/app_state.h"

#include "base/keyed_reader.h"

namespace tolvane {
namespace {

// Shared by the sample rules, the top sites and the recent blocks, so that all three name a site
// by the same text.
const QString microblog = QStringLiteral("weibo.com");
const QString questions = QStringLiteral("*.zhihu.com");
const QString shortVideo = QStringLiteral("短视频");
const QString videoSharing = QStringLiteral("bilibili.com");
const QString lifestyle = QStringLiteral("xiaohongshu.com");

std::vector<FocusSchedule> sampleSchedules()
{
    // Days are weekday numbers with 0 for Sunday, and times are minutes from midnight: 900 to 1020
    // is 15:00 to 17:00, Monday to Friday. The second runs past midnight, 1320 to 120 being 22:00
    // to 02:00, so an end below the start is a valid schedule.
    return {
        {QStringLiteral("s1"),
         {1, 2, 3, 4, 5},
         900,
         1020,
         QStringLiteral("下午深度工作"),
         ProtectionLevel::Regret,
         true,
         std::nullopt},
        {QStringLiteral("s2"),
         {0, 6},
         1320,
         120,
         QStringLiteral("夜间睡前"),
         ProtectionLevel::None,
         true,
         std::nullopt},
    };
}

Blocklist sampleBlocklist()
{
    const QString work = QStringLiteral("工作");
    const QString study = QStringLiteral("学习");
    const QString bedtime = QStringLiteral("睡前");
    Blocklist list;
    // Each sample rule's group is one of these three names; a rule refers to its group by text,
    // not by an id.
    list.groups = {work, study, bedtime};
    list.websites = {
        {QStringLiteral("w1"), microblog, RuleType::Domain, work, true, 18, {}},
        {QStringLiteral("w2"), questions, RuleType::Wildcard, study, true, 12, {}},
        {QStringLiteral("w3"), shortVideo, RuleType::Keyword, study, true, 9, {}},
        {QStringLiteral("w4"), videoSharing, RuleType::Domain, work, true, 7, {}},
        {QStringLiteral("w5"), lifestyle, RuleType::Domain, bedtime, false, 5, {}},
    };
    list.apps = {
        {QStringLiteral("a1"), QStringLiteral("微信"), QStringLiteral("WeChat.exe"), work, true, 9},
        {QStringLiteral("a2"), QStringLiteral("哔哩哔哩"), QStringLiteral("Bilibili.exe"), work, true, 6},
        {QStringLiteral("a3"), QStringLiteral("钉钉"), QStringLiteral("DingTalk.exe"), work, false, 4},
        {QStringLiteral("a4"), QStringLiteral("Steam"), QStringLiteral("Steam.exe"), bedtime, true, 3},
    };
    return list;
}

Stats sampleStats()
{
    Stats stats;
    stats.todayBlocks = 47;
    stats.todaySavedMin = 23;
    stats.blockRate = 86;
    stats.weekly = {12, 18, 9, 25, 31, 14, 22};
    stats.focusMinutes = {45, 60, 0, 90, 75, 30, 0};
    // These counts repeat the hits of the sample rules, such as 18 for the first site and 9 for
    // the first app, so change both together. Discord alone has no rule in the sample list.
    stats.topSites = {{microblog, 18}, {questions, 12}, {shortVideo, 9}, {videoSharing, 7}, {lifestyle, 5}};
    stats.topApps = {{QStringLiteral("微信"), 9},
                     {QStringLiteral("哔哩哔哩"), 6},
                     {QStringLiteral("钉钉"), 4},
                     {QStringLiteral("Steam"), 3},
                     {QStringLiteral("Discord"), 2}};
    return stats;
}

std::vector<RecentBlock> sampleRecentBlocks()
{
    // Newest first, as AppState keeps them; an app appears by its process name, not its display
    // name.
    return {
        {QStringLiteral("r1"), microblog, BlockKind::Website, QStringLiteral("14:32")},
        {QStringLiteral("r2"), QStringLiteral("WeChat.exe"), BlockKind::App, QStringLiteral("13:07")},
        {QStringLiteral("r3"), questions, BlockKind::Website, QStringLiteral("12:41")},
        {QStringLiteral("r4"), QStringLiteral("Bilibili.exe"), BlockKind::App, QStringLiteral("11:25")},
        {QStringLiteral("r5"), shortVideo, BlockKind::Website, QStringLiteral("10:58")},
    };
}

} // namespace

QStringList AppState::defaultThemes()
{
    return {QStringLiteral("学习"), QStringLiteral("工作"), QStringLiteral("阅读"), QStringLiteral("英语")};
}

AppState AppState::seeded()
{
    // What is not set here, the session and settings among them, keeps the member defaults.
    AppState state;
    state.focusSchedules = sampleSchedules();
    state.blocklist = sampleBlocklist();
    state.stats = sampleStats();
    state.recentBlocks = sampleRecentBlocks();
    return state;
}

std::optional<AppState> AppState::fromJson(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    const KeyedReader reader(json.toObject());
    AppState state;
    state.theme = reader.value("theme", AppTheme::Dark);
    state.view = reader.value("view", ViewID::Focus);
    state.settings = reader.valueOrElse<Settings>("settings", [] { return Settings(); });
    state.focusConfig = reader.value("focusConfig", FocusConfig());
    state.themes = reader.value("themes", defaultThemes());
    state.focusSchedules = reader.value("focusSchedules", std::vector<FocusSchedule>{});
    state.focusSession = reader.value("focusSession", FocusSession());
    state.blocklist = reader.value("blocklist", Blocklist());
    state.stats = reader.value("stats", Stats());
    state.recentBlocks = reader.value("recentBlocks", std::vector<RecentBlock>{});
    state.uncountedEnds = reader.value("uncountedEnds", std::vector<StatEventRecord>{});
    return state;
}

QJsonObject AppState::toJson() const
{
    KeyedWriter writer;
    writer.set("theme", theme)
        .set("view", view)
        .set("settings", settings)
        .set("focusConfig", focusConfig)
        .set("themes", themes)
        .set("focusSchedules", focusSchedules)
        .set("focusSession", focusSession)
        .set("blocklist", blocklist)
        .set("stats", stats)
        .set("recentBlocks", recentBlocks);
    // An absent key reads back as an empty list in fromJson, so leaving it out loses nothing.
    if (!uncountedEnds.empty())
        writer.set("uncountedEnds", uncountedEnds);
    return writer.object();
}

} // namespace tolvane
