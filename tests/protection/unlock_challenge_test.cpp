/*
 * Tests the conditions that must be met before an unlock: a password, a copied phrase and a
 * waiting time, in whatever combination the policy asks for. A challenge is built from a policy
 * and a start time, and it reads no clock: the caller passes the current time to isComplete(),
 * describe() and remainingDelay(). The password and the phrase are remembered as flags once
 * satisfied, while the wait is worked out afresh from the time passed in. The remaining tests
 * cover how phrases are drawn and how a policy is normalised.
 */
#include "protection/unlock_challenge.h"

#include <gtest/gtest.h>

#include <set>

namespace tolvane {
namespace {

// Values are passed on unchecked, so a test can hand the challenge duplicates or numbers out of
// range and see what it makes of them.
UnlockPolicy policyOf(std::vector<UnlockMechanism> mechanisms, qint64 delay = 30, qint64 words = 6)
{
    UnlockPolicy policy;
    policy.mechanisms = std::move(mechanisms);
    policy.delaySeconds = delay;
    policy.textWords = words;
    return policy;
}

// Times are absolute, so tests add their offset to this non-zero origin; code that took a time for
// a duration would give wrong results.
constexpr double start = 500;

TEST(UnlockChallenge, DefaultPolicyNeedsThePassword)
{
    UnlockChallenge challenge(UnlockPolicy(), start);
    EXPECT_EQ(challenge.describe(start), QStringLiteral("还需：输入解锁密码"));
    EXPECT_FALSE(challenge.isComplete(start));
    challenge.markPasswordSatisfied();
    EXPECT_EQ(challenge.describe(start), QStringLiteral("可以解除"));
    EXPECT_TRUE(challenge.isComplete(start));
}

TEST(UnlockChallenge, StatusLineOfEveryPart)
{
    // The policy lists the delay first, yet the status line has a fixed order: password, phrase,
    // wait.
    const UnlockChallenge challenge(
        policyOf({UnlockMechanism::Delay, UnlockMechanism::Text, UnlockMechanism::Password}, 30), start);
    struct Case {
        double after;
        const char* expected;
    };
    // Seconds left are rounded up: after 0.8 s, 29.2 remain and show as 30, and after 29.5 s the
    // last half second shows as 1. The line therefore does not show a wait of zero while some time
    // is left.
    const std::vector<Case> cases = {
        {0, "还需：输入解锁密码 · 抄写解锁短语 · 等待 30 秒"},
        {0.8, "还需：输入解锁密码 · 抄写解锁短语 · 等待 30 秒"},
        {29.5, "还需：输入解锁密码 · 抄写解锁短语 · 等待 1 秒"},
        {30, "还需：输入解锁密码 · 抄写解锁短语 · 等待已结束"},
        {4000, "还需：输入解锁密码 · 抄写解锁短语 · 等待已结束"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(challenge.describe(start + c.after), QString::fromUtf8(c.expected)) << c.after;
}

TEST(UnlockChallenge, DelayOnlyIsCompleteOnceTheWaitIsOver)
{
    const UnlockChallenge challenge(policyOf({UnlockMechanism::Delay}, 10), start);
    EXPECT_FALSE(challenge.isComplete(start + 9.9));
    EXPECT_DOUBLE_EQ(challenge.remainingDelay(start + 4), 6);
    EXPECT_TRUE(challenge.isComplete(start + 10));
    EXPECT_EQ(challenge.describe(start + 10), QStringLiteral("还需：等待已结束"));
}

TEST(UnlockChallenge, WithoutTheDelayMechanismNothingIsWaitedFor)
{
    // The policy carries a delay of 600 s, but without the Delay mechanism that number has no
    // effect.
    const UnlockChallenge challenge(policyOf({UnlockMechanism::Password}, 600), start);
    EXPECT_EQ(challenge.remainingDelay(start), 0);
    EXPECT_TRUE(challenge.delayElapsed(start));
}

TEST(UnlockChallenge, PhraseComparisonIgnoresCaseAndWhiteSpaceOnly)
{
    UnlockChallenge challenge(policyOf({UnlockMechanism::Text}), start, QStringLiteral("安静 专注 清晨"));
    struct Case {
        QString typed;
        bool accepted;
    };
    // White space may vary in kind and amount, including the ideographic space U+3000, and may
    // surround the phrase. It still separates words, so running them together is refused, as is
    // added punctuation.
    const std::vector<Case> cases = {
        {QStringLiteral("安静专注清晨"), false},        {QStringLiteral("安静 专注, 清晨"), false},
        {QStringLiteral("安静 专注"), false},           {QStringLiteral("  安静   专注\t清晨 "), true},
        {QStringLiteral("安静\u3000专注\n清晨"), true},
    };
    for (const Case& c : cases) {
        // Each case needs its own copy, because an accepted phrase leaves textSatisfied set and
        // would spoil the cases after it.
        UnlockChallenge fresh = challenge;
        EXPECT_EQ(fresh.submitText(c.typed), c.accepted) << c.typed.toStdString();
        EXPECT_EQ(fresh.textSatisfied, c.accepted) << c.typed.toStdString();
    }

    UnlockChallenge latin(policyOf({UnlockMechanism::Text}), start, QStringLiteral("Caf\u00e9 Focus"));
    // The phrase has a single accented letter, the input a plain E followed by a combining accent,
    // so the two match only after Unicode normalisation and case folding.
    EXPECT_TRUE(latin.submitText(QStringLiteral("CAFE\u0301 focus"))) << "canonically equivalent and case-folded";
    EXPECT_FALSE(latin.submitText(QStringLiteral("wrong"))) << "a wrong phrase after a right one";
    // A wrong attempt returns false but does not take back an earlier success.
    EXPECT_TRUE(latin.textSatisfied);
    EXPECT_TRUE(latin.isComplete(start));
}

// The other parts done, a required phrase not yet copied (or copied wrongly) still holds the unlock back.
TEST(UnlockChallenge, ARequiredPhraseNotTypedLeavesItIncomplete)
{
    UnlockChallenge challenge(policyOf({UnlockMechanism::Password, UnlockMechanism::Text, UnlockMechanism::Delay}, 10),
                              start, QStringLiteral("安静 专注 清晨"));
    challenge.markPasswordSatisfied();
    EXPECT_FALSE(challenge.isComplete(start + 10));
    EXPECT_FALSE(challenge.submitText(QStringLiteral("安静 专注")));
    EXPECT_FALSE(challenge.isComplete(start + 4000));
    EXPECT_EQ(challenge.describe(start + 10), QStringLiteral("还需：抄写解锁短语 · 等待已结束"));
    EXPECT_TRUE(challenge.submitText(QStringLiteral("安静 专注 清晨")));
    EXPECT_TRUE(challenge.isComplete(start + 10));
}

TEST(UnlockChallenge, TextWithoutTheTextMechanismChangesNothing)
{
    UnlockChallenge challenge(policyOf({UnlockMechanism::Password}), start);
    // With no phrase required, any text is accepted, but the flag stays unset since nothing was
    // proven.
    EXPECT_TRUE(challenge.submitText(QStringLiteral("whatever")));
    EXPECT_FALSE(challenge.textSatisfied);
}

TEST(UnlockChallenge, PhraseIsDrawnFromTheWordListWithTheClampedLength)
{
    const QStringList& words = UnlockConstants::words();
    // The length asked for is clamped to 3 to 30 words: 1 becomes 3, 6 stays and 100 becomes 30.
    for (const auto& [asked, expected] : std::vector<std::pair<qint64, qsizetype>>{{1, 3}, {6, 6}, {100, 30}}) {
        const QStringList phrase = UnlockChallenge::makePhrase(asked).split(u' ');
        EXPECT_EQ(phrase.size(), expected) << asked;
        std::multiset<QString> seen;
        for (const QString& word : phrase) {
            EXPECT_TRUE(words.contains(word)) << word.toStdString();
            seen.insert(word);
            // Words must not repeat within a phrase; this one word is allowed to appear twice.
            EXPECT_LE(seen.count(word), word == QStringLiteral("取舍") ? 2u : 1u) << word.toStdString();
        }
    }
    // This compares random results, so it uses the longest phrase, where two equal draws are least
    // likely.
    EXPECT_NE(UnlockChallenge::makePhrase(30), UnlockChallenge::makePhrase(30));
}

TEST(UnlockChallenge, ConstructionNormalisesThePolicyAndKeepsAGivenPhrase)
{
    // The repeated mechanism collapses to one and 9999 s is cut to 600. The given phrase is kept
    // as it is, although its words are not in the list and their number does not match the policy.
    const UnlockChallenge challenge(policyOf({UnlockMechanism::Text, UnlockMechanism::Text}, 9999, 1), start,
                                    QStringLiteral("not from the list"));
    EXPECT_EQ(challenge.policy.mechanisms, std::vector<UnlockMechanism>{UnlockMechanism::Text});
    EXPECT_EQ(challenge.policy.delaySeconds, 600);
    EXPECT_EQ(challenge.phrase, QStringLiteral("not from the list"));
    EXPECT_EQ(UnlockChallenge(policyOf({}, 30, 4), start).phrase.split(u' ').size(), 4)
        << "a phrase exists without the text mechanism";
    EXPECT_FALSE(challenge.passwordSatisfied);
    EXPECT_FALSE(challenge.textSatisfied);
}

} // namespace
} // namespace tolvane
