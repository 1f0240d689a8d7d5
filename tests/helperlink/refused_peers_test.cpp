/*
 * Checks how long a refused uid is remembered and which uids give way when the store is full.
 * Times are passed in by hand, so five seconds pass without waiting.
 */
#include "helperlink/refused_peers.h"

#include <gtest/gtest.h>

namespace tolvane::test {
namespace {

using namespace std::chrono_literals;

TEST(RefusedPeersTest, ARefusalIsRememberedForAWhileAndNotRenewed)
{
    RefusedPeers peers;
    const RefusedPeers::Clock::time_point start{};
    EXPECT_FALSE(peers.remembers(1000, start));
    peers.remember(1000, start);
    EXPECT_TRUE(peers.remembers(1000, start));
    EXPECT_TRUE(peers.remembers(1000, start + 4s));
    EXPECT_FALSE(peers.remembers(65534, start + 1s));
    // Only a new refusal after the check renews it; asking does not.
    EXPECT_FALSE(peers.remembers(1000, start + 5s));
    peers.remember(1000, start + 6s);
    EXPECT_TRUE(peers.remembers(1000, start + 10s));
    EXPECT_FALSE(peers.remembers(1000, start + 11s));
}

TEST(RefusedPeersTest, HoldsABoundedNumberOfUidsAndDropsTheOldestFirst)
{
    RefusedPeers peers;
    const RefusedPeers::Clock::time_point start{};
    const qint64 count = qint64(RefusedPeers::capacity);
    for (qint64 uid = 0; uid < count; ++uid)
        peers.remember(10000 + uid, start + std::chrono::milliseconds(uid));
    // The store is exactly full here, so uid 1 pushes out 10000, the earliest, and 10001 stays.
    peers.remember(1, start + 2s);
    EXPECT_TRUE(peers.remembers(1, start + 2s));
    EXPECT_FALSE(peers.remembers(10000, start + 2s));
    EXPECT_TRUE(peers.remembers(10001, start + 2s));
    EXPECT_TRUE(peers.remembers(10000 + count - 1, start + 2s));
    // Expired ones make room before any that still counts is dropped.
    peers.remember(2, start + 6s);
    // Uid 1 is 4 s old by now, still within the limit.
    EXPECT_TRUE(peers.remembers(1, start + 6s));
    EXPECT_TRUE(peers.remembers(2, start + 6s));
}

} // namespace
} // namespace tolvane::test
