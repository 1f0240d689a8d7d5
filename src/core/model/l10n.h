#pragma once

#include "model/locale.h"
#include "model/translator.h"

#include <map>

#include <QString>

namespace tolvane::L10n {

using Table = std::map<Locale, std::map<QString, QString>>;

// The 22 notification and duration texts in both languages, built once and read-only afterwards.
const Table& table();

inline Translator translator(Locale locale)
{
    return Translator(locale);
}

} // namespace tolvane::L10n
