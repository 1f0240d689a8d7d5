/*
 * Doubles each ampersand, so "A & B" becomes "A && B".
 */
#include "ui/shell/menu_text.h"

namespace tolvane {

QString menuText(const QString& text)
{
    QString escaped = text;
    escaped.replace(u'&', QStringLiteral("&&"));
    return escaped;
}

} // namespace tolvane
