/*
 * Decodes UTF-8 without letting malformed bytes through as replacement characters, and trims
 * blanks from both ends of a text.
 */
#include "enforcement/utf8_text.h"

#include <QStringDecoder>

namespace tolvane {

std::optional<QString> decodeUtf8Strictly(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // Decoding happens on conversion to QString, so hasError() means something only after this
    // line.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString trimSpacesAndTabs(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    // For " a b\t" this is mid(1, 3), "a b".
    return text.mid(begin, end - begin);
}

} // namespace tolvane
