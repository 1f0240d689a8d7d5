#pragma once

#include <functional>

#include <QDBusConnection>
#include <QString>
#include <QUrl>

namespace tolvane {

// Shows a file or folder, selected, in the desktop's file manager.
class FileManager {
public:
    virtual ~FileManager() = default;
    virtual void showItem(const QString& path) = 0;
};

// org.freedesktop.FileManager1.ShowItems on the session bus. Without a bus, or when the call fails
// (no file manager implements the interface), the enclosing folder is opened instead through the given
// opener (the window passes the desktop's URL handler). The call never blocks the caller.
class FreedesktopFileManager final : public FileManager {
public:
    using FolderOpener = std::function<void(const QUrl& folder)>;

    explicit FreedesktopFileManager(FolderOpener openFolder, QDBusConnection bus = QDBusConnection::sessionBus());
    void showItem(const QString& path) override;

private:
    FolderOpener m_openFolder;
    QDBusConnection m_bus;
};

} // namespace tolvane
