/*
 * Pins down the wording and small decisions behind the settings screen by calling its text
 * functions directly, with no window or store. Each test feeds a state, a policy or a few flags to
 * functions of SettingsTexts or to the SettingsTab enum helpers and compares the result with an
 * exact string, tone or list. Where several inputs interact, a local Case table holds one
 * combination per row and a loop runs them, streaming part of the row into some failure messages.
 * The tests share no state, so their order does not matter.
 */
#include "fakes.h"
#include "ui/settings/settings_tab.h"
#include "ui/settings/settings_texts.h"

#include <gtest/gtest.h>

using namespace tolvane;
namespace T = tolvane::SettingsTexts;

namespace {

using M = UnlockMechanism;

TEST(SettingsTab, LabelsAndStoredValuesInOrder)
{
    const std::vector<std::pair<QString, QString>> expected{
        {"general", "通用"}, {"rules", "黑名单规则"}, {"shortcuts", "快捷键"}, {"help", "使用说明"}, {"about", "关于"}};
    const auto tabs = allCases<SettingsTab>();
    // The loop below indexes expected with positions from tabs, so a length mismatch has to end
    // the test here rather than read past the end.
    ASSERT_EQ(tabs.size(), expected.size());
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        EXPECT_EQ(storedValue(tabs[i]), expected[i].first);
        EXPECT_EQ(label(tabs[i]), expected[i].second);
        EXPECT_EQ(enumFromStored<SettingsTab>(expected[i].first), tabs[i]);
    }
    // The lookup from a stored value is exact: a different capital or an empty string yields no
    // tab instead of a default one.
    EXPECT_FALSE(enumFromStored<SettingsTab>(u"General"));
    EXPECT_FALSE(enumFromStored<SettingsTab>(u""));
}

// The forced flag and the session state decide together, and the protection level does not. A
// forced session in a break is locked even with Regret, while an unforced running one is open even
// with Strict; an idle state is never locked, whatever its flag.
TEST(SettingsTexts, StrictLockedFollowsTheForcedFlagOfAnActiveSession)
{
    struct Case {
        FocusState state;
        bool forced;
        ProtectionLevel protection;
        bool locked;
    };
    const std::vector<Case> cases{
        {FocusState::Idle, true, ProtectionLevel::Strict, false},
        {FocusState::Running, true, ProtectionLevel::Strict, true},
        {FocusState::Break, true, ProtectionLevel::Regret, true},
        {FocusState::Running, false, ProtectionLevel::Strict, false},
        {FocusState::Running, false, ProtectionLevel::None, false},
    };
    for (const Case& c : cases) {
        AppState state;
        state.focusSession.state = c.state;
        state.focusSession.forced = c.forced;
        state.focusSession.protection = c.protection;
        EXPECT_EQ(T::strictLocked(state), c.locked) << int(c.state) << c.forced;
    }
}

TEST(SettingsTexts, BlocklistLockHint)
{
    // The running session outranks the other two flags: here a password exists and the switch is
    // on, yet the hint speaks of the lock.
    EXPECT_EQ(T::blacklistLockHint(true, true, true), QStringLiteral("专注进行中 · 黑名单密码锁已锁定，不可修改。"));
    EXPECT_EQ(T::blacklistLockHint(false, true, true),
              QStringLiteral("已开启：黑名单的增删与开关都需要先输入解锁密码。"));
    EXPECT_EQ(T::blacklistLockHint(false, true, false),
              QStringLiteral("关闭时黑名单随时可改，仅专注进行中会临时锁定。"));
    // A missing password is reported before the switch is looked at, so the hint asks for a
    // password although the third flag says the switch is on.
    EXPECT_EQ(T::blacklistLockHint(false, false, true),
              QStringLiteral("需要先在上方设置解锁密码，否则开关没有可校验的密码。"));
}

TEST(SettingsTexts, UnlockHintListsTheMechanismsInPolicyOrder)
{
    // A default policy asks for the password alone, so its sentence names one mechanism.
    EXPECT_EQ(T::unlockHint(false, UnlockPolicy()),
              QStringLiteral("解除严格模式前需要：输入自定义密码。可多选，至少保留一项。"));
    EXPECT_EQ(T::unlockHint(false, UnlockPolicy{{M::Password, M::Delay}, 30, 6}),
              QStringLiteral("解除严格模式前需要：输入自定义密码，等待一段时间后才可解除。可多选，至少保留一项。"));
    EXPECT_EQ(T::unlockHint(false, UnlockPolicy{{M::Text}, 30, 6}),
              QStringLiteral("解除严格模式前需要：按原样抄写一段随机短语。可多选，至少保留一项。"));
    EXPECT_EQ(T::unlockHint(true, UnlockPolicy()), QStringLiteral("专注进行中 · 解锁方式已锁定，不可修改。"));
}

