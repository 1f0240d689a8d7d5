#pragma once

#include "model/enums.h"

#include <functional>
#include <map>

#include <QObject>

class QAction;
class QWidget;

namespace tolvane {

class StateStore;

// The window's commands: Ctrl+, opens the settings, Ctrl+1 … Ctrl+4 the four screens, and Escape runs
// one dispatcher (an open drawer first, else the wall), since two shortcuts on one key never fire. While a
// drawer, a dialog or the wall holds the keyboard, the screen shortcuts do nothing.
// No menu bar is shown; the actions live on the window.
class MenuCommands final : public QObject {
    Q_OBJECT

public:
    MenuCommands(QWidget& window, StateStore& store, std::function<void()> escape);

    QAction* settingsAction() const { return m_settings; }
    QAction* viewAction(ViewID view) const { return m_views.at(view); }
    QAction* escapeAction() const { return m_escape; }

private:
    QAction* m_settings = nullptr;
    std::map<ViewID, QAction*> m_views;
    QAction* m_escape = nullptr;
};

} // namespace tolvane
