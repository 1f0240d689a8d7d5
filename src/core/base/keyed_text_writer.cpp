#include "base/keyed_text_writer.h"

namespace tolvane {

QByteArray KeyedTextWriter::stringText(const QString& text) const
{
    QByteArray out;
    out.reserve(text.size() + 2);
    appendJsonString(out, text, m_style);
    return out;
}

QByteArray KeyedTextWriter::stringListText(const QStringList& list) const
{
    // A member's value is one level deeper than the object, its items one more.
    JsonArrayWriter array(m_style, m_depth + 1);
    for (const QString& item : list)
        array.append(stringText(item));
    return array.take();
}

} // namespace tolvane
