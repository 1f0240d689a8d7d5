#pragma once

#include <optional>
#include <vector>

#include <QDate>
#include <QString>
#include <QStringList>

namespace tolvane::StatsMath {

// The charts show at most this many days: the summary holds the last seven, oldest first.
inline constexpr qsizetype shownDays = 7;
inline constexpr double focusTrackHeight = 78.0;

// The most recent `shownDays` entries of a day list, oldest first.
std::vector<qint64> lastDays(const std::vector<qint64>& entries);
// max(1, the largest entry); an empty list counts as 1.
qint64 peakOf(const std::vector<qint64>& entries);
// How far a heat cell is mixed toward the warning colour, in per cent: 14 + 70 × n / peak rounded
// half away from zero; none for a day without blocks (drawn in the plain surface colour).
std::optional<int> heatPercent(qint64 count, qint64 peak);
// The filled height of a focus bar in the 78-point track; a negative entry draws nothing.
double focusBarHeight(qint64 minutes, qint64 peak);
// Hours with one decimal above a bar, or a single space for an empty day.
QString focusValueLabel(qint64 minutes);
// What a screen reader says of a bar after its day: the hours with their unit, zero for an empty day.
QString focusDescription(qint64 minutes);
// The width of a ranking bar in `available` points; a negative count draws nothing.
double rankBarWidth(double available, qint64 count, qint64 peak);
// The weekday name ("一" … "日") of each of `count` consecutive days ending with `today`, oldest first.
QStringList dayLabels(qsizetype count, const QDate& today);
// "周三 拦截 6 次".
QString heatTooltip(const QString& dayLabel, qint64 count);
// What a ranking row's number means, as its description: the blocks of the week the card covers.
QString rankDescription(qint64 count);
// "12%".
QString rateText(qint64 percent);

} // namespace tolvane::StatsMath
