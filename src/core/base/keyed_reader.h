#pragma once

#include "base/json_value.h"

#include <QJsonObject>
#include <QString>

namespace tolvane {

// Counts, on the calling thread and while it lives, the members that tolerant reading replaced by
// their fallback although the document held a value for them. A loader uses it to keep the original
// file before the first save overwrites what the fallback dropped. Watches may nest.
class FallbackWatch {
public:
    FallbackWatch();
    ~FallbackWatch();
    FallbackWatch(const FallbackWatch&) = delete;
    FallbackWatch& operator=(const FallbackWatch&) = delete;

    int count() const { return m_count; }
    // The member of the first fallback this watch counted.
    const QString& firstMember() const { return m_firstMember; }
    // Counts one fallback, for the member of that name, in every watch of this thread.
    static void note(const QString& member);

private:
    FallbackWatch* m_outer;
    int m_count = 0;
    QString m_firstMember;
};

// The reading context of one JSON object. value() is the tolerant step every persisted record reads
// its fields through: a member that is missing, null or unreadable yields the caller's fallback, and
// nothing is reported. required() is the strict counterpart for records that must have a field.
class KeyedReader {
public:
    explicit KeyedReader(const QJsonObject& object)
        : m_object(object)
    {
    }

    template <class T>
    T value(const QString& key, T fallback) const
    {
        const auto it = m_object.constFind(key);
        if (it == m_object.constEnd() || it->isNull())
            return fallback;
        std::optional<T> read = readJson<T>(*it);
        if (read)
            return std::move(*read);
        FallbackWatch::note(key);
        return fallback;
    }

    // As value(), with a fallback that is made only when it is needed (a fresh identifier, say).
    template <class T, class MakeFallback>
    T valueOrElse(const QString& key, MakeFallback makeFallback) const
    {
        const auto it = m_object.constFind(key);
        if (it != m_object.constEnd()) {
            if (std::optional<T> read = readJson<T>(*it))
                return std::move(*read);
            if (!it->isNull())
                FallbackWatch::note(key);
        }
        return T(makeFallback());
    }

    template <class T>
    std::optional<T> required(const QString& key) const
    {
        const auto it = m_object.constFind(key);
        if (it == m_object.constEnd())
            return std::nullopt;
        return readJson<T>(*it);
    }

    // A member that may be left out: missing or null is "no value", a wrong type is a failure.
    template <class T>
    std::optional<std::optional<T>> optional(const QString& key) const
    {
        const auto it = m_object.constFind(key);
        if (it == m_object.constEnd() || it->isNull())
            return std::optional<T>();
        std::optional<T> read = readJson<T>(*it);
        if (!read)
            return std::nullopt;
        return std::optional<T>(std::move(read));
    }

    const QJsonObject& object() const { return m_object; }

private:
    QJsonObject m_object;
};

// Builds a JSON object; optional members without a value are left out, never written as null.
class KeyedWriter {
public:
    template <class T>
    KeyedWriter& set(const QString& key, const T& value)
    {
        m_object.insert(key, toJsonValue(value));
        return *this;
    }

    template <class T>
    KeyedWriter& set(const QString& key, const std::optional<T>& value)
    {
        if (value)
            m_object.insert(key, toJsonValue(*value));
        return *this;
    }

    KeyedWriter& setJson(const QString& key, const QJsonValue& value)
    {
        m_object.insert(key, value);
        return *this;
    }

    QJsonObject object() const { return m_object; }

private:
    QJsonObject m_object;
};

} // namespace tolvane
