#pragma once

#include "base/enum_cases.h"

#include <QString>
#include <QStringList>

namespace tolvane {

// The browser families whose native-messaging manifests the application installs.
enum class BrowserKind { Chrome, Firefox };

template <>
struct EnumCases<BrowserKind> {
    static constexpr EnumTable<BrowserKind, 2> values{
        {{BrowserKind::Chrome, "chrome"}, {BrowserKind::Firefox, "firefox"}}};
};

// "Chrome / Edge / Brave" or "Firefox".
QString label(BrowserKind kind);

// The folder whose manifest the status reads.
QString manifestDirectory(BrowserKind kind, const QString& home);
// Every folder the kind's manifest is written to, the one of manifestDirectory first: the Chrome family
// covers Google Chrome, Chromium, Microsoft Edge and Brave, which each read their own folder.
QStringList manifestDirectories(BrowserKind kind, const QString& home);
// The bundle identifier followed by ".json", the same for every browser.
QString manifestFileName();

} // namespace tolvane
