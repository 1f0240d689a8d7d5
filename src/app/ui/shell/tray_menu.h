#pragma once

#include "ui/shell/tray_menu_model.h"

#include <functional>
#include <memory>
#include <optional>

#include <QMenu>
#include <QObject>

class QAction;
class QSystemTrayIcon;

namespace tolvane {

class StateStore;

// The tray's menu. Built once; every store change updates the items in place, so an open menu stays
// open while the session counts down. Where the desktop has no tray the menu exists without an icon.
class TrayMenu final : public QObject {
    Q_OBJECT

public:
    struct Handlers {
        std::function<void()> showWindow;
        std::function<void()> quit; // the orderly shutdown, then the end of the process
    };

    TrayMenu(StateStore& store, Handlers handlers, QObject* parent = nullptr);
    ~TrayMenu() override;

    QMenu& menu() { return m_menu; }
    // The quit item, also offered to the window for its shortcut.
    QAction* quitAction() const { return m_quit; }
    QSystemTrayIcon* trayIcon() const { return m_tray.get(); }
    const TrayMenuModel& model() const { return m_model; }

    void refresh();

private:
    void sessionChosen();
    void updateIcon();

    StateStore& m_store;
    Handlers m_handlers;
    QMenu m_menu;
    QAction* m_status = nullptr;
    QAction* m_theme = nullptr;
    QAction* m_showWindow = nullptr;
    QAction* m_session = nullptr;
    QAction* m_settings = nullptr;
    QAction* m_quit = nullptr;
    std::unique_ptr<QSystemTrayIcon> m_tray;
    TrayMenuModel m_model;
    std::optional<bool> m_iconActive;
};

} // namespace tolvane
