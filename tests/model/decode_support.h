#pragma once

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tolvane::test {

inline QJsonValue json(const char* text)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text));
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

// Decodes a record from a JSON text, failing the test when the record does not decode.
template <class T>
T decoded(const char* text)
{
    const std::optional<T> record = T::fromJson(json(text));
    EXPECT_TRUE(record.has_value()) << text;
    return record.value_or(T());
}

// Writing a record and reading it back gives an equal record.
template <class T>
void expectRoundTrip(const T& record)
{
    const std::optional<T> back = T::fromJson(record.toJson());
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(*back == record);
}

} // namespace tolvane::test
