#pragma once

#include <QString>

namespace tolvane::ServiceManager {

// Whether the system's service manager reports the unit as running ("systemctl is-active").
bool isActive(const QString& unit);

} // namespace tolvane::ServiceManager
