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
// Whether a website rule can hold the pattern as reduceToHost() stored it: not empty, no control
// character (a NUL, a line break inside), and, when it is detected as a domain, no white space and no
// empty label between two dots, which no host name has.
bool isUsablePattern(const QString& stored);
// Whether an application rule's name or process name can be matched: no control character.
bool isUsableName(const QString& text);
// One line telling the user how the typed pattern will match.
QString preview(const QString& pattern);
// Splits a typed exception list at ",", "，", space, tab and line feed; pieces are trimmed, not
// lower-cased or de-duplicated.
QStringList parseExceptions(const QString& text);

} // namespace tolvane::RuleDetection
