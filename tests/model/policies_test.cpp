/*
 * Exercises how three policies and the settings holding them are read from JSON, brought into
 * range and written back. Reading a policy swaps a missing or mistyped member for its default but
 * keeps odd numbers; a separate normalized() step clamps, reorders and fills in. Settings runs
 * that second step itself while reading, so the same JSON can give different numbers by the two
 * routes. Round trips are therefore made on values the reader leaves alone, or on normalised ones.
 */
#include "decode_support.h"
#include "model/notify_policy.h"
#include "model/settings.h"
#include "model/tamper_policy.h"
#include "model/unlock_policy.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace tolvane;
using test::decoded;

TEST(NotifyPolicy, Decoding)
{
    // Reading fills the events map with all five entries, each on, even when the JSON names none.
    // A policy built in code starts with an empty map instead.
    const NotifyPolicy empty = decoded<NotifyPolicy>("{}");
    EXPECT_TRUE(empty.enabled);
    EXPECT_EQ(empty.blockedInterval, 60);
    EXPECT_EQ(empty.events.size(), 5u);
    for (const NotifyEvent event : allCases<NotifyEvent>())
        EXPECT_TRUE(empty.isOn(event));

    // The unknown name "nope" is dropped and the four events not named stay on, so the size is
    // still 5.
    const NotifyPolicy blockedOff = decoded<NotifyPolicy>(R"({"events": {"blocked": false, "nope": false}})");
    EXPECT_FALSE(blockedOff.isOn(NotifyEvent::Blocked));
    EXPECT_TRUE(blockedOff.isOn(NotifyEvent::Tamper));
    EXPECT_EQ(blockedOff.events.size(), 5u);

    // One non-boolean member spoils the whole events object.
    EXPECT_TRUE(decoded<NotifyPolicy>(R"({"events": {"blocked": "no", "tamper": false}})").isOn(NotifyEvent::Tamper));
    // A string is not parsed as a number and 0 is not taken as false: both members fall back to
    // their defaults, 60 and true.
    EXPECT_EQ(decoded<NotifyPolicy>(R"({"blockedInterval": "5", "enabled": 0})").blockedInterval, 60);
    EXPECT_TRUE(decoded<NotifyPolicy>(R"({"enabled": 0})").enabled);
    EXPECT_EQ(decoded<NotifyPolicy>(R"({"blockedInterval": 0})").blockedInterval, 0); // not clamped here
    // Only the wrong outer type makes the whole read fail; bad members never do in the cases
    // above.
    EXPECT_FALSE(NotifyPolicy::fromJson(test::json("[]")).has_value());
}

TEST(NotifyPolicy, Normalized)
{
    // The range is 1 to 3600 and a fraction inside it survives: 0 and -5 rise to 1, 99999 drops to
    // 3600, 2.5 stays.
    const std::pair<double, double> intervals[] = {{0, 1}, {-5, 1}, {99999, 3600}, {2.5, 2.5}};
    for (const auto& [stored, expected] : intervals) {
        NotifyPolicy policy;
        policy.blockedInterval = stored;
        EXPECT_EQ(policy.normalized().blockedInterval, expected) << stored;
    }
    NotifyPolicy policy;
    policy.enabled = false;
    policy.events[NotifyEvent::Blocked] = false;
    // Filling the map up to five entries must not overwrite a stored false, nor touch the enabled
    // flag.
    const NotifyPolicy normal = policy.normalized();
    EXPECT_FALSE(normal.enabled);
    EXPECT_EQ(normal.events.size(), 5u);
    EXPECT_FALSE(normal.isOn(NotifyEvent::Blocked));
    EXPECT_FALSE(policy.isOn(NotifyEvent::Blocked)); // isOn ignores `enabled`
}

TEST(NotifyPolicy, DefaultEncodesEmptyEventsAndBehavesAlikeAfterReading)
{
    const NotifyPolicy policy;
    EXPECT_TRUE(policy.toJson().value("events").toObject().isEmpty());
    // The empty map is written as an empty object and read back as five entries, so equality fails
    // although isOn answers the same. Comparisons need the normalised form on the other side.
    const NotifyPolicy back = *NotifyPolicy::fromJson(policy.toJson());
    EXPECT_FALSE(back == policy);
    EXPECT_TRUE(back == policy.normalized());
    ASSERT_NO_FATAL_FAILURE(test::expectRoundTrip(policy.normalized()));
}

