#pragma once

#include <optional>

#include <QString>
#include <QStringView>

namespace tolvane::DomainName {

// Whether every character is ASCII.
bool isAscii(QStringView text);
// The ASCII form of a host name or a host pattern, as resolvers compare names and browsers report them:
// labels in another script become their IDNA ("xn--") form, mapped and lower-cased as QUrl::toAce does
// ("Müller" and "müller" alike, the ideographic full stop as a dot). ASCII text comes back unchanged, and a
// label holding "*" keeps its text. None when a label with other characters has no IDNA form (white space, an
// empty label between two dots, more than 63 characters once encoded).
std::optional<QString> ascii(const QString& name);
// The Unicode form of a name: each ASCII "xn--" label decoded; one that does not decode stays as it is.
QString unicode(const QString& name);

} // namespace tolvane::DomainName
