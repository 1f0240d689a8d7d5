#pragma once

#include <QString>
#include <QStringList>

namespace tolvane::HostnameValidator {

// A plain lower-case host name: "a" to "z", digits, "." and "-" only, at most DomainName::maxLength
// characters, at least two dot-separated labels of 1 to DomainName::maxLabelLength characters, no label
// beginning or ending with "-", and not digits and dots only (an address). Nothing else may reach a line of
// the hosts file.
bool isValid(const QString& name);
// The entries that are not valid, in the given order, duplicates kept.
QStringList invalidEntries(const QStringList& names);

} // namespace tolvane::HostnameValidator
