#pragma once

#include <QString>

namespace tolvane {

// A text shown in a menu or button as it is: Qt reads a single "&" as a mnemonic marker.
QString menuText(const QString& text);

} // namespace tolvane
