#pragma once

#include <QWidget>

namespace tolvane {

class IconButton;
class StateStore;

// The window's top strip: the mark and name, and the theme toggle. A press anywhere on it that no
// control takes moves the window (the desktop keeps its own frame and window buttons).
class TitleBar final : public QWidget {
    Q_OBJECT

public:
    explicit TitleBar(StateStore& store, QWidget* parent = nullptr);

    IconButton* themeToggle() const { return m_toggle; }
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    StateStore& m_store;
    IconButton* m_toggle;
};

} // namespace tolvane
