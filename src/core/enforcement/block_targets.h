#pragma once

#include <QStringList>

namespace tolvane {

// What the blocking engine enforces.
struct BlockTargets {
    // Website rule patterns as the user typed them (domain, wildcard or keyword patterns of enabled rules).
    QStringList websites;
    // Process names of the enabled application rules.
    QStringList apps;

    static BlockTargets none() { return {}; }
    bool isEmpty() const { return websites.isEmpty() && apps.isEmpty(); }

    bool operator==(const BlockTargets&) const = default;
};

} // namespace tolvane
