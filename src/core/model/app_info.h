/*
 * Gives the program's name and version as fixed texts.
 */
#pragma once

#include <QString>

namespace tolvane::AppInfo {

inline QString name()
{
    return QStringLiteral("澄·境");
}

inline QString version()
{
    return QStringLiteral("0.2.0");
}

} // namespace tolvane::AppInfo
