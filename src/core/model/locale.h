#pragma once

#include "base/enum_cases.h"

#include <QString>
#include <QStringList>

namespace tolvane {

// The language of notification texts and duration phrases; the rest of the interface is Chinese.
enum class Locale { ZhHans, En };

template <>
struct EnumCases<Locale> {
    static constexpr EnumTable<Locale, 2> values{{{Locale::ZhHans, "zh-Hans"}, {Locale::En, "en"}}};
};

QString label(Locale locale);

// Chinese when the first preferred language tag begins with "zh" (or there is none), else English.
Locale localeFromPreferredLanguages(const QStringList& tags);
Locale systemDefaultLocale();

} // namespace tolvane
