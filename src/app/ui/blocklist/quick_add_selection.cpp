/*
 * Looks each group's sites up in one shared set to count, mark and toggle them, so a site listed
 * in two groups counts in both.
 */
#include "ui/blocklist/quick_add_selection.h"

namespace tolvane {

qsizetype QuickAddSelection::chosen(const QuickGroup& group) const
{
    qsizetype count = 0;
    for (const QString& site : group.sites)
        count += m_selected.contains(site) ? 1 : 0;
    return count;
}

QuickAddSelection::Mark QuickAddSelection::mark(const QuickGroup& group) const
{
    const qsizetype count = chosen(group);
    // Comes first so that a group without sites is Off: its 0 chosen would equal its total of 0
    // and read as On.
    if (count == 0)
        return Mark::Off;
    return count == total(group) ? Mark::On : Mark::Partial;
}

QString QuickAddSelection::countText(const QuickGroup& group) const
{
    return QString::number(chosen(group)) + u'/' + QString::number(total(group));
}

void QuickAddSelection::toggle(const QuickGroup& group)
{
    // Read once, before the loop changes the count: at 3 of 8 chosen it is false and all 8 are
    // inserted.
    const bool all = chosen(group) == total(group);
    for (const QString& site : group.sites)
        setSite(site, !all);
}

void QuickAddSelection::setSite(const QString& site, bool on)
{
    if (on)
        m_selected.insert(site);
    else
        m_selected.erase(site);
}

std::optional<QuickGroup> QuickAddSelection::current() const
{
    return m_openGroup ? QuickGroups::group(*m_openGroup) : std::nullopt;
}

QString QuickAddSelection::addText() const
{
    // The number covers the sites of all groups, even with one group open.
    return QStringLiteral("添加 ") + QString::number(size()) +
           (current() ? QStringLiteral(" 个") : QStringLiteral(" 个网站"));
}

QStringList QuickAddSelection::patterns() const
{
    QStringList list;
    for (const QString& site : m_selected) // std::set keeps them in ascending order
        list.append(site);
    return list;
}

} // namespace tolvane
