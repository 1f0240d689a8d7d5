/*
 * Asks the file manager over D-Bus to show an item and falls back to opening its folder. The
 * fallback runs at once when the bus is not connected, or later from the reply handler when the
 * call returns an error.
 */
#include "platform/file_manager.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QStringList>

namespace tolvane {

FreedesktopFileManager::FreedesktopFileManager(FolderOpener openFolder, QDBusConnection bus)
    : m_openFolder(std::move(openFolder))
    , m_bus(std::move(bus))
{
}

void FreedesktopFileManager::showItem(const QString& path)
{
    const QFileInfo item(path);
    const QUrl folder = QUrl::fromLocalFile(item.absolutePath());
    // A local copy for the reply handler, which may run after this object is gone and so must not
    // capture it.
    FolderOpener openFolder = m_openFolder;
    if (!m_bus.isConnected()) {
        if (openFolder)
            openFolder(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // The interface takes a list of URIs and a startup id, left empty here.
    call << QStringList{QUrl::fromLocalFile(item.absoluteFilePath()).toString()} << QString();
    // The watcher has no parent, so the handler must delete it; deleteLater() is used because it
    // is still emitting its signal then.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [openFolder, folder](QDBusPendingCallWatcher* finished) {
                         if (finished->isError() && openFolder)
                             openFolder(folder);
                         finished->deleteLater();
                     });
}

} // namespace tolvane
