// The bridge's replies without a socket: a request in, the frame of its reply out.
#include "test_socket.h"

#include "extension/bridge_replies.h"
#include "log/log.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

using namespace tolvane;
using namespace tolvane::test;

namespace {

Message replyOf(BridgeReplies& replies, const Message& request)
{
    NativeMessaging::Decoder decoder;
    decoder.append(replies.replyFrame(request));
    const std::vector<Message> messages = decoder.drain();
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(decoder.pendingBytes(), 0);
    return messages.empty() ? Message() : messages.front();
}

ExtensionState stateOf(QStringList websites)
{
    ExtensionState state;
    state.blocking = true;
    state.websites = std::move(websites);
    state.remainingSec = 600;
    return state;
}

std::size_t tooLargeWarnings(const Log& log)
{
    const std::vector<LogEntry> entries = log.recent();
    return std::size_t(std::count_if(entries.begin(), entries.end(), [](const LogEntry& entry) {
        return entry.message == QStringLiteral("the block state is too large for one browser message");
    }));
}

} // namespace

// Each reply follows the state the provider gives at that request: one changed between two requests is
// served as it is now, and a reported block is checked against the patterns of now.
TEST(BridgeReplies, FollowTheStateOfEachRequest)
{
    ExtensionState state = stateOf({"alpha.beta"});
    std::vector<QString> reported;
    BridgeReplies replies;
    replies.configure([&] { return state; }, [&](const QString& host, const QString&) { reported.push_back(host); });

    EXPECT_EQ(replyOf(replies, msg({{"type", "get-state"}, {"id", "1"}})),
              msg({{"type", "state"}, {"state", state.toJson()}, {"id", "1"}}));
    EXPECT_EQ(replyOf(replies, msg({{"type", "blocked"}, {"host", "www.alpha.beta"}})),
              msg({{"type", "blocked-ack"}, {"blocked", true}}));
    state.remainingSec = 599;
    state.websites = {"gamma.delta"};
    EXPECT_EQ(replyOf(replies, msg({{"type", "hello"}})),
              msg({{"type", "welcome"}, {"host", "org.tolvane.app"}, {"version", "0.2.0"}, {"state", state.toJson()}}));
    EXPECT_EQ(replyOf(replies, msg({{"type", "blocked"}, {"host", "www.alpha.beta"}})),
              msg({{"type", "blocked-ack"}, {"blocked", false}}));
    EXPECT_EQ(replyOf(replies, msg({{"type", "blocked"}, {"host", "gamma.delta"}})),
              msg({{"type", "blocked-ack"}, {"blocked", true}}));
    EXPECT_EQ(reported, (std::vector<QString>{"www.alpha.beta", "gamma.delta"}));
}

// A state too large for one browser message is logged once while it lasts, and again once one that fits
// came between.
TEST(BridgeReplies, AStateTooLargeIsLoggedOnceWhileItLasts)
{
    QStringList many;
    for (int i = 0; i < 100000; ++i)
        many.push_back(QStringLiteral("site%1.example.com").arg(i));
    ExtensionState state = stateOf(many);
    Log log(std::nullopt);
    BridgeReplies replies(&log);
    replies.configure([&] { return state; }, nullptr);
    const Message tooLarge = msg({{"type", "error"}, {"error", "state too large"}});
    for (int i = 0; i < 3; ++i) {
        state.remainingSec -= 1;
        EXPECT_EQ(replyOf(replies, msg({{"type", "get-state"}})), tooLarge);
    }
    EXPECT_EQ(tooLargeWarnings(log), 1u);
    const ExtensionState large = state;
    state = stateOf({"alpha.beta"});
    EXPECT_EQ(replyOf(replies, msg({{"type", "get-state"}})), msg({{"type", "state"}, {"state", state.toJson()}}));
    state = large;
    EXPECT_EQ(replyOf(replies, msg({{"type", "get-state"}})), tooLarge);
    EXPECT_EQ(tooLargeWarnings(log), 2u);
}
