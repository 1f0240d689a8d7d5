#pragma once

#include "model/enums.h"

#include <optional>
#include <vector>

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace tolvane {

// Entries of the ranking and recent-block lists are read strictly: every key, right types.
struct TopSite {
    QString pattern;
    qint64 count = 0;

    static std::optional<TopSite> fromJson(const QJsonValue& json);
    QJsonObject toJson() const;
    bool operator==(const TopSite&) const = default;
};

struct TopApp {
    QString name;
    qint64 count = 0;

    static std::optional<TopApp> fromJson(const QJsonValue& json);
    QJsonObject toJson() const;
    bool operator==(const TopApp&) const = default;
};

struct RecentBlock {
    QString id;
    QString label;
    BlockKind kind = BlockKind::Website;
    QString time; // local "HH:MM" of the block; the date is not kept

    static RecentBlock create(const QString& label, BlockKind kind, const QString& time);

    static std::optional<RecentBlock> fromJson(const QJsonValue& json);
    QJsonObject toJson() const;
    bool operator==(const RecentBlock&) const = default;
};

// The statistics summary shown on the statistics screen; recomputed from the event log.
struct Stats {
    qint64 todayBlocks = 0;
    qint64 todaySavedMin = 0;
    qint64 blockRate = 0;
    std::vector<qint64> weekly = std::vector<qint64>(7, 0);       // oldest first, today last
    std::vector<qint64> focusMinutes = std::vector<qint64>(7, 0); // same seven days
    std::vector<TopSite> topSites;
    std::vector<TopApp> topApps;

    qint64 totalFocusMinutes() const;

    static std::optional<Stats> fromJson(const QJsonValue& json);
    QJsonObject toJson() const;
    bool operator==(const Stats&) const = default;
};

} // namespace tolvane
