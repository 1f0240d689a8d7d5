#pragma once

#include "store/blocklist_item.h"
#include "ui/kit/list_row.h"

namespace tolvane {

class BadgeLabel;
class ElidedLabel;
class IconButton;
class TextButton;
class ToggleSwitch;

// One rule of the blocklist: what it matches, how often it blocked, and its controls (exceptions for a
// website rule, the switch and delete). It shows what it is given and reports clicks; the screen asks the
// store. Read-only, its controls are disabled and its texts keep their colours. The list shows one row in it,
// and another once it has scrolled out of view.
class BlocklistRow : public ListRow {
    Q_OBJECT
public:
    explicit BlocklistRow(QWidget* parent = nullptr);

    const BlocklistItem& item() const { return m_item; }
    void display(const BlocklistItem& item, bool isLast, bool readOnly);

    // "例外" alone, or "例外 · 3" with exceptions.
    static QString exceptionsText(qsizetype count);
    // "12 次"
    static QString hitsText(qint64 hits);

    ElidedLabel* primaryLabel() const { return m_primary; }
    ElidedLabel* secondaryLabel() const { return m_secondary; }
    BadgeLabel* hitsBadge() const { return m_hits; }
    TextButton* exceptionsButton() const { return m_exceptions; }
    ToggleSwitch* enableSwitch() const { return m_switch; }
    IconButton* deleteButton() const { return m_delete; }

Q_SIGNALS:
    void exceptionsRequested(const QString& id);
    void toggleRequested(const QString& id);
    void deleteRequested(const QString& id);

private:
    BlocklistItem m_item;
    ElidedLabel* m_primary;
    ElidedLabel* m_secondary;
    BadgeLabel* m_hits;
    TextButton* m_exceptions;
    ToggleSwitch* m_switch;
    IconButton* m_delete;
};

} // namespace tolvane