TEST(UnlockPolicy, DecodingKeepsValuesUntilNormalized)
{
    using M = UnlockMechanism;
    struct Case {
        const char* json;
        std::vector<M> mechanisms;
        std::vector<M> normalized;
    };
    // The reader keeps repeats, order and an empty list; normalized() removes repeats, puts
    // Password before Delay and turns an empty list into Password. One unknown name such as "face"
    // discards the whole list, valid "text" included.
    const Case cases[] = {
        {"{}", {M::Password}, {M::Password}},
        {R"({"mechanisms": ["delay", "password", "delay"]})",
         {M::Delay, M::Password, M::Delay},
         {M::Password, M::Delay}},
        {R"({"mechanisms": []})", {}, {M::Password}},
        {R"({"mechanisms": ["text", "face"]})", {M::Password}, {M::Password}},
        {R"({"mechanisms": ["text"]})", {M::Text}, {M::Text}},
        {R"({"mechanisms": "text"})", {M::Password}, {M::Password}},
    };
    for (const Case& c : cases) {
        const UnlockPolicy policy = decoded<UnlockPolicy>(c.json);
        EXPECT_EQ(policy.mechanisms, c.mechanisms) << c.json;
        EXPECT_EQ(policy.normalized().mechanisms, c.normalized) << c.json;
    }
}

TEST(UnlockPolicy, NumbersAreClampedByNormalized)
{
    struct Case {
        const char* json;
        qint64 delay, words, normalDelay, normalWords;
    };
    // The ranges are 5 to 600 seconds and 3 to 30 words. A wrong type or a fraction gives the
    // default rather than a rounded value: 45.5 becomes 30, not 45.
    const Case cases[] = {
        {"{}", 30, 6, 30, 6},
        {R"({"delaySeconds": 1, "textWords": 0})", 1, 0, 5, 3},
        {R"({"delaySeconds": 10000, "textWords": 100})", 10000, 100, 600, 30},
        {R"({"delaySeconds": "45", "textWords": 4.5})", 30, 6, 30, 6},
        {R"({"delaySeconds": 45.5})", 30, 6, 30, 6},
    };
    for (const Case& c : cases) {
        const UnlockPolicy policy = decoded<UnlockPolicy>(c.json);
        EXPECT_EQ(policy.delaySeconds, c.delay) << c.json;
        EXPECT_EQ(policy.textWords, c.words) << c.json;
        EXPECT_EQ(policy.normalized().delaySeconds, c.normalDelay) << c.json;
        EXPECT_EQ(policy.normalized().textWords, c.normalWords) << c.json;
    }
    // 999 and 1 are out of range and Delay stands before Text, so a reader or writer that
    // normalised would change this value.
    ASSERT_NO_FATAL_FAILURE(
        test::expectRoundTrip(UnlockPolicy{{UnlockMechanism::Delay, UnlockMechanism::Text}, 999, 1}));
}

TEST(UnlockPolicy, WordList)
{
    const QStringList& words = UnlockConstants::words();
    // Asserted rather than expected, because the fixed indexes below need a list of this length.
    ASSERT_EQ(words.size(), 88);
    EXPECT_EQ(words.at(0), QStringLiteral("安静"));
    // The same word stands at 75 and 76 and both count towards the 88, so removing one would shift
    // every later index.
    EXPECT_EQ(words.at(75), QStringLiteral("取舍"));
    EXPECT_EQ(words.at(76), QStringLiteral("取舍"));
    EXPECT_EQ(words.at(87), QStringLiteral("后院"));
    EXPECT_EQ(words.filter(QStringLiteral("深呼吸")).size(), 1);
}

TEST(TamperPolicy, Decoding)
{
    EXPECT_TRUE(decoded<TamperPolicy>("{}") == TamperPolicy());
    // Fields fall back separately: "yes" is no boolean and leaves blockInstallers at false, while
    // the valid false beside it is taken.
    const TamperPolicy hostsOff = decoded<TamperPolicy>(R"({"watchHostsFile": false, "blockInstallers": "yes"})");
    EXPECT_FALSE(hostsOff.watchHostsFile);
    EXPECT_TRUE(hostsOff.detectClockChanges);
    EXPECT_FALSE(hostsOff.blockInstallers);
    TamperPolicy changed;
    changed.blockTimeChange = true;
    EXPECT_FALSE(changed == TamperPolicy());
    ASSERT_NO_FATAL_FAILURE(test::expectRoundTrip(changed));
    EXPECT_FALSE(TamperPolicy::fromJson(QJsonValue(true)).has_value());
}

