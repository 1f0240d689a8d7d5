#pragma once

#include <utility>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>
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
// The size of what writeJsonObject writes for these members, found without writing it.
qsizetype jsonObjectSize(const std::vector<JsonMemberText>& members, JsonStyle style = {});

// The object writeJsonNested writes at `depth`, from its members' values as it wrote them at depth + 1.
QByteArray writeJsonObjectNested(std::vector<JsonMemberText> members, JsonStyle style, int depth);

// Writes the array writeJsonNested writes at `depth`, item by item from the items' texts as it wrote them at
// depth + 1. Where each item stands in the text is known, so an array written later can copy it from there.
class JsonArrayWriter {
public:
    JsonArrayWriter(JsonStyle style, int depth, qsizetype expectedSize = 0);
    // Appends the item; returns where its text starts.
    qsizetype append(QByteArrayView item);
    void reserve(qsizetype size);
    QByteArray take();

private:
    QByteArray m_out;
    QByteArray m_itemBreak;
    int m_depth;
    bool m_pretty;
};

// Appends one string literal exactly as writeJson writes it (UTF-8, escapes, "/" as the style asks).
void appendJsonString(QByteArray& out, const QString& text, JsonStyle style = {});

} // namespace tolvane
