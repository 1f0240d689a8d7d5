#include "ui/shell/page_factory.h"

#include "ui/kit/view_header.h"
#include "ui/shell/wall_placeholder.h"
#include "ui/stats/stats_view.h"

namespace tolvane {

QWidget* createScreen(ViewID view, StateStore& store, QWidget* parent)
{
    // A screen that is not built yet shows its header alone.
    switch (view) {
    case ViewID::Focus:
        return new ViewHeader(ViewID::Focus, parent);
    case ViewID::Blocklist:
        return new ViewHeader(ViewID::Blocklist, parent);
    case ViewID::Stats:
        return new StatsView(store, {}, parent);
    case ViewID::Settings:
        return new ViewHeader(ViewID::Settings, parent);
    }
    return nullptr;
}

QWidget* createWall(StateStore& store, const WallActions& actions, QWidget* parent)
{
    return new WallPlaceholder(store, actions, parent);
}

} // namespace tolvane
