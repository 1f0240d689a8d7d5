#pragma once

#include "model/blocklist.h"
#include "model/enums.h"
#include "model/focus_config.h"
#include "model/focus_schedule.h"
#include "model/focus_session.h"
#include "model/settings.h"
#include "model/stat_event_record.h"
#include "model/stats.h"

#include <optional>
#include <vector>

#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

namespace tolvane {

// The whole persisted state of one user.
struct AppState {
    AppTheme theme = AppTheme::Dark;
    ViewID view = ViewID::Focus;
    Settings settings;
    FocusConfig focusConfig;
    QStringList themes = defaultThemes();
    std::vector<FocusSchedule> focusSchedules;
    FocusSession focusSession;
    Blocklist blocklist;
    Stats stats;
    std::vector<RecentBlock> recentBlocks; // newest first
    // The statistics events of ended sessions that the statistics file may not hold yet, written with the
    // end itself: the next start counts those it does not hold, by their ids. Not exported; left out of
    // the file while empty.
    std::vector<StatEventRecord> uncountedEnds;

    static QStringList defaultThemes();
    // The first-run state: sample schedules, rules and statistics.
    static AppState seeded();

    static std::optional<AppState> fromJson(const QJsonValue& json);
    QJsonObject toJson() const;

    bool operator==(const AppState&) const = default;
};

// What the block wall shows; never persisted.
struct WallPayload {
    QString label;
    BlockKind kind = BlockKind::Website;

    bool operator==(const WallPayload&) const = default;
};

} // namespace tolvane
