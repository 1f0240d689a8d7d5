#pragma once

#include <QWidget>

namespace tolvane {

// The shortcuts tab: one row per keyboard shortcut with its key cap.
class ShortcutsTab : public QWidget {
    Q_OBJECT
public:
    explicit ShortcutsTab(QWidget* parent = nullptr);
};

} // namespace tolvane
