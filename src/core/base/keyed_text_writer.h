#pragma once

#include "base/json_value.h"
#include "base/json_writer.h"

#include <optional>
#include <type_traits>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tolvane {

// Writes the text of a JSON object from a record's members: the bytes writeJsonNested writes, at `depth`,
// for the object KeyedWriter builds from the same members, without building that object first. A record
// saved by the hundred thousand (the rules of a blocklist) is written several times faster so. Optional
// members without a value are left out, as KeyedWriter leaves them out.
class KeyedTextWriter {
public:
    KeyedTextWriter(JsonStyle style, int depth)
        : m_style(style)
        , m_depth(depth)
    {
        m_members.reserve(8);
    }

    template <class T>
    KeyedTextWriter& set(const QString& key, const T& value)
    {
        m_members.emplace_back(key, valueText(value));
        return *this;
    }

    template <class T>
    KeyedTextWriter& set(const QString& key, const std::optional<T>& value)
    {
        if (value)
            m_members.emplace_back(key, valueText(*value));
        return *this;
    }

    QByteArray take() { return writeJsonObjectNested(std::move(m_members), m_style, m_depth); }

private:
    QByteArray stringText(const QString& text) const;
    QByteArray stringListText(const QStringList& list) const;

    template <class T>
    QByteArray valueText(const T& value) const
    {
        if constexpr (std::is_same_v<T, QString>)
            return stringText(value);
        else if constexpr (std::is_same_v<T, bool>)
            return value ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
        else if constexpr (std::is_same_v<T, qint64>)
            return QByteArray::number(value);
        else if constexpr (StoredEnum<T>)
            return stringText(storedValue(value));
        else if constexpr (std::is_same_v<T, QStringList>)
            return stringListText(value);
        else
            return writeJsonNested(toJsonValue(value), m_style, m_depth + 1);
    }

    JsonStyle m_style;
    int m_depth;
    std::vector<JsonMemberText> m_members;
};

} // namespace tolvane
