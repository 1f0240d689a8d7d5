#pragma once

#include <QStringList>

namespace tolvane::BlockedHosts {

// The host names to write for a list of website patterns, sorted and without duplicates. Keyword
// patterns give none (they reach only the browser extension). A wildcard pattern loses every "*." in it
// ("a.*.b.com" blocks "a.b.com"); one that still holds a "*" after that gives none. A name in another
// script is written in its ASCII (IDNA) form, and one final dot names the same host. Only names that pass
// the host-name check are kept, so every marked line maps exactly one host.
QStringList forPatterns(const QStringList& patterns);

} // namespace tolvane::BlockedHosts
