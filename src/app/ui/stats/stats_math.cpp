#include "ui/stats/stats_math.h"

#include "model/constants.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

namespace tolvane::StatsMath {

std::vector<qint64> lastDays(const std::vector<qint64>& entries)
{
    if (qsizetype(entries.size()) <= shownDays)
        return entries;
    return {entries.end() - shownDays, entries.end()};
}

qint64 peakOf(const std::vector<qint64>& entries)
{
    if (entries.empty())
        return 1;
    return std::max<qint64>(1, *std::max_element(entries.begin(), entries.end()));
}

std::optional<int> heatPercent(qint64 count, qint64 peak)
{
    // A negative count would mix below 0 %, which the colour mix clamps to the plain surface.
    if (count <= 0)
        return std::nullopt;
    return int(std::round(14.0 + 70.0 * double(count) / double(std::max<qint64>(1, peak))));
}

double focusBarHeight(qint64 minutes, qint64 peak)
{
    return std::max(0.0, focusTrackHeight * double(minutes) / double(std::max<qint64>(1, peak)));
}

QString focusValueLabel(qint64 minutes)
{
    if (minutes <= 0)
        return QStringLiteral(" ");
    // Rounded as C's "%.1f" rounds: the exact value, a tie to the even digit (75 minutes give 1.2), and
    // with a full stop whatever the locale. Qt's own formatting rounds ties away from zero.
    char text[32];
    const std::to_chars_result end =
        std::to_chars(std::begin(text), std::end(text), double(minutes) / 60.0, std::chars_format::fixed, 1);
    return QString::fromLatin1(text, end.ptr - text);
}

QString focusDescription(qint64 minutes)
{
    const QString hours = minutes <= 0 ? QStringLiteral("0") : focusValueLabel(minutes);
    return QStringLiteral("专注 ") + hours + QStringLiteral(" 小时");
}

double rankBarWidth(double available, qint64 count, qint64 peak)
{
    return std::max(0.0, available * double(count) / double(std::max<qint64>(1, peak)));
}

QStringList dayLabels(qsizetype count, const QDate& today)
{
    QStringList labels;
    for (qsizetype i = 0; i < count; ++i) {
        const QDate day = today.addDays(i - (count - 1));
        labels << Constants::weekOrder().at(day.dayOfWeek() - 1); // Qt counts Monday as 1
    }
    return labels;
}

QString heatTooltip(const QString& dayLabel, qint64 count)
{
    return QStringLiteral("周") + dayLabel + QStringLiteral(" 拦截 ") + QString::number(count) + QStringLiteral(" 次");
}

QString rankDescription(qint64 count)
{
    return QStringLiteral("本周 拦截 ") + QString::number(count) + QStringLiteral(" 次");
}

QString rateText(qint64 percent)
{
    return QString::number(percent) + u'%';
}

} // namespace tolvane::StatsMath
