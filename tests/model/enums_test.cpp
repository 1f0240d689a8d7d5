/*
 * Pins the texts under which enumeration cases are stored and the labels shown for them. One
 * helper takes the expected texts of an enumeration in case order and checks the conversion both
 * ways. Further tests refuse near misses of a stored text and compare single labels, descriptions
 * and shortcut digits. Since reading accepts exact matches only, a changed stored text would make
 * values written earlier unreadable.
 */
#include "model/block_mode.h"
#include "model/enums.h"
#include "model/locale.h"
#include "model/notify_policy.h"
#include "model/unlock_policy.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

// Walks the texts and allCases in step, so the list must follow the order of the enumeration: for
// AppTheme, cases[0] pairs with "dark" and cases[1] with "light". The size check is fatal because
// a longer list would index past the cases.
template <StoredEnum E>
void expectStoredValues(std::initializer_list<const char*> expected)
{
    const auto cases = allCases<E>();
    ASSERT_EQ(cases.size(), expected.size());
    std::size_t i = 0;
    for (const char* text : expected) {
        EXPECT_EQ(storedValue(cases[i]), QString::fromLatin1(text));
        // Reading gives an optional. An empty one equals no case, so a text that is not recognised
        // fails here.
        EXPECT_EQ(enumFromStored<E>(QString::fromLatin1(text)), cases[i]);
        ++i;
    }
}

} // namespace

TEST(Enumerations, StoredValuesInCaseOrder)
{
    ASSERT_NO_FATAL_FAILURE(expectStoredValues<AppTheme>({"dark", "light"}));
    ASSERT_NO_FATAL_FAILURE(expectStoredValues<ViewID>({"focus", "blocklist", "stats", "settings"}));
    ASSERT_NO_FATAL_FAILURE(expectStoredValues<ProtectionLevel>({"none", "regret", "strict"}));
    ASSERT_NO_FATAL_FAILURE(expectStoredValues<FocusMode>({"pomodoro", "oneoff", "schedule"}));
    ASSERT_NO_FATAL_FAILURE(expectStoredValues<FocusState>({"idle", "running", "break"}));
    // "break" is also stored for a FocusState and "focus" for a ViewID; the type argument decides
    // which enumeration a text is read as.
    ASSERT_NO_FATAL_FAILURE(expectStoredValues<FocusPhase>({"focus", "break"}));
    ASSERT_NO_FATAL_FAILURE(expectStoredValues<FocusSource>({"manual", "schedule"}));
    ASSERT_NO_FATAL_FAILURE(expectStoredValues<RuleType>({"domain", "wildcard", "keyword"}));
    ASSERT_NO_FATAL_FAILURE(expectStoredValues<BlocklistTab>({"websites", "apps"}));
    ASSERT_NO_FATAL_FAILURE(expectStoredValues<BlockKind>({"website", "app"}));
    ASSERT_NO_FATAL_FAILURE(expectStoredValues<Locale>({"zh-Hans", "en"}));
    ASSERT_NO_FATAL_FAILURE(expectStoredValues<BlockMode>({"exit", "frozen"}));
    ASSERT_NO_FATAL_FAILURE(
        expectStoredValues<NotifyEvent>({"sessionStart", "sessionEnd", "blocked", "tamper", "unlockFailed"}));
    ASSERT_NO_FATAL_FAILURE(expectStoredValues<UnlockMechanism>({"password", "text", "delay"}));
}

TEST(Enumerations, OnlyExactStoredValuesBuildACase)
{
    // Neither blanks nor letter case are forgiven, and an empty text gives no case instead of a
    // default.
    for (const char* text : {"Dark", " dark", "dark ", "", "DARK"})
        EXPECT_FALSE(enumFromStored<AppTheme>(QString::fromLatin1(text)).has_value()) << text;
    EXPECT_FALSE(enumFromStored<BlockMode>(QStringLiteral("Frozen")).has_value());
    EXPECT_FALSE(enumFromStored<Locale>(QStringLiteral("zh-hans")).has_value());
}

TEST(Enumerations, Labels)
{
    EXPECT_EQ(label(AppTheme::Dark), QStringLiteral("暗色"));
    EXPECT_EQ(label(AppTheme::Light), QStringLiteral("亮色"));
    EXPECT_EQ(toggled(AppTheme::Dark), AppTheme::Light);
    EXPECT_EQ(toggled(AppTheme::Light), AppTheme::Dark);

    EXPECT_EQ(label(ViewID::Blocklist), QStringLiteral("黑名单"));
    EXPECT_EQ(desc(ViewID::Focus), QStringLiteral("一次只做一件事 · 把注意力留给真正重要的"));
    EXPECT_EQ(desc(ViewID::Stats), QStringLiteral("拦截次数与专注时长趋势 · 示例数据"));
    EXPECT_EQ(desc(ViewID::Settings), QStringLiteral("严格模式 · 通知 · 拦截页文案"));
    EXPECT_EQ(eyebrow(ViewID::Stats), QStringLiteral("Telemetry"));
    EXPECT_EQ(eyebrow(ViewID::Settings), QStringLiteral("Configuration"));
    // The digit is the place in the case order counted from 1: Focus is first, Settings fourth.
    EXPECT_EQ(shortcutDigit(ViewID::Focus), QStringLiteral("1"));
    EXPECT_EQ(shortcutDigit(ViewID::Settings), QStringLiteral("4"));

    EXPECT_EQ(label(ProtectionLevel::None), QStringLiteral("关闭"));
    EXPECT_EQ(label(ProtectionLevel::Strict), QStringLiteral("严格"));
    EXPECT_EQ(label(FocusMode::Oneoff), QStringLiteral("单次专注"));
    EXPECT_EQ(tabLabel(FocusMode::Schedule), QStringLiteral("定时"));
    EXPECT_EQ(label(FocusState::Break), QStringLiteral("休息中"));
    EXPECT_EQ(label(RuleType::Keyword), QStringLiteral("关键字"));
    EXPECT_EQ(label(BlocklistTab::Apps), QStringLiteral("应用"));
    EXPECT_EQ(label(Locale::ZhHans), QStringLiteral("简体中文"));
    EXPECT_EQ(label(NotifyEvent::Tamper), QStringLiteral("异常提醒"));
    EXPECT_EQ(label(UnlockMechanism::Delay), QStringLiteral("等待倒计时"));
    EXPECT_EQ(detail(UnlockMechanism::Text), QStringLiteral("按原样抄写一段随机短语"));
    EXPECT_EQ(label(BlockMode::Frozen), QStringLiteral("冻结"));
    // Only the order of the two is fixed here, not the numbers behind it.
    EXPECT_GT(strictness(BlockMode::Frozen), strictness(BlockMode::Exit));
}
