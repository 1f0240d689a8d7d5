/*
 * Finds and installs the Simplified Chinese `qtbase` catalogue for a running application.
 */
#include "ui/shell/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tolvane::QtTranslations {

QString folder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

QTranslator* install(QCoreApplication& app)
{
    auto* translator = new QTranslator(&app);
    const QLocale chinese(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
    // Installation is tried only after a successful load. Either failure deletes the translator at
    // once instead of leaving it to `app` until exit.
    if (!translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"), folder()) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}

} // namespace tolvane::QtTranslations
