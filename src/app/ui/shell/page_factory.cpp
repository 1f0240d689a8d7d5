/*
 * Creates the window's screens and the block wall, and hands them what they need from outside: the
 * store, its clock and, for the wall, the ways out and the place where payments settle. Each call
 * builds a new widget and passes it `parent`.
 */
#include "ui/shell/page_factory.h"

#include "store/state_store.h"
#include "ui/blocklist/blocklist_view.h"
#include "ui/focus/focus_view.h"
#include "ui/kit/modal_host.h"
#include "ui/settings/settings_view.h"
#include "ui/stats/stats_view.h"
#include "ui/wall/block_wall.h"
#include "ui/wall/block_wall_flow.h"

namespace tolvane {

QWidget* createScreen(ViewID view, StateStore& store, QWidget* parent)
{
    switch (view) {
    case ViewID::Focus: {
        // Unlock waits are measured on the store's clock, whatever clock that is.
        FocusSeams seams;
        seams.monotonic = [&store] { return store.monotonicNow(); };
        return new FocusView(store, *ModalHost::of(parent), parent, seams);
    }
    case ViewID::Blocklist:
        return new BlocklistView(store, parent);
    case ViewID::Stats:
        return new StatsView(store, {}, parent);
    case ViewID::Settings:
        return new SettingsView(store, SettingsSeams::system(store), parent);
    }
    // Reached only by a value outside the cases above.
    return nullptr;
}

QWidget* createWall(StateStore& store, const WallActions& actions, QWidget* parent)
{
    BlockWallSeams seams;
    seams.payments = actions.payments;
    // Holds the store by reference, so the store must outlive the wall.
    seams.monotonic = [&store] { return store.monotonicNow(); };
    auto* wall = new BlockWall(store, parent, seams);
    wall->flow().onClose = actions.close;
    wall->flow().onTemporary = actions.temporaryRelease;
    return wall;
}

} // namespace tolvane
