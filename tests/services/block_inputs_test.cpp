/*
 * Checks how an AppState is reduced to the inputs of the blocking engine and to the state served
 * to the browser extension, and how EngineSnapshot hands both over, also while another thread
 * reads. The tests start from one sample blocklist and change parts of it, so that comparing the
 * result with the unchanged one shows what counts. The last test carries one state through a chain
 * of changes and compares kept targets with freshly computed ones.
 */
#include "services/block_inputs.h"
#include "services/engine_snapshot.h"
#include "support/qt_printers.h"

#include <thread>

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

WebsiteRule site(const char* id, const char* pattern, bool enabled, QStringList exceptions = {})
{
    return {QString::fromLatin1(id), QString::fromUtf8(pattern), RuleType::Domain, {}, enabled, 0,
            std::move(exceptions)};
}

// The expectations below lean on the odd rows: site 4 repeats the pattern of site 1 with another
// exception, site 3 is disabled but has an exception, and app b is disabled.
AppState sample()
{
    AppState state;
    state.blocklist.websites = {site("1", "a.com", true, {QStringLiteral("x.a.com")}), site("2", "短视频", true),
                                site("3", "off.com", false, {QStringLiteral("m.off.com")}),
                                site("4", "a.com", true, {QStringLiteral("y.a.com")})};
    state.blocklist.apps = {{QStringLiteral("a"), QStringLiteral("QQ"), QStringLiteral("QQ.exe"), {}, true, 0},
                            {QStringLiteral("b"), QStringLiteral("X"), QStringLiteral("X.exe"), {}, false, 0}};
    return state;
}

} // namespace

TEST(BlockInputs, EnabledRulesInListOrder)
{
    const BlockInputs inputs = BlockInputs::from(sample());
    // Two enabled rules share a.com and both stay in the list; duplicates are not merged, and the
    // disabled off.com drops out.
    EXPECT_EQ(inputs.targets.websites,
              (QStringList{QStringLiteral("a.com"), QStringLiteral("短视频"), QStringLiteral("a.com")}));
    EXPECT_EQ(inputs.targets.apps, QStringList{QStringLiteral("QQ.exe")});
    EXPECT_FALSE(inputs.active);
    EXPECT_TRUE(inputs == BlockInputs::from(sample()));
}

TEST(BlockInputs, OnlyTargetsActivityAndTamperPolicyCount)
{
    const BlockInputs base = BlockInputs::from(sample());
    AppState hits = sample();
    hits.blocklist.websites[0].hits = 99;
    hits.blocklist.websites[0].group = QStringLiteral("工作");
    hits.blocklist.websites[2].pattern = QStringLiteral("changed.com"); // disabled
    hits.theme = AppTheme::Light;
    EXPECT_TRUE(BlockInputs::from(hits) == base);

    AppState reordered = sample();
    std::swap(reordered.blocklist.websites[0], reordered.blocklist.websites[1]);
    // The set of patterns is the same, but order is part of the comparison: a.com, 短视频, a.com
    // became 短视频, a.com, a.com.
    EXPECT_FALSE(BlockInputs::from(reordered) == base);

    AppState onBreak = sample();
    onBreak.focusSession.state = FocusState::Break;
    // A break belongs to the session, so blocking stays active through it.
    EXPECT_TRUE(BlockInputs::from(onBreak).active);

    AppState tamper = sample();
    tamper.settings.tamperPolicy.blockInstallers = true;
    EXPECT_FALSE(BlockInputs::from(tamper) == base);
}

