#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

namespace tolvane::ProcessTable {

// The raw output of "/bin/ps -axo pid,command" (every process, one line each, the pid right-aligned);
// none when ps could not be started, with the reason in `error`. The exit status is not looked at.
std::optional<QByteArray> read(QString* error = nullptr);

} // namespace tolvane::ProcessTable
