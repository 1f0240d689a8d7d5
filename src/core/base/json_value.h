#pragma once

#include "base/enum_cases.h"

#include <map>
#include <optional>
#include <vector>

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace tolvane {

// Reading one JSON value as a C++ type. Each reader yields no value when the JSON value does not have
// exactly the shape the type asks for; callers decide whether that costs a field or the whole record.
template <class T>
struct JsonRead;

template <class T>
std::optional<T> readJson(const QJsonValue& json)
{
    return JsonRead<T>::read(json);
}

// A record type reads itself through a static fromJson and writes itself through toJson.
template <class T>
concept JsonRecord = requires(const QJsonValue& json, const T& record)
{
    {
        T::fromJson(json)
        } -> std::same_as<std::optional<T>>;
    record.toJson();
};

template <>
struct JsonRead<bool> {
    static std::optional<bool> read(const QJsonValue& json)
    {
        if (!json.isBool())
            return std::nullopt;
        return json.toBool();
    }
};

// Integers: a JSON number with a whole value that fits 64 bits; 5.5, 1e30 and "5" are not integers.
// A JSON number whose value is whole and fits 64 bits, however it was written (5 and 5.0 alike).
inline std::optional<qint64> wholeNumber(const QJsonValue& json)
{
    // toInteger() gives its default back when the value is no whole 64-bit number: two defaults tell.
    const qint64 value = json.toInteger(0);
    if (!json.isDouble() || value != json.toInteger(1))
        return std::nullopt;
    return value;
}

// Integers: 5.5, 1e30 and "5" are not integers.
template <>
struct JsonRead<qint64> {
    static std::optional<qint64> read(const QJsonValue& json) { return wholeNumber(json); }
};

template <>
struct JsonRead<double> {
    static std::optional<double> read(const QJsonValue& json)
    {
        if (!json.isDouble())
            return std::nullopt;
        return json.toDouble();
    }
};

template <>
struct JsonRead<QString> {
    static std::optional<QString> read(const QJsonValue& json)
    {
        if (!json.isString())
            return std::nullopt;
        return json.toString();
    }
};

template <StoredEnum E>
struct JsonRead<E> {
    static std::optional<E> read(const QJsonValue& json)
    {
        if (!json.isString())
            return std::nullopt;
        return enumFromStored<E>(json.toString());
    }
};

template <JsonRecord T>
struct JsonRead<T> {
    static std::optional<T> read(const QJsonValue& json) { return T::fromJson(json); }
};

// Lists are all or nothing: the first entry that cannot be read fails the whole list.
template <class T>
struct JsonRead<std::vector<T>> {
    static std::optional<std::vector<T>> read(const QJsonValue& json)
    {
        if (!json.isArray())
            return std::nullopt;
        const QJsonArray array = json.toArray();
        std::vector<T> result;
        result.reserve(std::size_t(array.size()));
        for (const QJsonValue& entry : array) {
            std::optional<T> item = readJson<T>(entry);
            if (!item)
                return std::nullopt;
            result.push_back(std::move(*item));
        }
        return result;
    }
};

template <class T>
struct JsonRead<QList<T>> {
    static std::optional<QList<T>> read(const QJsonValue& json)
    {
        std::optional<std::vector<T>> list = readJson<std::vector<T>>(json);
        if (!list)
            return std::nullopt;
        return QList<T>(std::make_move_iterator(list->begin()), std::make_move_iterator(list->end()));
    }
};

template <class T>
struct JsonRead<std::map<QString, T>> {
    static std::optional<std::map<QString, T>> read(const QJsonValue& json)
    {
        if (!json.isObject())
            return std::nullopt;
        const QJsonObject object = json.toObject();
        std::map<QString, T> result;
        for (auto it = object.begin(); it != object.end(); ++it) {
            std::optional<T> item = readJson<T>(it.value());
            if (!item)
                return std::nullopt;
            result.emplace(it.key(), std::move(*item));
        }
        return result;
    }
};

template <class T>
struct JsonRead<std::optional<T>> {
    static std::optional<std::optional<T>> read(const QJsonValue& json)
    {
        std::optional<T> item = readJson<T>(json);
        if (!item)
            return std::nullopt;
        return std::optional<T>(std::move(item));
    }
};

// Writing: integers stay integers, enumerations write their stored value, records their object.
inline QJsonValue toJsonValue(bool value)
{
    return QJsonValue(value);
}
inline QJsonValue toJsonValue(qint64 value)
{
    return QJsonValue(value);
}
inline QJsonValue toJsonValue(double value)
{
    return QJsonValue(value);
}
inline QJsonValue toJsonValue(const QString& value)
{
    return QJsonValue(value);
}
QJsonValue toJsonValue(const char*) = delete; // would silently become a boolean

template <StoredEnum E>
QJsonValue toJsonValue(E value)
{
    return QJsonValue(storedValue(value));
}

template <JsonRecord T>
QJsonValue toJsonValue(const T& record)
{
    return QJsonValue(record.toJson());
}

template <class T>
QJsonValue toJsonValue(const std::vector<T>& list)
{
    QJsonArray array;
    for (const T& item : list)
        array.append(toJsonValue(item));
    return QJsonValue(array);
}

template <class T>
QJsonValue toJsonValue(const QList<T>& list)
{
    QJsonArray array;
    for (const T& item : list)
        array.append(toJsonValue(item));
    return QJsonValue(array);
}

} // namespace tolvane
