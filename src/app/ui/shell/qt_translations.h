#pragma once

#include <QString>

class QCoreApplication;
class QTranslator;

namespace tolvane {

// Qt's own texts (the file dialogs, a text field's context menu, the buttons of Qt's dialogs) in the
// interface's language. The interface is Simplified Chinese whatever the system's locale, and the language
// setting chooses the notification texts only, so these texts are Simplified Chinese too.
namespace QtTranslations {

// The folder Qt reports for its translations.
QString folder();
// Installs Qt's Simplified Chinese catalogue from folder() into `app`, which owns it; null when that
// catalogue is missing (Qt's texts stay in English then).
QTranslator* install(QCoreApplication& app);

} // namespace QtTranslations
} // namespace tolvane
