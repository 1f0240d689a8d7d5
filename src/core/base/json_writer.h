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

} // namespace tolvane
