#pragma once

#include <QColor>
#include <QIcon>

namespace tolvane {

// The tray's shield in the icon set's line style; half filled while a session is active.
QIcon trayShieldIcon(bool active, const QColor& ink);

} // namespace tolvane
