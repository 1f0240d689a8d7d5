#pragma once

#include "ui/shell/root_view.h"

#include <functional>

#include <QWidget>

namespace tolvane {

class MenuCommands;
class StateStore;

// The application's one window, in the desktop's own frame: the root view and the window's commands.
// Closing it only hides it; the services keep running.
class MainWindow final : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize defaultSize{1180, 780};
    static constexpr QSize minimumContentSize{900, 620};

    explicit MainWindow(StateStore& store, RootView::Options options = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    RootView& root() const { return *m_root; }
    MenuCommands& commands() const { return *m_commands; }

    // Called once, the first time the window is shown.
    std::function<void()> onFirstShown;

protected:
    // With nothing focused yet, Tab starts at the root view's first control in reading order.
    bool focusNextPrevChild(bool next) override;
    void showEvent(QShowEvent* event) override;

private:
    RootView* m_root;
    MenuCommands* m_commands;
};

} // namespace tolvane
