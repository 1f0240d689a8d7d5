#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

namespace tolvane {

// Moves a file that exists but cannot be used to "<name>.broken-<UTC time stamp>" in the same folder,
// so the next save cannot destroy what it held. Returns the new path, or no value when the move failed.
std::optional<QString> moveBrokenFileAside(const QString& path, const QDateTime& now = QDateTime::currentDateTimeUtc());

} // namespace tolvane
