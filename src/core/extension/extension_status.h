#pragma once

#include "extension/browser_kind.h"

#include <QString>

namespace tolvane {

// One browser family's manifest as found on the disk.
struct ExtensionStatus {
    BrowserKind browser = BrowserKind::Chrome;
    bool installed = false;
    QString manifestPath;
    // The manifest's "path" when it can be read, else the installer's own host path.
    QString hostPath;
    bool hostExists = false;
    // Installed, but the host it names is no executable file.
    bool stale = false;

    // "未安装", "需修复" or "已安装".
    QString label() const;

    bool operator==(const ExtensionStatus&) const = default;
};

} // namespace tolvane
