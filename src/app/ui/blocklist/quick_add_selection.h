#pragma once

#include "model/quick_groups.h"

#include <optional>
#include <set>

#include <QString>
#include <QStringList>

namespace tolvane {

// The quick-add drawer's choice of preset sites over all groups, and the group whose sites are listed.
class QuickAddSelection {
public:
    enum class Mark { Off, On, Partial };

    qsizetype chosen(const QuickGroup& group) const;
    static qsizetype total(const QuickGroup& group) { return group.sites.size(); }
    Mark mark(const QuickGroup& group) const;
    // "3/8"
    QString countText(const QuickGroup& group) const;

    bool contains(const QString& site) const { return m_selected.contains(site); }
    qsizetype size() const { return qsizetype(m_selected.size()); }
    // Fully chosen: clears the group's sites; otherwise (partly chosen included) chooses all of them.
    void toggle(const QuickGroup& group);
    void setSite(const QString& site, bool on);

    const std::optional<QString>& openGroup() const { return m_openGroup; }
    void setOpenGroup(std::optional<QString> id) { m_openGroup = std::move(id); }
    // The open group, none in the category list (or for an id no group has).
    std::optional<QuickGroup> current() const;

    // "添加 7 个网站" in the category list, "添加 7 个" inside a group.
    QString addText() const;
    // Nothing to add is not offered: the store would only answer that the sites are listed already.
    bool canAdd() const { return !m_selected.empty(); }
    // In ascending order of their text.
    QStringList patterns() const;

private:
    std::set<QString> m_selected;
    std::optional<QString> m_openGroup;
};

} // namespace tolvane
