/*
 * Maps each browser family to its label and to the folders under a home directory that take its
 * native-messaging manifest. manifestDirectory relies on the order that manifestDirectories gives.
 */
#include "extension/browser_kind.h"

#include "extension/native_messaging.h"
#include "platform/app_paths.h"

namespace tolvane {

QString label(BrowserKind kind)
{
    switch (kind) {
    case BrowserKind::Chrome:
        return QStringLiteral("Chrome / Edge / Brave");
    case BrowserKind::Firefox:
        return QStringLiteral("Firefox");
    }
    return {};
}

QStringList manifestDirectories(BrowserKind kind, const QString& home)
{
    // The first entry is the one manifestDirectory returns, so reordering these changes which
    // folder the status reads.
    const char* const chromeFamily[] = {".config/google-chrome", ".config/chromium", ".config/microsoft-edge",
                                        ".config/BraveSoftware/Brave-Browser"};
    QStringList folders;
    switch (kind) {
    case BrowserKind::Chrome:
        for (const char* profile : chromeFamily)
            folders.push_back(AppPaths::appendPathComponent(home, QString::fromLatin1(profile) +
                                                                      QStringLiteral("/NativeMessagingHosts")));
        break;
    case BrowserKind::Firefox:
        folders.push_back(AppPaths::appendPathComponent(home, QStringLiteral(".mozilla/native-messaging-hosts")));
        break;
    }
    return folders;
}

QString manifestDirectory(BrowserKind kind, const QString& home)
{
    // constFirst needs a non-empty list, so every kind must add at least one folder above.
    return manifestDirectories(kind, home).constFirst();
}

QString manifestFileName()
{
    // Browsers look a native host up by this file name, so it must follow the host's name.
    return NativeMessaging::hostName() + QStringLiteral(".json");
}

} // namespace tolvane
