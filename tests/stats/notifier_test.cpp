#include "notify/notifier.h"
#include "notify/notify_wording.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <QTimeZone>

namespace tolvane {
namespace {

const Translator zh(Locale::ZhHans);
const Translator en(Locale::En);

struct WordingCase {
    const char* name;
    NotifyEvent event;
    NotifyPayload payload;
    std::optional<std::pair<const char*, const char*>> zh; // title, body
    std::optional<std::pair<const char*, const char*>> en;
};

void PrintTo(const WordingCase& c, std::ostream* os)
{
    *os << c.name;
}

class Wording : public ::testing::TestWithParam<WordingCase> {};

TEST_P(Wording, InBothLanguages)
{
    const WordingCase& c = GetParam();
    const auto check = [&](const Translator& t, const std::optional<std::pair<const char*, const char*>>& expected) {
        const std::optional<NotifyMessage> message = NotifyWording::describe(c.event, c.payload, t);
        if (!expected) {
            EXPECT_FALSE(message);
            return;
        }
        ASSERT_TRUE(message);
        EXPECT_EQ(message->title, QString::fromUtf8(expected->first));
        EXPECT_EQ(message->body, QString::fromUtf8(expected->second));
    };
    ASSERT_NO_FATAL_FAILURE(check(zh, c.zh));
    ASSERT_NO_FATAL_FAILURE(check(en, c.en));
}

using P = std::pair<const char*, const char*>;

INSTANTIATE_TEST_SUITE_P(
    Cases, Wording,
    ::testing::Values(WordingCase{"startFrozen",
                                  NotifyEvent::SessionStart,
                                  {{"mode", "frozen"}, {"minutes", "25"}, {"theme", "学习"}},
                                  P{"专注开始", "冻结模式 · 25 分钟，黑名单已生效。"},
                                  P{"Focus started", "Frozen mode · 25 minutes. The blocklist is live."}},
                      WordingCase{"startNoMinutes",
                                  NotifyEvent::SessionStart,
                                  {{"mode", "frozen"}},
                                  P{"专注开始", "冻结模式 已开始，黑名单已生效。"},
                                  P{"Focus started", "Frozen mode is running. The blocklist is live."}},
                      WordingCase{"startEmptyMinutesNoMode",
                                  NotifyEvent::SessionStart,
                                  {{"minutes", ""}},
                                  P{"专注开始", "退出模式 已开始，黑名单已生效。"},
                                  P{"Focus started", "Exit mode is running. The blocklist is live."}},
                      WordingCase{"startOtherModeMinutesAsGiven",
                                  NotifyEvent::SessionStart,
                                  {{"mode", "Frozen"}, {"minutes", "x7"}},
                                  P{"专注开始", "退出模式 · x7 分钟，黑名单已生效。"},
                                  P{"Focus started", "Exit mode · x7 minutes. The blocklist is live."}},
                      WordingCase{"endWithDuration",
                                  NotifyEvent::SessionEnd,
                                  {{"durationMs", "5400000"}},
                                  P{"专注结束", "本次专注 1 小时 30 分，可以休息一下了。"},
                                  P{"Focus finished", "You focused for 1 h 30 min. Take a break."}},
                      WordingCase{"endExponent",
                                  NotifyEvent::SessionEnd,
                                  {{"durationMs", "1e5"}},
                                  P{"专注结束", "本次专注 2 分钟，可以休息一下了。"},
                                  P{"Focus finished", "You focused for 2 min. Take a break."}},
                      WordingCase{"endShort",
                                  NotifyEvent::SessionEnd,
                                  {{"durationMs", "1"}},
                                  P{"专注结束", "本次专注 不到一分钟，可以休息一下了。"},
                                  P{"Focus finished", "You focused for less than a minute. Take a break."}},
                      WordingCase{"endMissing",
                                  NotifyEvent::SessionEnd,
                                  {},
                                  P{"专注结束", "本次专注已结束。"},
                                  P{"Focus finished", "This focus session has ended."}},
                      WordingCase{"endZero",
                                  NotifyEvent::SessionEnd,
                                  {{"durationMs", "0"}},
                                  P{"专注结束", "本次专注已结束。"},
                                  P{"Focus finished", "This focus session has ended."}},
                      WordingCase{"endNegative",
                                  NotifyEvent::SessionEnd,
                                  {{"durationMs", "-60000"}},
                                  P{"专注结束", "本次专注已结束。"},
                                  P{"Focus finished", "This focus session has ended."}},
                      WordingCase{"endNotANumber",
                                  NotifyEvent::SessionEnd,
                                  {{"durationMs", "soon"}},
                                  P{"专注结束", "本次专注已结束。"},
                                  P{"Focus finished", "This focus session has ended."}},
                      WordingCase{"endNaN",
                                  NotifyEvent::SessionEnd,
                                  {{"durationMs", "nan"}},
                                  P{"专注结束", "本次专注已结束。"},
                                  P{"Focus finished", "This focus session has ended."}},
                      WordingCase{"blockedHostWins",
                                  NotifyEvent::Blocked,
                                  {{"host", "x.com"}, {"name", "Steam"}},
                                  P{"已拦截", "x.com 已被拦截。"},
                                  P{"Blocked", "x.com was blocked."}},
                      WordingCase{"blockedName",
                                  NotifyEvent::Blocked,
                                  {{"name", "Steam"}},
                                  P{"已拦截", "Steam 已被拦截。"},
                                  P{"Blocked", "Steam was blocked."}},
                      WordingCase{"blockedEmptyHostHidesName",
                                  NotifyEvent::Blocked,
                                  {{"host", ""}, {"name", "Steam"}},
                                  std::nullopt,
                                  std::nullopt},
                      WordingCase{"blockedNothing", NotifyEvent::Blocked, {}, std::nullopt, std::nullopt},
                      WordingCase{"blockedSuppressed",
                                  NotifyEvent::Blocked,
                                  {{"name", "Steam"}, {"suppressed", "3"}},
                                  P{"已拦截", "Steam 已被拦截（另有 3 次未提示）。"},
                                  P{"Blocked", "Steam was blocked (3 more since the last notice)."}},
                      WordingCase{"blockedSignedCount",
                                  NotifyEvent::Blocked,
                                  {{"name", "a"}, {"suppressed", "+2"}},
                                  P{"已拦截", "a 已被拦截（另有 2 次未提示）。"},
                                  P{"Blocked", "a was blocked (2 more since the last notice)."}},
                      WordingCase{"blockedNegativeCount",
                                  NotifyEvent::Blocked,
                                  {{"name", "a"}, {"suppressed", "-2"}},
                                  P{"已拦截", "a 已被拦截。"},
                                  P{"Blocked", "a was blocked."}},
                      WordingCase{"blockedUnreadableCount",
                                  NotifyEvent::Blocked,
                                  {{"name", "a"}, {"suppressed", " 2"}},
                                  P{"已拦截", "a 已被拦截。"},
                                  P{"Blocked", "a was blocked."}},
                      WordingCase{"placeholderTextStaysLiteral",
                                  NotifyEvent::Blocked,
                                  {{"name", "{count}"}, {"suppressed", "1"}},
                                  P{"已拦截", "{count} 已被拦截（另有 1 次未提示）。"},
                                  P{"Blocked", "{count} was blocked (1 more since the last notice)."}},
                      // A reason is the body unchanged, in English too.
                      WordingCase{"tamperReasonInEitherLanguage",
                                  NotifyEvent::Tamper,
                                  {{"reason", "系统时间被修改"}},
                                  P{"检测到异常", "系统时间被修改"},
                                  P{"Something changed", "系统时间被修改"}},
                      WordingCase{"tamperNoReason",
                                  NotifyEvent::Tamper,
                                  {{"reason", ""}},
                                  P{"检测到异常", "本次会话期间检测到系统更改。"},
                                  P{"Something changed", "A system change was detected during this session."}},
                      WordingCase{"unlockReasonInEitherLanguage",
                                  NotifyEvent::UnlockFailed,
                                  {{"reason", " 密码错误 {count}"}},
                                  P{"解锁失败", " 密码错误 {count}"},
                                  P{"Unlock failed", " 密码错误 {count}"}},
                      WordingCase{"unlockNoReason",
                                  NotifyEvent::UnlockFailed,
                                  {},
                                  P{"解锁失败", "解锁未成功。"},
                                  P{"Unlock failed", "The unlock did not go through."}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormatDuration, PhrasesInBothLanguages)
{
    struct Case {
        double ms;
        const char* zh;
        const char* en;
    };
    const double minute = 60000;
    const std::vector<Case> cases{
        {0, "不到一分钟", "less than a minute"},
        {-5, "不到一分钟", "less than a minute"},
        {std::nan(""), "不到一分钟", "less than a minute"},
        {std::numeric_limits<double>::infinity(), "不到一分钟", "less than a minute"},
        {29999, "不到一分钟", "less than a minute"},
        {30000, "1 分钟", "1 min"},
        {90000, "2 分钟", "2 min"},
        {59 * minute, "59 分钟", "59 min"},
        {59.5 * minute, "1 小时", "1 h"},
        {90 * minute, "1 小时 30 分", "1 h 30 min"},
        {(23 * 60 + 59) * minute, "23 小时 59 分", "23 h 59 min"},
        {86400000, "1 天", "1 d"},
        {90000000, "1 天 1 小时", "1 d 1 h"},
        {90060000, "1 天 1 小时", "1 d 1 h"},
        {(48 * 60 + 30) * minute, "2 天", "2 d"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NotifyWording::formatDuration(c.ms, zh), QString::fromUtf8(c.zh)) << c.ms;
        EXPECT_EQ(NotifyWording::formatDuration(c.ms, en), QString::fromUtf8(c.en)) << c.ms;
    }
    EXPECT_FALSE(NotifyWording::formatDuration(1e300, zh).isEmpty());
}

// A notifier on a boot clock the test moves by hand; every notice sent is kept.
class NotifierTest : public ::testing::Test {
protected:
    Notifier makeNotifier(NotifyPolicy policy = {}, Translator t = zh)
    {
        return Notifier(
            policy, t,
            [this](NotifyEvent event, const NotifyMessage& message) {
                sent.push_back({event, message});
            },
            [this] { return now; });
    }

    void advance(double seconds) { now += seconds; }

    double now = 1000;
    std::vector<std::pair<NotifyEvent, NotifyMessage>> sent;
};

TEST_F(NotifierTest, BlockedNoticesAreThrottled)
{
    struct Step {
        double advanceSeconds;
        bool sends;
        qint64 pendingAfter;
        const char* body; // of the notice sent at this step
    };
    const std::vector<Step> steps{
        {0, true, 0, "a.com 已被拦截。"},
        {10, false, 1, nullptr},
        {49.999, false, 2, nullptr},
        {1.001, true, 0, "a.com 已被拦截（另有 2 次未提示）。"}, // 61 s after the first
        {60, true, 0, "a.com 已被拦截。"},                       // exactly the interval
        {0, false, 1, nullptr},
    };
    Notifier notifier = makeNotifier();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        advance(steps[i].advanceSeconds);
        const std::size_t before = sent.size();
        EXPECT_EQ(notifier.notify(NotifyEvent::Blocked, {{"host", "a.com"}}), steps[i].sends) << "step " << i;
        EXPECT_EQ(notifier.pending(), steps[i].pendingAfter) << "step " << i;
        if (steps[i].sends) {
            ASSERT_EQ(sent.size(), before + 1) << "step " << i;
            EXPECT_EQ(sent.back().first, NotifyEvent::Blocked);
            EXPECT_EQ(sent.back().second.body, QString::fromUtf8(steps[i].body)) << "step " << i;
        } else {
            EXPECT_EQ(sent.size(), before) << "step " << i;
        }
    }
}

TEST_F(NotifierTest, PolicyAndEventSwitches)
{
    NotifyPolicy off;
    off.enabled = false;
    Notifier notifier = makeNotifier(off);
    EXPECT_FALSE(notifier.notify(NotifyEvent::SessionStart));
    EXPECT_FALSE(notifier.notify(NotifyEvent::Blocked, {{"name", "a"}}));
    EXPECT_EQ(notifier.pending(), 0);

    NotifyPolicy blockedOff;
    blockedOff.events[NotifyEvent::Blocked] = false;
    notifier.setPolicy(blockedOff);
    EXPECT_FALSE(notifier.notify(NotifyEvent::Blocked, {{"name", "a"}}));
    EXPECT_EQ(notifier.pending(), 0);
    EXPECT_TRUE(notifier.notify(NotifyEvent::Tamper));
    EXPECT_TRUE(sent.size() == 1 && sent[0].first == NotifyEvent::Tamper);
    EXPECT_EQ(notifier.policy(), blockedOff.normalized());
}

TEST_F(NotifierTest, SessionAndUnlockNoticesAreNeverHeldBack)
{
    Notifier notifier = makeNotifier();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(notifier.notify(NotifyEvent::SessionStart, {{"minutes", "25"}}));
        EXPECT_TRUE(notifier.notify(NotifyEvent::SessionEnd, {{"durationMs", "60000"}}));
        EXPECT_TRUE(notifier.notify(NotifyEvent::UnlockFailed));
    }
    EXPECT_EQ(sent.size(), 9u);
}

// The same tamper notice (kind and target) at most once per the policy's interval (60 s here); other
// kinds and targets have intervals of their own, and blocked notices are not counted by them.
TEST_F(NotifierTest, TamperNoticesAreSpacedByKindAndTarget)
{
    struct Step {
        double at; // seconds from the start
        const char* kind;
        const char* target;
        bool posted;
    };
    const std::vector<Step> steps{
        {0, "tamper-tool-blocked", "top", true},
        {0.5, "tamper-tool-blocked", "top", false},
        {1, "tamper-tool-blocked", "htop", true}, // another tool
        {1, "hosts-reverted", "", true},          // another kind
        {2, "hosts-reverted", "", false},
        {30, "tamper-tool-blocked", "top", false},
        {59.999, "tamper-tool-blocked", "top", false},
        {60, "tamper-tool-blocked", "top", true}, // exactly the interval
        {60.5, "tamper-tool-blocked", "htop", false},
        {61, "tamper-tool-blocked", "htop", true},
        {61, "hosts-reverted", "", true},
        {61, "clock-change", "", true},
        {62, "clock-change", "", false},
        {125, "tamper-tool-blocked", "top", true},
    };
    Notifier notifier = makeNotifier();
    const double start = now;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        now = start + step.at;
        const std::size_t before = sent.size();
        const bool posted = notifier.notify(
            NotifyEvent::Tamper, {{"kind", step.kind}, {"target", step.target}, {"reason", "反制工具被拦截"}});
        EXPECT_EQ(posted, step.posted) << "step " << i;
        EXPECT_EQ(sent.size(), before + (step.posted ? 1 : 0)) << "step " << i;
    }
    // Held-back tamper notices never reach a blocked notice's count.
    EXPECT_EQ(notifier.pending(), 0);
    EXPECT_TRUE(notifier.notify(NotifyEvent::Blocked, {{"name", "a"}}));
    EXPECT_EQ(sent.back().second.body, QStringLiteral("a 已被拦截。"));
}

TEST_F(NotifierTest, TamperSpacingFollowsThePolicy)
{
    NotifyPolicy fiveSeconds;
    fiveSeconds.blockedInterval = 5;
    Notifier notifier = makeNotifier(fiveSeconds);
    const NotifyPayload top{{"kind", "tamper-tool-blocked"}, {"target", "top"}};
    EXPECT_TRUE(notifier.notify(NotifyEvent::Tamper, top));
    advance(4);
    EXPECT_FALSE(notifier.notify(NotifyEvent::Tamper, top));
    advance(1);
    EXPECT_TRUE(notifier.notify(NotifyEvent::Tamper, top));
    advance(1);
    EXPECT_FALSE(notifier.notify(NotifyEvent::Tamper, top));
    notifier.resetThrottle();
    EXPECT_TRUE(notifier.notify(NotifyEvent::Tamper, top));
    // A tamper notice switched off is not remembered as sent.
    NotifyPolicy tamperOff = fiveSeconds;
    tamperOff.events[NotifyEvent::Tamper] = false;
    notifier.setPolicy(tamperOff);
    advance(10);
    EXPECT_FALSE(notifier.notify(NotifyEvent::Tamper, top));
    notifier.setPolicy(fiveSeconds);
    advance(1);
    EXPECT_TRUE(notifier.notify(NotifyEvent::Tamper, top));
}

TEST_F(NotifierTest, UnnamedBlockLeavesTheThrottleAlone)
{
    Notifier notifier = makeNotifier();
    EXPECT_FALSE(notifier.notify(NotifyEvent::Blocked, {{"host", ""}}));
    EXPECT_FALSE(notifier.notify(NotifyEvent::Blocked));
    EXPECT_EQ(notifier.pending(), 0);
    // Nothing was sent, so the next named block goes out at once.
    EXPECT_TRUE(notifier.notify(NotifyEvent::Blocked, {{"host", "a.com"}}));
    advance(1);
    EXPECT_FALSE(notifier.notify(NotifyEvent::Blocked, {{"host", ""}}));
    EXPECT_EQ(notifier.pending(), 1);
}

TEST_F(NotifierTest, CallersSuppressedValueNeverReachesTheWording)
{
    Notifier notifier = makeNotifier();
    EXPECT_TRUE(notifier.notify(NotifyEvent::Blocked, {{"host", "a.com"}, {"suppressed", "99"}}));
    EXPECT_EQ(sent.back().second.body, QStringLiteral("a.com 已被拦截。"));
}

TEST_F(NotifierTest, PolicyIntervalIsNormalisedAndNewOnesApplyToTheNextNotice)
{
    NotifyPolicy tiny;
    tiny.blockedInterval = 0.01; // raised to 1 s
    Notifier notifier = makeNotifier(tiny);
    EXPECT_EQ(notifier.policy().blockedInterval, 1);
    EXPECT_TRUE(notifier.notify(NotifyEvent::Blocked, {{"name", "a"}}));
    advance(0.5);
    EXPECT_FALSE(notifier.notify(NotifyEvent::Blocked, {{"name", "a"}}));

    NotifyPolicy hour;
    hour.blockedInterval = 7200; // lowered to 3600 s
    notifier.setPolicy(hour);
    EXPECT_EQ(notifier.pending(), 1);
    advance(3599);
    EXPECT_FALSE(notifier.notify(NotifyEvent::Blocked, {{"name", "a"}}));
    advance(1);
    EXPECT_TRUE(notifier.notify(NotifyEvent::Blocked, {{"name", "a"}}));
    EXPECT_EQ(sent.back().second.body, QStringLiteral("a 已被拦截（另有 2 次未提示）。"));
}

TEST_F(NotifierTest, TranslatorCanBeReplacedAndThrottleReset)
{
    Notifier notifier = makeNotifier();
    EXPECT_TRUE(notifier.notify(NotifyEvent::Blocked, {{"name", "a"}}));
    EXPECT_FALSE(notifier.notify(NotifyEvent::Blocked, {{"name", "a"}}));
    notifier.setTranslator(en);
    EXPECT_EQ(notifier.translator().locale(), Locale::En);
    EXPECT_EQ(notifier.pending(), 1);
    notifier.resetThrottle();
    EXPECT_EQ(notifier.pending(), 0);
    EXPECT_TRUE(notifier.notify(NotifyEvent::Blocked, {{"name", "a"}}));
    EXPECT_EQ(sent.back().second, (NotifyMessage{QStringLiteral("Blocked"), QStringLiteral("a was blocked.")}));
}

} // namespace
} // namespace tolvane
