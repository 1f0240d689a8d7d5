#pragma once

#include <QString>

namespace tolvane::AppPaths {

// All lower case, so that it is also a valid native-messaging host name.
QString bundleIdentifier();
// The product folder name.
QString appName();

// Computed on every call, so a changed home folder or environment is seen at once.
// $XDG_DATA_HOME/Tolvane, else ~/.local/share/Tolvane (the home of the user the process runs as).
QString supportDirectory();
QString stateFile();
QString credentialsFile();
QString statsFile();
QString scheduleOccurrencesFile();
QString logFile();
// The lock one running copy holds for its data folder.
QString instanceLockFile();
// TMPDIR when set and not empty, else $XDG_RUNTIME_DIR, else the system temporary folder.
QString socketPath();

// Joins folder and name with exactly one "/"; an empty folder gives the bare name.
QString appendPathComponent(const QString& folder, const QString& name);

// Creates the support folder (mode 0700) and its parents; failures are ignored.
void ensureSupportDirectory();

} // namespace tolvane::AppPaths
