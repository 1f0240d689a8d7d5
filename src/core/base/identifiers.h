#pragma once

#include <QString>

namespace tolvane {

// A random (version 4) UUID as 36 upper-case characters, 8-4-4-4-12.
QString newUuidText();

// Identifiers of rules and schedules made in the screens: a one-letter kind prefix and the creation
// time in whole milliseconds since 1970 ("w1767225600000").
QString creationId(char prefix, qint64 millisecondsSinceEpoch);
QString creationId(char prefix);

} // namespace tolvane
