#pragma once

#include "model/enums.h"
#include "store/blocklist_item.h"

#include <optional>

#include <QString>
#include <QStringList>

namespace tolvane {

// What the add drawer holds while a rule is typed, and what it derives from it. The texts of the tab
// that is not shown play no part.
struct AddRuleForm {
    static constexpr qsizetype maxSuggestions = 6;

    BlocklistTab tab = BlocklistTab::Websites;
    QString pattern;
    QString exceptions;
    QString appName;
    QString processName;

    // The pattern a website rule will store: the typed text reduced to its host name when it is an
    // address.
    QString storedPattern() const;
    bool valid() const;
    // Why the typed website pattern cannot be a rule although it is not empty (RuleDetection::classify
    // finds a fault: the import would not take it either). None otherwise.
    std::optional<QString> refusal() const;
    // The text after "匹配预览：".
    QString preview() const;
    // Suggested process names containing the typed one (any case) but not equal to it, at most six.
    QStringList suggestions() const;
    // The rule to add, none while the form is not valid or refused. Typed exceptions are left out while
    // `withExceptions` is false (a session runs: exceptions would weaken it).
    std::optional<BlocklistItem> item(bool withExceptions = true) const;
};

} // namespace tolvane
