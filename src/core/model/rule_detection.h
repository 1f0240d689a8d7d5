#pragma once

#include "model/classified_pattern.h"
#include "model/enums.h"

#include <QString>
#include <QStringList>

namespace tolvane::RuleDetection {

// The typed pattern trimmed, reduced to what a rule stores (reduceToHost; an IPv6 address to its bracketed
// form, "[2001:db8::1]"), its type (detect), its ASCII form (hasAsciiForm) and whether a rule can hold it
// (isUsablePattern, and if not, why), each found once. The add drawer and the import both read it.
ClassifiedPattern classify(const QString& typed);
// What the hosts file does for the classified pattern (HostsNames::forPattern, and why it writes nothing).
HostsLines hostsLines(const ClassifiedPattern& pattern);
// Domain, wildcard (any "*") or keyword, after trimming white space and line breaks; an IPv6 address is a
// domain.
RuleType detect(const QString& pattern);
// Whether a run of letters, digits or hyphens, a dot and a run of letters, digits, dots or hyphens
// occurs anywhere in the text or in its ASCII (IDNA) form, letters matched without regard to case.
bool looksLikeDomain(const QString& text);
// What a website rule stores for a typed pattern: the text trimmed of white space and line breaks,
// and, when that is an address (a scheme such as "https://", a user part such as "user:password@", or a
// host name or wildcard followed by a port, a path, a query or a fragment), its host name alone. Other
// texts stay as typed, and so does a glob over addresses ("*/watch?v=*", "*.video.com/shorts/*": a "*"
// after the host) and an address whose host is nothing but "*" and dots: a pattern is never widened.
QString reduceToHost(const QString& pattern);
// Whether a website rule can hold the pattern as reduceToHost() stored it: not empty, no control
// character (a NUL, a line break inside), an ASCII form (hasAsciiForm), and, when it is detected as a
// domain, no white space, no empty label (two dots in a row, a leading dot) and no "%" escape in its host,
// which no host name has as browsers report it. A wildcard's host (what precedes its path) has none of
// those either, is not empty and does not end in "*.": it would match no host.
bool isUsablePattern(const QString& stored);
// Whether a domain or wildcard pattern can be written as resolvers and browsers write names: ASCII, or
// labels in another script that have an IDNA form. A pattern without one would block nothing. Keywords
// need none.
bool hasAsciiForm(const QString& stored);
// Whether an application rule's name or process name can be matched: no control character.
bool isUsableName(const QString& text);
// One line telling the user how the typed pattern will match.
QString preview(const QString& pattern);
// The same for what a classified pattern stores.
QString preview(const ClassifiedPattern& pattern);
// Splits a typed exception list at ",", "，", space, tab, any line break and any other control character,
// so that no piece holds one; pieces are trimmed, not lower-cased or de-duplicated.
QStringList parseExceptions(const QString& text);

} // namespace tolvane::RuleDetection
