#pragma once

#include "model/blocklist.h"

#include <variant>

#include <QString>

namespace tolvane {

// One row of the blocklist screen: a website rule or an application rule, identified by its id.
struct BlocklistItem {
    std::variant<WebsiteRule, AppRule> rule;

    static BlocklistItem website(WebsiteRule rule) { return {std::move(rule)}; }
    static BlocklistItem app(AppRule rule) { return {std::move(rule)}; }

    const QString& id() const
    {
        return std::visit([](const auto& r) -> const QString& { return r.id; }, rule);
    }

    bool operator==(const BlocklistItem&) const = default;
};

} // namespace tolvane
