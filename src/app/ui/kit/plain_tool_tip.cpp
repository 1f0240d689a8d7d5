/*
 * Both functions return the text untouched unless Qt::mightBeRichText() takes it for markup.
 */
#include "ui/kit/plain_tool_tip.h"

#include <QTextDocument>
#include <QTextDocumentFragment>

namespace tolvane {

QString plainToolTip(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    // The qt wrapper keeps this rich text, so the escaped entities show as characters.
    return QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>");
}

QString shownToolTipText(const QString& toolTip)
{
    if (!Qt::mightBeRichText(toolTip))
        return toolTip;
    return QTextDocumentFragment::fromHtml(toolTip).toPlainText();
}

} // namespace tolvane
