#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

namespace tolvane {

// The bytes as text when they are valid UTF-8 (a byte order mark is kept as a character, so the text
// encodes back to the same bytes); none otherwise.
std::optional<QString> decodeUtf8Strictly(const QByteArray& bytes);

} // namespace tolvane
