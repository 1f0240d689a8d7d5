#pragma once

#include "model/app_state.h"

#include <optional>

#include <QString>

namespace tolvane {

// What the session item of the tray menu does when chosen.
enum class TraySessionCommand { Start, End };

// The tray menu's contents for one state, as plain texts (the menu doubles "&" itself). The shape is
// fixed: status line, theme line (only while a session is active), separator, show window, session
// item, separator, settings, quit.
struct TrayMenuModel {
    QString status;
    std::optional<QString> theme;
    QString showWindow;
    QString session;
    TraySessionCommand sessionCommand = TraySessionCommand::Start;
    bool sessionEnabled = false;
    QString settings;
    QString quit;
    // The tray icon: the half-filled shield while a session is active.
    bool activeIcon = false;

    bool operator==(const TrayMenuModel&) const = default;
};

TrayMenuModel trayMenuModel(const AppState& state, bool canStart);

// The duration of a session started from the tray: the configured minutes of its mode, in seconds.
qint64 trayStartSeconds(const FocusConfig& config);

} // namespace tolvane
