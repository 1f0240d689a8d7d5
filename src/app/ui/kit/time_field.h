#pragma once

#include "ui/kit/input_chrome.h"

namespace tolvane {

// A time-of-day input: monospaced, 34 px high, no placeholder. Its owner normalises the text when it sees fit
// (for instance on focus loss) with normalize().
class TimeField : public InputChrome {
    Q_OBJECT
public:
    explicit TimeField(const QString& text = QString(), QWidget* parent = nullptr);

    // "HH:MM" of the minutes the text stands for ("9:5" → "09:05", "25:00" → "01:00", anything else "00:00").
    static QString normalize(const QString& text);
};

} // namespace tolvane