TEST(SettingsTexts, TamperHintCountsTheToolGroups)
{
    const QString rest =
        QStringLiteral(" 项：会话期间相关程序会被立即关闭，未保存的内容可能丢失。仅在你自己的设备上使用。");
    // One policy object gathers flags through the test, so the order of these steps matters.
    // Detecting clock changes and watching the hosts file do not count as tool groups: with both
    // on, the hint still says that nothing gets closed. The three block flags then raise the count
    // from 1 to 3.
    TamperPolicy policy;
    policy.detectClockChanges = true;
    policy.watchHostsFile = true;
    EXPECT_EQ(T::tamperHint(false, policy), QStringLiteral("关闭时只检测并记录，不会强制关闭任何程序。"));
    policy.blockTimeChange = true;
    EXPECT_EQ(T::tamperHint(false, policy), QStringLiteral("已开启 1") + rest);
    policy.blockInstallers = true;
    EXPECT_EQ(T::tamperHint(false, policy), QStringLiteral("已开启 2") + rest);
    policy.blockTaskManager = true;
    EXPECT_EQ(T::tamperHint(false, policy), QStringLiteral("已开启 3") + rest);
    // The lock text replaces the count even with all three groups on.
    EXPECT_EQ(T::tamperHint(true, policy), QStringLiteral("专注进行中 · 反制保护已锁定，不可修改。"));
}

TEST(SettingsTexts, PasswordHintAndClosingNote)
{
    EXPECT_EQ(T::passwordHint(false), QStringLiteral("密码由你自定义，开启严格模式后用于解锁。"));
    EXPECT_EQ(T::passwordHint(true), QStringLiteral("专注进行中 · 密码已锁定，不可修改。"));
    EXPECT_EQ(T::closingNote(15),
              QStringLiteral("严格模式期间会校验系统时间完整性：检测到时间被修改时，本次会话标记为异常，"
                             "完成不计入专注统计。提前终止需支付罚金 ¥15（微信 / 支付宝）。"));
}

// The draft is trimmed before it is judged, and its length is counted in characters as the reader
// sees them. "  abc  " has seven characters but counts as 3. The family emoji is five code points
// joined into one visible character, so with "xy" it also counts as 3, below the minimum of 4. A
// draft that is empty after trimming means clearing the password. That is refused when strict mode
// is forced, Password is among the mechanisms and a password exists; the last two rows drop one of
// these conditions each and get no notice.
TEST(SettingsTexts, PasswordDraftNotice)
{
    struct Case {
        QString draft;
        bool forced;
        std::vector<M> mechanisms;
        bool hasPassword;
        std::optional<QString> notice;
    };
    const QString tooShort = QStringLiteral("至少 4 个字符");
    const QString keep = QStringLiteral("严格模式开启时不能清除解锁密码，请先关闭严格模式。");
    const std::vector<Case> cases{
        {"a", false, {M::Password}, false, tooShort},
        {"  abc  ", false, {M::Password}, false, tooShort},
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467xy", false, {M::Password}, true, tooShort},
        {"abcd", false, {M::Password}, false, std::nullopt},
        {"", false, {M::Password}, true, std::nullopt},
        {"   ", true, {M::Password}, true, keep},
        {"", true, {M::Text, M::Password}, true, keep},
        {"", true, {M::Delay}, true, std::nullopt},
        {"", true, {M::Password}, false, std::nullopt},
    };
    for (const Case& c : cases) {
        Settings settings;
        settings.forcedFocus = c.forced;
        settings.unlockPolicy.mechanisms = c.mechanisms;
        EXPECT_EQ(T::passwordDraftNotice(c.draft, settings, c.hasPassword), c.notice) << c.draft.toStdString();
    }
}

