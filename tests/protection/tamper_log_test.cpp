/*
 * Checks the tamper types and the bounded log that records them. The first test pins each type's
 * stored text, label and effect on a session; the fixture tests then record events under a fake
 * wall clock and read them back through recent(), last(), count() and summary(). Single events
 * also go through JSON and back. The final test uses a log of its own, shared by several threads.
 */
#include "protection/tamper_log.h"

#include "fake_clock.h"

#include <gtest/gtest.h>

#include <thread>

namespace tolvane {
namespace {

TEST(TamperType, StoredValuesLabelsAndSessionCompromise)
{
    struct Case {
        TamperType type;
        const char* stored;
        const char* label;
        bool compromises;
    };
    const std::vector<Case> cases = {
        {TamperType::ClockChange, "clock-change", "系统时间被修改", true},
        {TamperType::HostsReverted, "hosts-reverted", "hosts 文件被还原", true},
        {TamperType::UserSwitch, "user-switch", "切换了系统用户", true},
        {TamperType::Suspended, "suspended", "系统休眠", false},
        {TamperType::BlockedAppRestarted, "blocked-app-restarted", "被拦截的应用重新启动", false},
        {TamperType::TamperToolBlocked, "tamper-tool-blocked", "反制工具被拦截", false},
    };
    // This has to be an assertion that stops the test, because the loop indexes allCases() by the
    // position in this table. It also makes a newly added type fail here until it gets a row, and
    // the order of the rows must match the enumeration.
    ASSERT_EQ(allCases<TamperType>().size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(allCases<TamperType>()[i], c.type);
        EXPECT_EQ(storedValue(c.type), QString::fromLatin1(c.stored));
        EXPECT_EQ(enumFromStored<TamperType>(QString::fromLatin1(c.stored)), c.type);
        EXPECT_EQ(label(c.type), QString::fromUtf8(c.label));
        EXPECT_EQ(compromisesSession(c.type), c.compromises) << c.stored;
    }
    // Stored text is matched exactly: an underscore in place of the hyphen gives no value, not a
    // near match.
    EXPECT_FALSE(enumFromStored<TamperType>(u"clock_change"));
}

class TamperLogTest : public testing::Test {
protected:
    test::FakeClock clock;
    // Declared after clock because it is built from clock.wall(); members are constructed in order
    // of declaration and destroyed in reverse.
    TamperLog log{clock.wall()};
};

TEST_F(TamperLogTest, KeepsTheNewestFiftyNewestFirst)
{
    // One more than the log holds. Recording "51" pushes out "1", so the newest-first list runs
    // from "51" down to "2".
    for (int i = 1; i <= 51; ++i)
        log.record(TamperType::ClockChange, QString::number(i));
    EXPECT_EQ(log.count(), 50u);
    const std::vector<TamperEvent> recent = log.recent();
    EXPECT_EQ(recent.front().detail, QStringLiteral("51"));
    EXPECT_EQ(recent.back().detail, QStringLiteral("2"));
    EXPECT_EQ(log.last()->detail, QStringLiteral("51"));
}

TEST_F(TamperLogTest, EmptyLog)
{
    EXPECT_FALSE(log.last());
    EXPECT_TRUE(log.summary().empty());
    EXPECT_EQ(log.count(TamperType::Suspended), 0u);
}

TEST_F(TamperLogTest, SummaryCountsOnlyTypesWithEvents)
{
    for (int i = 0; i < 3; ++i)
        log.record(TamperType::ClockChange);
    log.record(TamperType::Suspended, label(TamperType::Suspended));
    // A type without events has no key at all, rather than a key with a count of zero.
    const std::map<TamperType, std::size_t> expected{{TamperType::ClockChange, 3}, {TamperType::Suspended, 1}};
    EXPECT_EQ(log.summary(), expected);
    EXPECT_EQ(log.count(TamperType::ClockChange), 3u);
    log.clear();
    EXPECT_EQ(log.count(), 0u);
}

TEST_F(TamperLogTest, EventsInTheSameInstantAreDistinct)
{
    // The clock is not advanced between the two records, so the times are equal and the id alone
    // tells the events apart.
    const TamperEvent first = log.record(TamperType::UserSwitch);
    const TamperEvent second = log.record(TamperType::UserSwitch);
    EXPECT_NE(first.id, second.id);
    EXPECT_EQ(first.at, second.at);
    EXPECT_EQ(first.at, clock.wallNow());
    EXPECT_EQ(log.recent(), (std::vector<TamperEvent>{second, first}));
}

TEST_F(TamperLogTest, JsonFormLeavesOutAMissingDetailAndReadsStrictly)
{
    const TamperEvent event = log.record(TamperType::HostsReverted);
    const QJsonObject json = event.toJson();
    EXPECT_EQ(json.keys(), (QStringList{"at", "id", "type"}));
    EXPECT_EQ(json.value("type"), QJsonValue(QStringLiteral("hosts-reverted")));
    EXPECT_EQ(TamperEvent::fromJson(json), event);
    QJsonObject unknown = json;
    unknown.insert(QStringLiteral("type"), QStringLiteral("hosts_reverted"));
    EXPECT_FALSE(TamperEvent::fromJson(unknown));
    QJsonObject noId = json;
    noId.remove(QStringLiteral("id"));
    EXPECT_FALSE(TamperEvent::fromJson(noId));
}

TEST(TamperLog, RecordsFromSeveralThreads)
{
    // Four threads make 200 records each, 800 in all, with a read after each one so that reads and
    // writes overlap. Whatever the interleaving, the log must end exactly full.
    TamperLog log;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&log] {
            for (int i = 0; i < 200; ++i) {
                log.record(TamperType::TamperToolBlocked);
                log.recent();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(log.count(), TamperLog::maxEvents);
}

} // namespace
} // namespace tolvane
