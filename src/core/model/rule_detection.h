#pragma once

#include "model/enums.h"

#include <QString>
#include <QStringList>

namespace tolvane::RuleDetection {

// Domain, wildcard (any "*") or keyword, after trimming white space and line breaks.
RuleType detect(const QString& pattern);
// Whether a run of letters, digits or hyphens, a dot and a run of letters, digits, dots or hyphens
// occurs anywhere in the text, letters matched without regard to case.
bool looksLikeDomain(const QString& text);
// What a website rule stores for a typed pattern: the text trimmed of white space and line breaks,
// and, when that is an address (a scheme such as "https://", or a host name or wildcard followed by a
// port, a path, a query or a fragment), its host name alone. Other texts stay as typed.
QString reduceToHost(const QString& pattern);
// One line telling the user how the typed pattern will match.
QString preview(const QString& pattern);
// Splits a typed exception list at ",", "，", space, tab and line feed; pieces are trimmed, not
// lower-cased or de-duplicated.
QStringList parseExceptions(const QString& text);

} // namespace tolvane::RuleDetection
