#pragma once

#include <optional>
#include <vector>

#include <QtGlobal>

namespace tolvane {

// The rules of an editable preset list and the value chosen from it (the break length or the one-off
// length). Each operation changes the pair in place and tells whether it changed anything; an index
// past the list (the list changed under a pending callback) changes nothing.
struct DurationPresets {
    std::vector<qint64>& values;
    qint64& selected;
    qint64 addValue;

    bool select(qsizetype index);
    // `followsSelection`: the selection moves with the edited preset. The owner decides it when editing
    // of that preset begins and again when the selection changes meanwhile, never from the values typed,
    // so a value passing through the selected number on the way does not drag the selection along.
    bool edit(qsizetype index, qint64 minutes, bool followsSelection);
    bool remove(qsizetype index);
    bool add();

    bool isInRange(qsizetype index) const;
    // Whether editing the preset at the index would take the selection with it, as judged now.
    bool isSelected(qsizetype index) const;
    static qint64 clampedMinutes(qint64 minutes);
};

} // namespace tolvane
