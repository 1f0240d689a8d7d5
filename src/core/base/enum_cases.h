#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include <QString>

namespace tolvane {

// Every stored enumeration specialises EnumCases with its ordered (case, stored value) table.
// The stored value is the enumeration's JSON form.
template <class E>
struct EnumCases;

template <class E>
concept StoredEnum = requires
{
    EnumCases<E>::values;
};

template <StoredEnum E>
QString storedValue(E value)
{
    for (const auto& [candidate, text] : EnumCases<E>::values) {
        if (candidate == value)
            return QString::fromLatin1(text.data(), qsizetype(text.size()));
    }
    return {};
}

// Exact, case-sensitive match against the stored values; anything else is no value.
template <StoredEnum E>
std::optional<E> enumFromStored(QStringView text)
{
    for (const auto& [candidate, stored] : EnumCases<E>::values) {
        if (text == QLatin1StringView(stored.data(), qsizetype(stored.size())))
            return candidate;
    }
    return std::nullopt;
}

template <StoredEnum E>
constexpr auto allCases()
{
    constexpr auto& table = EnumCases<E>::values;
    std::array<E, table.size()> result{};
    for (std::size_t i = 0; i < table.size(); ++i)
        result[i] = table[i].first;
    return result;
}

template <class E, std::size_t N>
using EnumTable = std::array<std::pair<E, std::string_view>, N>;

} // namespace tolvane
