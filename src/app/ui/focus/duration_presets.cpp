/*
 * Changes a list of minutes and the value selected from it. The selection is a value, not a
 * position, so equal presets are all selected together.
 */
#include "ui/focus/duration_presets.h"

#include "model/constants.h"

#include <algorithm>

namespace tolvane {

namespace {

bool inRange(const std::vector<qint64>& values, qsizetype index)
{
    return index >= 0 && index < qsizetype(values.size());
}

} // namespace

bool DurationPresets::select(qsizetype index)
{
    if (!inRange(values, index))
        return false;
    selected = values[size_t(index)];
    return true;
}

bool DurationPresets::edit(qsizetype index, qint64 minutes, bool followsSelection)
{
    if (!inRange(values, index))
        return false;
    // With followsSelection the clamped number goes to both the selection and the list, so the two
    // stay equal.
    const qint64 w = clampedMinutes(minutes);
    if (followsSelection)
        selected = w;
    values[size_t(index)] = w;
    return true;
}

bool DurationPresets::remove(qsizetype index)
{
    // The last preset stays, so front() below has a value.
    if (values.size() <= 1 || !inRange(values, index))
        return false;
    // Compared before the erase moves the next preset to this index: removing a selected 45 from
    // 25, 45, 60 selects 25.
    const bool wasSelected = selected == values[size_t(index)];
    values.erase(values.begin() + index);
    if (wasSelected)
        selected = values.front();
    return true;
}

bool DurationPresets::add()
{
    if (qint64(values.size()) >= Constants::maxDurationOptions)
        return false;
    values.push_back(addValue);
    return true;
}

bool DurationPresets::isInRange(qsizetype index) const
{
    return inRange(values, index);
}

bool DurationPresets::isSelected(qsizetype index) const
{
    return inRange(values, index) && values[size_t(index)] == selected;
}

qint64 DurationPresets::clampedMinutes(qint64 minutes)
{
    return std::clamp(minutes, Constants::minDurationOption, Constants::maxDurationOption);
}

} // namespace tolvane
