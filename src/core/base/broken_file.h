#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

namespace tolvane {

// Moves a file that exists but cannot be used to "<name>.broken-<UTC time stamp>" in the same folder,
// so the next save cannot destroy what it held. Returns the new path, or no value when the move failed.
std::optional<QString> moveBrokenFileAside(const QString& path, const QDateTime& now = QDateTime::currentDateTimeUtc());

// As moveBrokenFileAside, but copies: for a file that was read with losses and is still in use, so a
// crash before the next save does not cost what could be read.
std::optional<QString> copyBrokenFileAside(const QString& path, const QDateTime& now = QDateTime::currentDateTimeUtc());

} // namespace tolvane
