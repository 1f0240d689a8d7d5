#pragma once

#include "model/enums.h"

#include <optional>

#include <QString>

namespace tolvane {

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
    // Whether a website rule can hold what is stored.
    bool usable = false;
};

} // namespace tolvane
