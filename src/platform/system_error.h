#pragma once

#include <QString>

namespace tolvane {

// The C library's text for an errno value.
QString systemError(int error);
// "<what> <path>: <the text for error>", as a failed file call is reported.
QString systemError(const QString& what, const QString& path, int error);
// Whether a text the call above made says the disk (or the user's quota) has no room left.
bool reportsNoRoom(const QString& text);

} // namespace tolvane
