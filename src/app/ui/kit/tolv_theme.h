#pragma once

#include <QColor>

namespace tolvane {

// The fixed base colours of one theme, from which its palette is derived.
struct TolvTheme {
    bool isDark = false;
    QColor blue;
    QColor red;
    QColor text1;
    QColor text2;
    QColor text3;
    QColor cardBg;
    QColor bgGray1;
    QColor bgGray2;
    QColor bgGray3;
    QColor shadow;
    QColor shadowLight;

    static const TolvTheme& light();
    static const TolvTheme& dark();

    QColor hairline() const;
    // The red moved 34 % toward the page background.
    QColor attention() const;
    QColor onBlue() const;

    bool operator==(const TolvTheme&) const = default;
};

} // namespace tolvane
