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
namespace {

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
        m_out += std::isfinite(number) ? QByteArray::number(number, 'g', QLocale::FloatingPointShortest) : "0";
    }

    void writeString(const QString& text)
    {
        m_out += '"';
        const QByteArray utf8 = text.toUtf8();
        for (const char c : utf8) {
            const auto byte = static_cast<unsigned char>(c);
            switch (c) {
            case '"':
                m_out += "\\\"";
                break;
            case '\\':
                m_out += "\\\\";
                break;
            case '/':
                m_out += m_style.escapeSlash ? "\\/" : "/";
                break;
            case '\b':
                m_out += "\\b";
                break;
            case '\f':
                m_out += "\\f";
                break;
            case '\n':
                m_out += "\\n";
                break;
            case '\r':
                m_out += "\\r";
                break;
            case '\t':
                m_out += "\\t";
                break;
            default:
                if (byte < 0x20) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", byte);
                    m_out += escape;
                } else {
                    m_out += c;
                }
            }
        }
        m_out += '"';
    }

    void writeArray(const QJsonArray& array, int depth)
    {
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
