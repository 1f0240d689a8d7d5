/*
 * Chooses between the two text languages from the system's preferred language tags.
 */
#include "model/locale.h"

#include <QLocale>

namespace tolvane {

QString label(Locale locale)
{
    return locale == Locale::ZhHans ? QStringLiteral("简体中文") : QStringLiteral("English");
}

Locale localeFromPreferredLanguages(const QStringList& tags)
{
    const QString first = tags.isEmpty() ? QStringLiteral("zh-Hans") : tags.first();
    // Only the first tag counts: "zh-TW" gives ZhHans, while "en-US" followed by "zh-CN" gives En.
    return first.startsWith(QStringLiteral("zh"), Qt::CaseSensitive) ? Locale::ZhHans : Locale::En;
}

Locale systemDefaultLocale()
{
    return localeFromPreferredLanguages(QLocale::system().uiLanguages());
}

} // namespace tolvane
