/*
 * Runs a real child process against the store's app blocking and follows the result up to the
 * widgets. A forced session starts with the probe on the blocklist, the test waits for the process
 * to end and the store to publish a wall, then checks that entry both through WallDisplay and in a
 * BlockWall laid over a plain window.
 */
#include "../enforcement/probe_process.h"
#include "store/state_store.h"
#include "support/environment_fixture.h"
#include "support/qt_printers.h"
#include "support/wait.h"
#include "ui/kit/palette_context.h"
#include "ui/wall/block_wall.h"
#include "ui/wall/wall_display.h"
#include "ui/wall/wall_pieces.h"
#include "ui_support/widget_probe.h"

using namespace tolvane;

namespace {

class EngineWallTest : public test::EnvironmentFixture {};

} // namespace

TEST_F(EngineWallTest, AnApplicationStoppedDuringAForcedSessionOpensTheWallWithItsName)
{
    test::ProbeProcess probe;
    ASSERT_TRUE(probe.isRunning());
    AppState state;
    state.settings.forcedFocus = true;
    state.blocklist.apps = {{QStringLiteral("a1"), QStringLiteral("探针"), probe.name(), {}, true, 0}};
    StateStore& store = start(state);
    // The session asks only for Regret, which alone would offer Release; the Penalty actions
    // expected below therefore depend on forcedFocus, set before the store starts.
    store.startFocus(1500, FocusMode::Oneoff, QStringLiteral("学习"), ProtectionLevel::Regret);

    ASSERT_TRUE(test::waitUntil([&] { return !probe.isRunning(); }, 10000));
    ASSERT_TRUE(test::waitUntil([&] { return store.wall().has_value(); }));
    // The label is the process name, not the entry's other text, 探针. The ASSERT above guarantees
    // the optional holds a value before it is dereferenced.
    EXPECT_EQ(store.wall()->label, probe.name());
    EXPECT_EQ(store.wall()->kind, BlockKind::App);
    const WallDisplay display = WallDisplay::of(*store.wall(), store.state());
    EXPECT_EQ(display.targetLine, QStringLiteral("「") + probe.name() + QStringLiteral("」 在专注期间已被拦截"));
    EXPECT_EQ(display.badge, QStringLiteral("锁定"));
    EXPECT_EQ(display.actions, WallDisplay::Actions::Penalty);

    // The wall the window lays over it shows that name.
    QWidget root;
    root.resize(1000, 720);
    new PaletteContext(&root, Palette::dark());
    auto* wall = new BlockWall(store, &root);
    wall->resize(root.size());
    root.show();
    test::settle(&root);
    EXPECT_EQ(root.findChild<WallText*>(QStringLiteral("telemetryTarget"))->text(), probe.name());
    EXPECT_EQ(root.findChild<WallText*>(QStringLiteral("wallTitle"))->text(), QStringLiteral("应用已被拦截"));
    EXPECT_TRUE(root.findChild<QWidget*>(QStringLiteral("penaltyButton"))->isVisibleTo(&root));
}
