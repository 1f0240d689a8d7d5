/*
 * Turns JSON values into UTF-8 text, compact or indented by two spaces a level, with object
 * members in ascending order of name. Writer walks a whole QJsonValue tree, while the functions on
 * JsonMemberText and JsonArrayWriter join values that are already serialised. Such a text is
 * inserted as it stands, so it must have been written in the same style and for the depth where it
 * will be placed. writeJson and writeJsonObject end a pretty text with a line break; the nested
 * forms do not.
 */
#include "base/json_writer.h"

#include "base/json_value.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QStringList>

namespace tolvane {

// Appends the text in quotes, escaping it byte by byte in UTF-8. This works because every byte of
// a multi-byte character is 0x80 or above and so matches no case below; such characters are copied
// as they are.
void appendJsonString(QByteArray& out, const QString& text, JsonStyle style)
{
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    const char* data = utf8.constData();
    const qsizetype size = utf8.size();
    qsizetype plainFrom = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        // char may be signed, and a byte from 0x80 up would then compare as less than 0x20.
        const auto byte = static_cast<unsigned char>(c);
        const char* escape = nullptr;
        char control[8];
        switch (c) {
        case '"':
            escape = "\\\"";
            break;
        case '\\':
            escape = "\\\\";
            break;
        case '/':
            escape = style.escapeSlash ? "\\/" : nullptr;
            break;
        case '\b':
            escape = "\\b";
            break;
        case '\f':
            escape = "\\f";
            break;
        case '\n':
            escape = "\\n";
            break;
        case '\r':
            escape = "\\r";
            break;
        case '\t':
            escape = "\\t";
            break;
        default:
            if (byte < 0x20) {
                std::snprintf(control, sizeof control, "\\u%04x", byte);
                escape = control;
            }
        }
        if (!escape)
            continue;
        // Runs of bytes that need no escape are copied in one go.
        out.append(data + plainFrom, i - plainFrom);
        out += escape;
        plainFrom = i + 1;
    }
    // The tail after the last escape. For a"b the loop has written a and \" and set plainFrom to
    // 2, which leaves b.
    out.append(data + plainFrom, size - plainFrom);
    out += '"';
}

namespace {

// What comes before a member or an item at `depth`: a line break and its indentation, in the pretty style.
// Written for every member of every rule, so the usual depths are cut from one text.
QByteArray lineBreak(JsonStyle style, int depth)
{
    static const QByteArray shallow = '\n' + QByteArray(64, ' ');
    if (!style.pretty)
        return QByteArray();
    const qsizetype size = 1 + qsizetype(depth) * 2;
    // Depth 2 needs 5 bytes, a line break and four spaces; the 65 bytes of `shallow` reach to
    // depth 32. The raw-data array does not own its bytes, which is fine because `shallow` is
    // static.
    return size <= shallow.size() ? QByteArray::fromRawData(shallow.constData(), size)
                                  : '\n' + QByteArray(size - 1, ' ');
}

// Serialises one value by recursion into a single buffer. `depth` is the level of the line the
// value starts on: its items go one level deeper and its closing bracket returns to that level.
class Writer {
public:
    explicit Writer(JsonStyle style)
        : m_style(style)
    {
    }

    void write(const QJsonValue& value, int depth)
    {
        switch (value.type()) {
        case QJsonValue::Null:
        // JSON has no undefined value, so it is written as null.
        case QJsonValue::Undefined:
            m_out += "null";
            break;
        case QJsonValue::Bool:
            m_out += value.toBool() ? "true" : "false";
            break;
        case QJsonValue::Double:
            writeNumber(value);
            break;
        case QJsonValue::String:
            writeString(value.toString());
            break;
        case QJsonValue::Array:
            writeArray(value.toArray(), depth);
            break;
        case QJsonValue::Object:
            writeObject(value.toObject(), depth);
            break;
        }
    }

    QByteArray take() { return std::move(m_out); }

private:
    void newline(int depth)
    {
        if (!m_style.pretty)
            return;
        m_out += '\n';
        m_out.append(qsizetype(depth) * 2, ' ');
    }

    void writeNumber(const QJsonValue& value)
    {
        // Whole numbers are written without a fraction, so integers read back as integers.
        if (const std::optional<qint64> whole = wholeNumber(value)) {
            m_out += QByteArray::number(*whole);
            return;
        }
        const double number = value.toDouble();
        // JSON cannot express infinity or NaN, so they become 0. Other numbers get the fewest
        // digits that read back as the same double, so 0.1 stays 0.1.
        m_out += std::isfinite(number) ? QByteArray::number(number, 'g', QLocale::FloatingPointShortest) : "0";
    }

    void writeString(const QString& text) { appendJsonString(m_out, text, m_style); }

    void writeArray(const QJsonArray& array, int depth)
    {
        // Without this an empty array would get a line break between its brackets in the pretty
        // style.
        if (array.isEmpty()) {
            m_out += "[]";
            return;
        }
        m_out += '[';
        bool first = true;
        for (const QJsonValue& item : array) {
            if (!first)
                m_out += ',';
            first = false;
            newline(depth + 1);
            write(item, depth + 1);
        }
        newline(depth);
        m_out += ']';
    }

