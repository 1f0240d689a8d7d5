#pragma once

#include <QDateTime>

namespace tolvane {

// Whole seconds from `from` to `to`, to the nearest, halves away from zero: the count from `to` back to
// `from` is this one negated, so a session's end moved to now by the seconds between them leaves it no
// second. A tick a little early or late still counts the second it stands for.
qint64 secondsBetween(const QDateTime& from, const QDateTime& to);

// The same for two readings of the boot clock, in seconds. A span no session can reach (a damaged
// file's) is held to one that still converts.
qint64 secondsBetween(double from, double to);

} // namespace tolvane
