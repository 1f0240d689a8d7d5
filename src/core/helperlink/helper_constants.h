#pragma once

#include "base/size_limits.h"

#include <chrono>

#include <QString>

// What the application and the helper daemon agree on.
namespace tolvane::HelperConstants {

// The bundle identifier followed by ".helper": the service's name everywhere.
QString label();
QString unitName();
// TOLVANE_HELPER_SOCKET when set and not empty, else "/run/<bundle identifier>.helper.sock".
QString socketPath();
QString binaryPath();
QString unitPath();
// The shipped files, relative to the installed prefix.
QString bundledBinaryRelativePath();
QString bundledUnitRelativePath();
// The name of the daemon executable in the build tree and in the prefix.
QString bundledBinaryName();

// The helper protocol version.
QString version();
constexpr unsigned binaryMode = 0755;
constexpr unsigned unitMode = 0644;
constexpr std::chrono::milliseconds callTimeout{5000};
// One list of names may not exceed this count, nor the characters the hosts file's block holds.
constexpr qsizetype maxHosts = SizeLimits::blockedHosts;
// A request holds such a list at most. Builds before took requests of ordinaryRequestBytes only, on both
// sides; the daemon reads one larger request at a time.
constexpr quint32 maxRequestBytes = SizeLimits::helperRequestBytes;
constexpr quint32 ordinaryRequestBytes = SizeLimits::messageBytes;
// A reply is a few hundred bytes.
constexpr quint32 maxReplyBytes = SizeLimits::messageBytes;

} // namespace tolvane::HelperConstants
