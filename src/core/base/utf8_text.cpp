/*
 * Decodes in one stateless pass, so a sequence cut short at the end counts as an error instead of
 * awaiting more bytes.
 */
#include "base/utf8_text.h"

#include <QStringDecoder>

namespace tolvane {

std::optional<QString> decodeUtf8Strictly(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace tolvane
