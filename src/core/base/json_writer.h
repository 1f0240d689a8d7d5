#pragma once

#include <utility>
#include <vector>

#include <QByteArray>
#include <QJsonValue>
#include <QString>

namespace tolvane {

struct JsonStyle {
    bool pretty = true;       // two-space indentation, one member per line
    bool escapeSlash = false; // "/" written as "\/"
};

// Renders a JSON tree as UTF-8: members sorted by name, integers without a fraction, no nulls added.
QByteArray writeJson(const QJsonValue& value, JsonStyle style = {});

// The value as writeJson writes it inside an object or array nested `depth` levels deep (the top
// object's members are at depth 1), without the final line break.
QByteArray writeJsonNested(const QJsonValue& value, JsonStyle style, int depth);

// The object writeJson writes for these members, from their values as writeJsonNested wrote them at
// depth 1: the same bytes, so a value that did not change need not be written again.
using JsonMemberText = std::pair<QString, QByteArray>;
QByteArray writeJsonObject(std::vector<JsonMemberText> members, JsonStyle style = {});

// Appends one string literal exactly as writeJson writes it (UTF-8, escapes, "/" as the style asks).
void appendJsonString(QByteArray& out, const QString& text, JsonStyle style = {});

} // namespace tolvane
