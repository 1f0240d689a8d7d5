#pragma once

#include <vector>

#include <QString>
#include <QStringList>

namespace tolvane::Constants {

inline constexpr qint64 maxThemes = 20;
// User-perceived characters of a theme, a group or a schedule title: what an import keeps.
inline constexpr qint64 maxLabelLength = 24;
inline constexpr qint64 maxDurationOptions = 5;
inline constexpr qint64 minDurationOption = 1;
inline constexpr qint64 maxDurationOption = 120;
inline constexpr qint64 maxOneoffMinutes = 1440;
inline constexpr qint64 regretWindowSec = 60;
inline constexpr qint64 temporaryUnblockMinutes = 5;
// The block wall's texts travel in every message to the browser extension, whose frames are bounded.
inline constexpr qint64 maxWallMessageLength = 200;
inline constexpr qint64 maxWallSubtitleLength = 2000;

struct Shortcut {
    QString key;
    QString name;
    bool operator==(const Shortcut&) const = default;
};

// "日" ... "六", indexed by weekday number (0 = Sunday).
const QStringList& dayNames();
// The same names starting on Monday, for the statistics charts.
const QStringList& weekOrder();
const std::vector<Shortcut>& shortcuts();
const QStringList& suggestedProcesses();

} // namespace tolvane::Constants
