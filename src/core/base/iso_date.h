#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

namespace tolvane {

// Internet date-time in UTC, whole seconds: 2026-01-31T08:05:09Z.
QString formatIsoDate(const QDateTime& moment);

// Accepts YYYY-MM-DDTHH:MM:SS followed by Z or a +hh:mm / -hh:mm offset; nothing looser.
std::optional<QDateTime> parseIsoDate(QStringView text);

} // namespace tolvane
