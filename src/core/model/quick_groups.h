#pragma once

#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

namespace tolvane {

// A preset group of website host names offered by the quick-add drawer; never persisted.
struct QuickGroup {
    QString id;
    QString label;
    QStringList sites;

    bool operator==(const QuickGroup&) const = default;
};

namespace QuickGroups {
const std::vector<QuickGroup>& all();
std::optional<QuickGroup> group(const QString& id);
} // namespace QuickGroups

} // namespace tolvane
