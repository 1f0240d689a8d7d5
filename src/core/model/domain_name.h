#pragma once

#include <optional>

#include <QString>
#include <QStringView>

namespace tolvane::DomainName {

// The longest name a resolver looks up, in its ASCII form, and the longest label of one.
constexpr qsizetype maxLength = 253;
constexpr qsizetype maxLabelLength = 63;
// A text longer than this is taken for no name and not converted (a name that long would have to be mostly
// characters IDNA drops): conversion normalises, which takes time growing with the square of a run of
// combining marks.
constexpr qsizetype maxConvertedLength = 4 * maxLength;

// Whether every character is ASCII.
bool isAscii(QStringView text);
// Whether the text holds a character IDNA reads as a dot: the full stop, the ideographic one, or their
// full-width and half-width forms.
bool hasDot(QStringView text);
// The ASCII form of a host name or a host pattern, as resolvers compare names and browsers report them:
// labels in another script become their IDNA ("xn--") form, mapped and lower-cased as QUrl::toAce does
// ("Müller" and "müller" alike, the ideographic full stop as a dot). ASCII text comes back unchanged, and a
// label holding "*" keeps its text. None when a label with other characters has no IDNA form (white space, an
// empty label between two dots, more than maxLabelLength characters once encoded), and for a text beyond
// maxConvertedLength.
std::optional<QString> ascii(const QString& name);
// The Unicode form of a name: each ASCII "xn--" label decoded; one that does not decode stays as it is.
QString unicode(const QString& name);
// A plain lower-case host name as the hosts file holds one: "a" to "z", digits, "." and "-" only, at most
// maxLength characters, at least two dot-separated labels of 1 to maxLabelLength characters, no label
// beginning or ending with "-", and not digits and dots only (an address, which no resolver looks up).
bool isPlainHostName(QStringView name);
// Whether the text is "www." followed by stars alone ("www.*"): with its "www." taken off, as a host name
// loses it, such a host pattern would be every host.
bool isStarsAfterWww(QStringView text);
// A host pattern without its leading "*.", however many ("*.*.a.io" gives "a.io").
QStringView baseOfWildcards(QStringView pattern);
// Where the text after its first "://" begins, or -1.
qsizetype schemeEnd(QStringView text);
// The host of a typed address, host or pattern as names are compared, before its final dot is looked at:
// lower case, after its scheme, before its path and port, in its ASCII form where it has one (otherwise in
// one Unicode normal form), without one leading "www."; an IPv6 address in the form browsers report it.
QString comparedHost(const QString& raw);
// Whether the name is an IPv4 address in dotted form (four numbers of at most 255).
bool isIpv4Address(QStringView name);
// An IPv6 address, bare ("2001:db8::1") or in brackets as an address writes it ("[2001:DB8::1]", also with
// a port after them), in the bracketed, lower-case, shortest form browsers report it ("[2001:db8::1]"); none
// for any other text.
std::optional<QString> ipv6Literal(QStringView text);

} // namespace tolvane::DomainName