TEST(ExtensionStateFrom, ServesTheSessionAndExceptions)
{
    AppState state = sample();
    state.focusSession.state = FocusState::Break;
    state.focusSession.remainingSec = 120;
    state.focusSession.protection = ProtectionLevel::Strict;
    state.settings.wallMessage = QString();
    const ExtensionState extension = extensionStateFrom(state);
    EXPECT_TRUE(extension.blocking);
    EXPECT_TRUE(extension.locked);
    EXPECT_EQ(extension.remainingSec, 120);
    EXPECT_EQ(extension.mode, QStringLiteral("pomodoro"));
    EXPECT_EQ(extension.wallMessage, QString());
    // Where two rules share a pattern, the later one's exceptions win: y.a.com of site 4, not
    // x.a.com of site 1.
    EXPECT_EQ(extension.exceptions.value(QStringLiteral("a.com")), QStringList{QStringLiteral("y.a.com")});
    // Unlike the targets, the exceptions include those of a disabled rule.
    EXPECT_EQ(extension.exceptions.value(QStringLiteral("off.com")), QStringList{QStringLiteral("m.off.com")});
    EXPECT_EQ(extension.exceptions.size(), 2);

    AppState idle = sample();
    idle.focusSession.protection = ProtectionLevel::Strict;
    idle.focusSession.mode = FocusMode::Oneoff;
    const ExtensionState idleState = extensionStateFrom(idle);
    EXPECT_FALSE(idleState.blocking);
    // Strict protection alone does not lock; it takes a session that is under way.
    EXPECT_FALSE(idleState.locked);
    EXPECT_EQ(idleState.mode, QStringLiteral("oneoff"));
    // Nothing here sets the remaining time, so this is what a default-made AppState holds.
    EXPECT_EQ(idleState.remainingSec, 1500);
}

TEST(EngineSnapshot, StartsIdleAndHandsOverCopies)
{
    EngineSnapshot snapshot;
    EXPECT_TRUE(snapshot.read() == BlockInputs());
    EXPECT_TRUE(snapshot.extensionState() == ExtensionState::idle());
    const BlockInputs inputs = BlockInputs::from(sample());
    // The writer below stores two different values and no third, so a read that equals neither
    // would be a mixture of both. The thread borrows the locals by reference and must be joined
    // before they go.
    std::thread reader([&] {
        for (int i = 0; i < 10000; ++i) {
            const BlockInputs seen = snapshot.read();
            EXPECT_TRUE(seen == BlockInputs() || seen == inputs);
        }
    });
    for (int i = 0; i < 1000; ++i)
        snapshot.update(i % 2 ? inputs : BlockInputs());
    // Settles the value that the read after the join has to see, whatever the loop ended on.
    snapshot.update(inputs);
    reader.join();
    EXPECT_TRUE(snapshot.read() == inputs);
    snapshot.updateExtension(extensionStateFrom(sample()));
    EXPECT_EQ(snapshot.extensionState().websites.size(), 3);
}

// Targets kept from one state to the next give what working them out afresh gives, after every kind of
// change to the blocklist and after changes elsewhere.
TEST(BlocklistTargets, KeptTargetsFollowEveryChangeOfTheBlocklist)
{
    // The changes build on each other, so their order and indexes matter: "site removed" erases
    // site 2, which "sites reordered" has moved to the front.
    const std::vector<std::pair<const char*, std::function<void(AppState&)>>> changes{
        {"nothing", [](AppState&) {}},
        {"session second", [](AppState& s) { s.focusSession.remainingSec -= 1; }},
        {"site added", [](AppState& s) { s.blocklist.websites.push_back(site("5", "b.com", true)); }},
        {"site switched off", [](AppState& s) { s.blocklist.websites[0].enabled = false; }},
        {"site switched on", [](AppState& s) { s.blocklist.websites[2].enabled = true; }},
        {"pattern edited", [](AppState& s) { s.blocklist.websites[1].pattern = QStringLiteral("c.com"); }},
        {"exception added", [](AppState& s) { s.blocklist.websites[3].exceptions << QStringLiteral("z.a.com"); }},
        {"sites reordered", [](AppState& s) { std::swap(s.blocklist.websites[0], s.blocklist.websites[1]); }},
        {"app switched on", [](AppState& s) { s.blocklist.apps[1].enabled = true; }},
        {"app renamed", [](AppState& s) { s.blocklist.apps[0].processName = QStringLiteral("QQ2.exe"); }},
        {"hits counted", [](AppState& s) { s.blocklist.websites[0].hits += 1; }},
        {"site removed", [](AppState& s) { s.blocklist.websites.erase(s.blocklist.websites.begin()); }},
        {"all removed", [](AppState& s) { s.blocklist = Blocklist{}; }},
    };
    AppState state = sample();
    BlocklistTargets kept;
    for (const auto& [name, change] : changes) {
        change(state);
        // The kept targets are carried over from the previous round and must follow the blocklist
        // after the change and before they are used.
        kept.follow(state.blocklist);
        EXPECT_TRUE(BlockInputs::from(state, kept) == BlockInputs::from(state)) << "after " << name;
        EXPECT_TRUE(extensionStateFrom(state, kept) == extensionStateFrom(state)) << "after " << name;
    }
}
