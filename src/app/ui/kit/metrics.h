#pragma once

#include <QEasingCurve>

class QVariantAnimation;

namespace tolvane {

// A timing curve with its duration, played by QVariantAnimation.
struct Motion {
    // Control points of the cubic Bézier from (0, 0) to (1, 1).
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    int durationMs = 0;

    QEasingCurve easing() const;
    // Sets the animation's duration and curve.
    void applyTo(QVariantAnimation& animation) const;
};

// Shared sizes in device-independent pixels (one design point is one pixel) and the two animation curves.
namespace Metrics {

inline constexpr int titleBarHeight = 44;
inline constexpr int statusBarHeight = 28;
inline constexpr int trafficLightInset = 72;
inline constexpr int sidebarWidth = 212;
inline constexpr int sidebarWidthCompact = 164;
inline constexpr int containerMax = 1280;
inline constexpr int narrowMax = 680;
inline constexpr int mainGutter = 36;
inline constexpr int mainTop = 24;
inline constexpr int mainBottom = 32;
inline constexpr int radiusSm = 4;
inline constexpr int radiusMd = 16;
inline constexpr int radiusLg = 24;
inline constexpr int radiusPill = 9999;
inline constexpr int controlHeight = 34;
inline constexpr int controlHeightSmall = 28;
inline constexpr int iconButton = 32;
inline constexpr int iconButtonSmall = 26;
inline constexpr int rowMinHeight = 44;
inline constexpr int settingsRowMinHeight = 48;
inline constexpr int drawerWidth = 380;
inline constexpr int dialogWidth = 440;
inline constexpr int ringSize = 200;
inline constexpr int ringStroke = 4;
inline constexpr int ringRadius = 92;

// State changes of controls and hover effects: curve (0.2, 0, 0, 1) over 150 ms.
const Motion& motion();
// The modal layer appearing or leaving: the same curve over 180 ms.
const Motion& drawerMotion();

} // namespace Metrics
} // namespace tolvane
