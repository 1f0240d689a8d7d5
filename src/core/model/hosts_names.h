#pragma once

#include <QString>
#include <QStringList>

// The host names the hosts file gets for a website pattern, apart from the file itself, so that the add
// drawer's preview and the hosts file read one rule.
namespace tolvane::HostsNames {

// The name trimmed of spaces and tabs and lower-cased, and its "www." form unless it begins with "www.",
// has no dot (a top-level label: "www.com" is a site of its own) or is digits and dots (an address, whose
// "www." form is no name of it); nothing for an empty name.
QStringList forDomain(const QString& domain);
// The names to write for one pattern: a wildcard loses every "*." in it ("a.*.b.com" blocks "a.b.com"),
// one that still holds a "*" after that gives none, and so does a keyword. A name in another script is
// written in its ASCII (IDNA) form, and one final dot names the same host. Only plain host names
// (DomainName::isPlainHostName) are kept, so every line maps exactly one host. Not sorted.
QStringList forPattern(const QString& pattern);

} // namespace tolvane::HostsNames
