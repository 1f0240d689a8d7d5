#pragma once

#include "model/app_info.h"
#include "model/blocklist.h"
#include "model/focus_config.h"
#include "model/focus_schedule.h"
#include "model/settings.h"
#include "stats/stats_snapshot.h"
#include "transfer/transfer_section.h"
#include "transfer/unreadable_member.h"

#include <optional>
#include <vector>

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace tolvane {

// The content of an export file. `sections` only describes what was chosen at export time; reading
// and applying look at the six parts alone.
struct ExportBundle {
    static constexpr qint64 currentVersion = 1;
    static QString fileExtension() { return QStringLiteral("tolvane"); }

    qint64 version = currentVersion;
    QDateTime exportedAt;
    QString appVersion = AppInfo::version();
    std::vector<TransferSection> sections;
    std::optional<Settings> settings;
    std::optional<FocusConfig> focusConfig;
    std::optional<Blocklist> blocklist;
    std::optional<QStringList> themes; // only together with focusConfig
    std::optional<std::vector<FocusSchedule>> schedules;
    std::optional<StatsSnapshot> stats;

    // What reading found and could not take; never written. The first part, in canonical order, holding
    // a member of the wrong type (no part of such a file is to be imported), and the events of the
    // statistics that could not be read (left out one by one; the rest of the statistics is taken).
    std::optional<UnreadableMember> unreadable;
    qint64 unreadableEvents = 0;

    // No part at all; a part that is present but holds nothing still counts.
    bool isEmpty() const;

    // Strict at the top level: a missing or mistyped required key, an unknown section, an optional
    // part of the wrong type or a nested record that fails makes the whole bundle fail. Nested records
    // read their own fields tolerantly, and what they could not read is named in `unreadable`. The
    // version is not compared here.
    static std::optional<ExportBundle> fromJson(const QJsonValue& json);
    QJsonObject toJson() const;

    bool operator==(const ExportBundle&) const = default;
};

} // namespace tolvane
