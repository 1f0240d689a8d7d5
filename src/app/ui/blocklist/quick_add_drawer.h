#pragma once

#include "ui/blocklist/quick_add_selection.h"
#include "ui/kit/drawer_chrome.h"

#include <functional>

class QVBoxLayout;

namespace tolvane {

class Checkbox;
class StateStore;
class TextButton;
class TextLabel;
class ToggleSwitch;

// Chooses sites of the preset groups, by whole group or one by one inside an opened group, and adds them
// all as website rules in one step.
class QuickAddDrawer : public DrawerChrome {
    Q_OBJECT
public:
    QuickAddDrawer(StateStore& store, std::function<void()> onClose, QWidget* parent = nullptr);

    const QuickAddSelection& selection() const { return m_selection; }
    void openGroup(const std::optional<QString>& id);
    void toggle(const QuickGroup& group);
    void setSite(const QString& site, bool on);
    void add();

private:
    class Head;
    struct CategoryRow {
        QString id;
        Checkbox* checkbox;
        TextLabel* count;
    };
    struct SiteRow {
        QString site;
        ToggleSwitch* toggle;
    };

    void buildCategories();
    void buildGroup(const QuickGroup& group);
    void refresh();

    StateStore& m_store;
    std::function<void()> m_onClose;
    QuickAddSelection m_selection;
    Head* m_head;
    QWidget* m_categories;
    QWidget* m_group = nullptr;
    std::vector<CategoryRow> m_categoryRows;
    ToggleSwitch* m_selectAll = nullptr;
    std::vector<SiteRow> m_siteRows;
    TextButton* m_addButton;
};

} // namespace tolvane