TEST(Settings, EmptyObjectGivesTheDefaults)
{
    const Settings s = decoded<Settings>("{}");
    // A default Settings has an empty events map, so it must be normalised before it can equal one
    // that was read.
    Settings expected;
    expected.notifyPolicy = expected.notifyPolicy.normalized(); // reading always normalises
    EXPECT_TRUE(s == expected);
    EXPECT_EQ(s.wallMessage, QStringLiteral("访问已被拦截"));
    EXPECT_EQ(s.wallSubtitle, QStringLiteral("你把它放进黑名单，是为了先完成手头重要的事。"));
    EXPECT_EQ(s.penalty, 10);
    EXPECT_EQ(s.protectionDefault, ProtectionLevel::Regret);
    EXPECT_EQ(s.locale, systemDefaultLocale());
}

TEST(Settings, FieldsFallBackOneByOne)
{
    const Settings s = decoded<Settings>(R"({
        "penalty": -5, "protectionDefault": "hard", "locale": "fr", "sound": "no", "wallMessage": "",
        "launchAtLogin": true, "lockBlacklist": null, "notifyPolicy": [], "unlockPolicy": {"mechanisms": []},
        "tamperPolicy": {"blockTaskManager": true}, "locale": "en"})");
    // An integer penalty is kept even when negative; only a wrong type or a fraction brings back
    // the default 10.
    EXPECT_EQ(s.penalty, -5);
    EXPECT_EQ(s.protectionDefault, ProtectionLevel::Regret);
    EXPECT_TRUE(s.sound);
    // An empty string is a stored choice, so the default message does not return.
    EXPECT_EQ(s.wallMessage, QString());
    EXPECT_TRUE(s.launchAtLogin);
    EXPECT_FALSE(s.lockBlacklist);
    // A nested policy of the wrong type becomes the normalised default without failing the other
    // settings.
    EXPECT_TRUE(s.notifyPolicy == NotifyPolicy().normalized());
    EXPECT_EQ(s.unlockPolicy.mechanisms, std::vector<UnlockMechanism>{UnlockMechanism::Password});
    EXPECT_TRUE(s.tamperPolicy.blockTaskManager);
    EXPECT_EQ(decoded<Settings>(R"({"penalty": "10"})").penalty, 10);
    EXPECT_EQ(decoded<Settings>(R"({"penalty": 10.5})").penalty, 10);
    EXPECT_EQ(decoded<Settings>(R"({"locale": "fr"})").locale, systemDefaultLocale());
}

TEST(Settings, PoliciesAreNormalizedOnReading)
{
    const Settings s = decoded<Settings>(R"({"notifyPolicy": {"blockedInterval": 99999},
                                             "unlockPolicy": {"delaySeconds": 1, "mechanisms": ["delay", "text"]}})");
    EXPECT_EQ(s.notifyPolicy.blockedInterval, 3600);
    EXPECT_EQ(s.unlockPolicy.delaySeconds, 5);
    EXPECT_EQ(s.unlockPolicy.mechanisms, (std::vector<UnlockMechanism>{UnlockMechanism::Text, UnlockMechanism::Delay}));
    // The policy's own reader does not normalise.
    EXPECT_EQ(decoded<NotifyPolicy>(R"({"blockedInterval": 99999})").blockedInterval, 99999);
}

TEST(Settings, EffectiveNotifyPolicyTakesTheMasterSwitch)
{
    Settings s;
    s.notifications = false;
    // The master switch replaces the policy's own flag in both directions, and the result is
    // normalised too, so interval 0 comes out as 1.
    s.notifyPolicy.enabled = true;
    s.notifyPolicy.blockedInterval = 0;
    EXPECT_FALSE(s.effectiveNotifyPolicy().enabled);
    EXPECT_EQ(s.effectiveNotifyPolicy().blockedInterval, 1);
    s.notifications = true;
    s.notifyPolicy.enabled = false;
    EXPECT_TRUE(s.effectiveNotifyPolicy().enabled);
    // The effective policy is a changed copy; the stored one keeps its flag.
    EXPECT_FALSE(s.notifyPolicy.enabled);
}

TEST(Settings, PasswordIsNeverWritten)
{
    Settings s;
    s.unlockPassword = QStringLiteral("secret");
    const QJsonObject json = s.toJson();
    // The key is still written, with an empty string, and counts among the 14.
    EXPECT_EQ(json.value("unlockPassword"), QJsonValue(QString()));
    EXPECT_EQ(json.keys().size(), 14);
    // Reading does accept a password, spaces included.
    EXPECT_EQ(decoded<Settings>(R"({"unlockPassword": " legacy "})").unlockPassword, QStringLiteral(" legacy "));
    // The password would come back empty and the events filled in, so both are settled before the
    // round trip.
    Settings plain = s;
    plain.unlockPassword.clear();
    plain.notifyPolicy = plain.notifyPolicy.normalized();
    ASSERT_NO_FATAL_FAILURE(test::expectRoundTrip(plain));
}
