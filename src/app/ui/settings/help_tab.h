#pragma once

#include <QWidget>

namespace tolvane {

// The help tab: short usage notes in three groups.
class HelpTab : public QWidget {
    Q_OBJECT
public:
    explicit HelpTab(QWidget* parent = nullptr);
};

} // namespace tolvane
