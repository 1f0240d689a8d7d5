#pragma once

#include "ui/shell/page_factory.h"

#include <QWidget>

namespace tolvane {

class TextLabel;

// Stands in for the block wall until the wall screen lands: the window's background with the blocked
// target's name, so the layer can be seen and tested.
class WallPlaceholder final : public QWidget {
    Q_OBJECT

public:
    WallPlaceholder(StateStore& store, WallActions actions, QWidget* parent = nullptr);

    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StateStore& m_store;
    WallActions m_actions;
    TextLabel* m_label;
};

} // namespace tolvane
