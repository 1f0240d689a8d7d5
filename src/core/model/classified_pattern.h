#pragma once

#include "model/enums.h"

#include <optional>

#include <QString>

namespace tolvane {

// Why a typed text can be no website rule: each would match no page.
enum class PatternFault {
    None,
    Empty,
    // A line break (two pasted lines) or another control character.
    ControlCharacter,
    // A name in another script that IDNA cannot write in ASCII.
    NoAsciiForm,
    // A space inside a domain.
    Whitespace,
    // Two dots in a row, or a leading one, in a domain or a wildcard's host.
    EmptyLabel,
    // A "%" escape in a host, which browsers decode before they report it.
    Escape,
    // A wildcard whose host has no base: "*.", "x*.", or no host at all before its path; a domain with
    // nothing before its "/" or ":"; a keyword read as a host no host is ("www.", "中文网..com").
    MatchesNothing,
};

// What the hosts file does for a usable pattern.
enum class HostsLines {
    // The name and, where it has one, its "www." form.
    Written,
    // A keyword or a glob: they reach only the browser extension, by their nature.
    None,
    // A domain the hosts file cannot hold (a "_" in it, a label beginning with "-").
    NotAName,
    // An IPv4 or IPv6 address: the hosts file maps names, never addresses.
    Address,
    // A whole top-level domain ("*.com"), which has no line of its own.
    TopLevel,
};

// A website pattern as typed, classified once on its way from the add drawer or an import to a rule: each
// step reads this value instead of trimming and detecting the text again.
struct ClassifiedPattern {
    // The text trimmed of white space and line breaks.
    QString trimmed;
    // What a rule stores: the trimmed text, or the host name an address reduces to.
    QString stored;
    // The type detected on what is stored.
    RuleType type = RuleType::Domain;
    // The stored pattern's ASCII form: its IDNA form for a domain or wildcard in another script, the text
    // itself when it is ASCII or a keyword (which needs none); no value for a name that has none.
    std::optional<QString> ascii;
    // Why a website rule cannot hold what is stored, or PatternFault::None.
    PatternFault fault = PatternFault::Empty;
    // Whether a website rule can hold what is stored: no fault.
    bool usable = false;
};

} // namespace tolvane