    void writeObject(const QJsonObject& object, int depth)
    {
        if (object.isEmpty()) {
            m_out += "{}";
            return;
        }
        // QJsonObject keeps its members ordered by key; only an unordered one pays for a sort.
        if (!keysAscending(object)) {
            writeObjectSorted(object, depth);
            return;
        }
        m_out += '{';
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it != object.begin())
                m_out += ',';
            writeMember(it.key(), it.value(), depth);
        }
        newline(depth);
        m_out += '}';
    }

    static bool keysAscending(const QJsonObject& object)
    {
        // std::next needs at least one member; writeObject has already dealt with the empty
        // object.
        for (auto it = object.begin(), next = std::next(it); next != object.end(); ++it, ++next) {
            if (!(it.key() < next.key()))
                return false;
        }
        return true;
    }

    void writeObjectSorted(const QJsonObject& object, int depth)
    {
        QStringList keys = object.keys();
        std::sort(keys.begin(), keys.end());
        m_out += '{';
        for (const QString& key : keys) {
            // Comparing addresses tells the first element without a separate flag or counter.
            if (&key != &keys.front())
                m_out += ',';
            writeMember(key, object.value(key), depth);
        }
        newline(depth);
        m_out += '}';
    }

    void writeMember(const QString& key, const QJsonValue& value, int depth)
    {
        newline(depth + 1);
        writeString(key);
        m_out += m_style.pretty ? ": " : ":";
        write(value, depth + 1);
    }

    JsonStyle m_style;
    QByteArray m_out;
};

} // namespace

// The first line carries no indentation, so the result can follow a member's colon directly. For a
// member of an object at depth 1, pass depth 2.
QByteArray writeJsonNested(const QJsonValue& value, JsonStyle style, int depth)
{
    Writer writer(style);
    writer.write(value, depth);
    return writer.take();
}

QByteArray writeJsonObject(std::vector<JsonMemberText> members, JsonStyle style)
{
    QByteArray out = writeJsonObjectNested(std::move(members), style, 0);
    if (style.pretty)
        out += '\n';
    return out;
}

// Computes the length of what writeJsonObject would return, without building it. The two must
// change together.
qsizetype jsonObjectSize(const std::vector<JsonMemberText>& members, JsonStyle style)
{
    if (members.empty())
        return style.pretty ? 3 : 2;
    // "{" and "}", then for each member its name, the colon and its value; pretty, a line break and two
    // spaces before each member, a space after each colon, a line break before "}" and one after it.
    qsizetype size = style.pretty ? 4 : 2;
    // Only names are escaped here, as the values are finished text. Pretty, a single member "a"
    // with value 1 comes to 4 + (3 + 1 + 1 + 4) = 13, and one member adds no comma.
    for (const JsonMemberText& member : members) {
        QByteArray name;
        appendJsonString(name, member.first, style);
        size += name.size() + 1 + member.second.size() + (style.pretty ? 4 : 0);
    }
    return size + qsizetype(members.size()) - 1; // the commas
}

QByteArray writeJsonObjectNested(std::vector<JsonMemberText> members, JsonStyle style, int depth)
{
    if (members.empty())
        return QByteArrayLiteral("{}");
    // The vector was taken by value, so sorting does not disturb the caller's order.
    std::sort(members.begin(), members.end(),
              [](const JsonMemberText& a, const JsonMemberText& b) { return a.first < b.first; });
    const QByteArray memberBreak = lineBreak(style, depth + 1);
    // An estimate for reserve() only. Names are counted in UTF-16 units and before escaping, so
    // the text can turn out longer, which costs a reallocation and nothing else.
    qsizetype size = 4 + depth * 2;
    for (const JsonMemberText& member : members)
        size += member.first.size() + member.second.size() + memberBreak.size() + 8;
    QByteArray out;
    out.reserve(size);
    out += '{';
    for (const JsonMemberText& member : members) {
        if (&member != &members.front())
            out += ',';
        out += memberBreak;
        appendJsonString(out, member.first, style);
        out += style.pretty ? ": " : ":";
        out += member.second;
    }
    out += lineBreak(style, depth);
    out += '}';
    return out;
}

void JsonArrayWriter::reserve(qsizetype size)
{
    m_out.reserve(size);
}

JsonArrayWriter::JsonArrayWriter(JsonStyle style, int depth, qsizetype expectedSize)
    : m_itemBreak(lineBreak(style, depth + 1))
    , m_depth(depth)
    , m_pretty(style.pretty)
{
    m_out.reserve(expectedSize);
}

// Returns where the item starts in the finished text. The position stays right because later calls
// only add at the end: compact, appending 1 and then 22 returns 1 and 3, as in [1,22].
qsizetype JsonArrayWriter::append(QByteArrayView item)
{
    // An empty buffer means no item has been added yet, so the opening bracket is written with the
    // first one.
    m_out += m_out.isEmpty() ? '[' : ',';
    m_out += m_itemBreak;
    const qsizetype at = m_out.size();
    m_out += item;
    return at;
}

QByteArray JsonArrayWriter::take()
{
    // No append() took place, so there is no opening bracket to close.
    if (m_out.isEmpty())
        return QByteArrayLiteral("[]");
    // lineBreak looks at nothing in the style but `pretty`, so that flag is all the writer has to
    // keep.
    m_out += lineBreak(JsonStyle{.pretty = m_pretty}, m_depth);
    m_out += ']';
    return std::move(m_out);
}

QByteArray writeJson(const QJsonValue& value, JsonStyle style)
{
    Writer writer(style);
    writer.write(value, 0);
    QByteArray out = writer.take();
    if (style.pretty)
        out += '\n';
    return out;
}

} // namespace tolvane