// Pressing a mechanism adds it if absent and removes it if present, except that the last one left
// stays. The result follows the order Password, Text, Delay whatever the order before: {Delay,
// Password} with Text pressed gives {Password, Text, Delay}.
TEST(SettingsTexts, ToggledMechanismKeepsOneAndTheCanonicalOrder)
{
    struct Case {
        std::vector<M> before;
        M pressed;
        std::vector<M> after;
    };
    const std::vector<Case> cases{
        {{M::Password}, M::Password, {M::Password}},
        {{M::Delay}, M::Password, {M::Password, M::Delay}},
        {{M::Delay, M::Password}, M::Text, {M::Password, M::Text, M::Delay}},
        {{M::Password, M::Text}, M::Password, {M::Text}},
        {{M::Password, M::Text, M::Delay}, M::Text, {M::Password, M::Delay}},
    };
    for (const Case& c : cases) {
        // The delay of 1000 and the word count of 1 lie outside the accepted ranges on purpose, so
        // that a change of mechanisms also shows them brought back to 600 and 3.
        const UnlockPolicy after = T::toggledMechanism(UnlockPolicy{c.before, 1000, 1}, c.pressed);
        EXPECT_EQ(after.mechanisms, c.after);
        // The first row presses its sole mechanism and leaves the list as it was, so nothing is
        // asserted about its numbers.
        if (after.mechanisms != c.before) {
            EXPECT_EQ(after.delaySeconds, 600);
            EXPECT_EQ(after.textWords, 3);
        }
    }
}

// The three flags of helperStatus read as installed, running and in need of repair. No status at
// all looks the same as not installed, and the need for repair outranks whether the service runs,
// as the last two rows show.
TEST(SettingsTexts, HelperBadge)
{
    struct Case {
        std::optional<HelperStatus> status;
        QString label;
        T::Tone tone;
    };
    auto status = test::helperStatus;
    const std::vector<Case> cases{
        {std::nullopt, "未安装", T::Tone::Neutral},
        {status(false, false, false), "未安装", T::Tone::Neutral},
        {status(true, true, false), "已安装", T::Tone::Success},
        {status(true, false, false), "未运行", T::Tone::Attention},
        {status(true, true, true), "需修复", T::Tone::Attention},
        {status(true, false, true), "需修复", T::Tone::Attention},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(T::helperLabel(c.status), c.label);
        EXPECT_EQ(T::helperTone(c.status), c.tone) << c.label.toStdString();
    }
}

// The toast after an installation distinguishes the same conditions as the badge, but spells out
// the consequence. A mismatch with the current build is reported even though the service runs.
TEST(SettingsTexts, HelperInstalledToastSaysWhatIsMissing)
{
    auto status = test::helperStatus;
    EXPECT_EQ(T::helperInstalledToast(status(true, true, false)),
              QStringLiteral("已安装特权助手 · 之后的专注不再询问密码"));
    EXPECT_EQ(T::helperInstalledToast(status(true, false, false)),
              QStringLiteral("特权助手已安装，但服务未运行，专注仍会询问密码"));
    EXPECT_EQ(T::helperInstalledToast(status(true, true, true)),
              QStringLiteral("特权助手已安装，但与当前构建不一致，请修复"));
    EXPECT_EQ(T::helperInstalledToast(status(false, false, false)),
              QStringLiteral("特权助手未安装：安装后未找到它的文件"));
}

TEST(SettingsTexts, ExtensionTone)
{
    // The same status is changed step by step: stale is set while installed stays true, which
    // shows that it turns the Success tone into Attention.
    ExtensionStatus status;
    EXPECT_EQ(T::extensionTone(status), T::Tone::Neutral);
    status.installed = true;
    EXPECT_EQ(T::extensionTone(status), T::Tone::Success);
    status.stale = true;
    EXPECT_EQ(T::extensionTone(status), T::Tone::Attention);
}

TEST(SettingsTexts, TransferToasts)
{
    EXPECT_EQ(T::exportToast(1), QStringLiteral("已导出 1 个部分"));
    EXPECT_EQ(T::importToast({TransferSection::Stats}, false), QStringLiteral("已导入：统计数据"));
    EXPECT_EQ(T::importToast({TransferSection::Settings, TransferSection::Blocklist}, false),
              QStringLiteral("已导入：偏好设置、黑名单"));
    // The second flag adds the notice that strict mode was switched off for want of an unlock
    // password; the list of imported sections stays in front of it.
    EXPECT_EQ(T::importToast({TransferSection::Settings}, true),
              QStringLiteral("已导入：偏好设置 · 未设置解锁密码，已关闭严格模式"));
}

} // namespace
