/*
 * Fills whatever a caller left empty with the system clocks, a Qt timer and the global random
 * generator.
 */
#include "ui/focus/focus_seams.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTimer>

namespace tolvane {

FocusSeams FocusSeams::completed() const
{
    FocusSeams seams = *this;
    if (!seams.now)
        seams.now = systemWallClock;
    if (!seams.monotonic)
        seams.monotonic = systemMonotonicClock;
    if (!seams.later)
        seams.later = [](std::chrono::milliseconds delay, std::function<void()> work) {
            // With the application object as context, the work runs on that object's thread and is
            // dropped once the object is gone.
            QTimer::singleShot(delay, QCoreApplication::instance(), std::move(work));
        };
    if (!seams.draw)
        seams.draw = [] { return QRandomGenerator::global()->generateDouble(); };
    return seams;
}

} // namespace tolvane
