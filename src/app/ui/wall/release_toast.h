#pragma once

#include <QString>

namespace tolvane {

// The toast of a temporary release from the wall, "已临时解除 5 分钟：" and what it released; the window
// says it when it handles the release itself, the wall's flow otherwise.
QString temporaryReleaseToast(const QString& target);

} // namespace tolvane
