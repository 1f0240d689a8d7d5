#pragma once

#include <QByteArray>
#include <QJsonValue>

namespace tolvane {

struct JsonStyle {
    bool pretty = true;       // two-space indentation, one member per line
    bool escapeSlash = false; // "/" written as "\/"
};

// Renders a JSON tree as UTF-8: members sorted by name, integers without a fraction, no nulls added.
QByteArray writeJson(const QJsonValue& value, JsonStyle style = {});

// Appends one string literal exactly as writeJson writes it (UTF-8, escapes, "/" as the style asks).
void appendJsonString(QByteArray& out, const QString& text, JsonStyle style = {});

} // namespace tolvane
