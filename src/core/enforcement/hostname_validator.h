#pragma once

#include <QString>
#include <QStringList>

namespace tolvane::HostnameValidator {

constexpr qsizetype maxLength = 253;
constexpr qsizetype maxLabelLength = 63;

// A plain lower-case host name: "a" to "z", digits, "." and "-" only, at most 253 characters, at least
// two dot-separated labels of 1 to 63 characters, no label beginning or ending with "-", and not digits
// and dots only (an address). Nothing else may reach a line of the hosts file.
bool isValid(const QString& name);
// The entries that are not valid, in the given order, duplicates kept.
QStringList invalidEntries(const QStringList& names);

} // namespace tolvane::HostnameValidator
