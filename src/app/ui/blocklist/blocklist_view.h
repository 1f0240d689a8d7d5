#pragma once

#include "model/enums.h"
#include "ui/kit/fresh_view_state.h"

#include <optional>
#include <vector>

#include <QString>
#include <QWidget>

class QLineEdit;

namespace tolvane {

class BlocklistRow;
class LockBanner;
class ModalPresentation;
class PooledList;
class SegmentedControl;
class StateStore;
class TextButton;
class TextLabel;

// The blocklist screen: the website or application rules narrowed by a search, under a header with the
// two add buttons and above the lock banners. Built once and refreshed in place from the store; it changes
// no rule itself (the rows, drawers and dialogs call the store). The palette and the modal host come from
// the window it is placed in.
class BlocklistView : public QWidget, public FreshViewState {
    Q_OBJECT
public:
    explicit BlocklistView(StateStore& store, QWidget* parent = nullptr);
    ~BlocklistView() override;

    BlocklistTab tab() const { return m_tab; }
    bool focusing() const;
    bool locked() const;
    bool readOnly() const { return focusing() || locked(); }

    void refresh();
    // Back on the websites tab with an empty search, and no drawer or dialog requested.
    void startAfresh() override;

private:
    void setTab(BlocklistTab tab);
    void reconcileRows(bool readOnly);
    QWidget* makeRow(QWidget* parent);
    bool isShown(qsizetype index) const;
    QString ruleIdAt(qsizetype index) const;
    void showRow(BlocklistRow* row, qsizetype index);
    void openExceptions(const QString& id);
    void closeExceptions();

    StateStore& m_store;
    BlocklistTab m_tab = BlocklistTab::Websites;
    std::optional<QString> m_editExId;

    TextButton* m_quickAdd;
    TextButton* m_add;
    LockBanner* m_lockBanner;
    LockBanner* m_passwordBanner;
    SegmentedControl* m_tabs;
    QLineEdit* m_search;
    TextLabel* m_count;
    QWidget* m_emptyBox;
    TextLabel* m_empty;
    PooledList* m_list;
    // What the list shows: the positions of the rules that match the search in the list of a tab, and
    // whether they are read-only.
    std::vector<qsizetype> m_shown;
    BlocklistTab m_shownTab = BlocklistTab::Websites;
    bool m_rowsReadOnly = false;

    ModalPresentation* m_addDrawer;
    ModalPresentation* m_quickDrawer;
    ModalPresentation* m_exceptionsDialog;
    ModalPresentation* m_unlockDialog;
};

} // namespace tolvane
