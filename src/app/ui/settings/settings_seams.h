#pragma once

#include "extension/browser_kind.h"
#include "helperlink/helper_installer.h"

#include <functional>
#include <memory>
#include <optional>

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QWidget>

class QFileDialog;

namespace tolvane {

class FileManager;
class LoginItem;
class StateStore;

// The save and open panels of the data section.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    // The location the user confirmed; none when the panel was cancelled. The panel is modal over the
    // window of `parent` and offers the file types of `nameFilters` ("Name (*.ext)"), the first one chosen;
    // a name confirmed in the save panel is used as typed, with or without an extension.
    virtual std::optional<QString> saveFile(QWidget* parent, const QString& title, const QString& suggestedName,
                                            const QStringList& nameFilters) = 0;
    virtual std::optional<QString> openFile(QWidget* parent, const QString& title, const QStringList& nameFilters) = 0;
};

// The panels open in the home folder, then in the folder of the file last confirmed in either, while it exists.
class DialogFileChooser final : public FileChooser {
public:
    std::optional<QString> saveFile(QWidget* parent, const QString& title, const QString& suggestedName,
                                    const QStringList& nameFilters) override;
    std::optional<QString> openFile(QWidget* parent, const QString& title, const QStringList& nameFilters) override;

private:
    QString startFolder() const;
    std::optional<QString> confirmed(QFileDialog& dialog);

    QString m_lastFolder;
};

// Launch at login as the general tab sees it.
class LoginItemControl {
public:
    virtual ~LoginItemControl() = default;
    // True when the system now matches the request.
    virtual bool set(bool enabled) = 0;
    virtual bool isEnabled() const = 0;
};

class SystemLoginItem final : public LoginItemControl {
public:
    explicit SystemLoginItem(std::shared_ptr<LoginItem> item);
    bool set(bool enabled) override;
    bool isEnabled() const override;

private:
    std::shared_ptr<LoginItem> m_item;
};

// The helper daemon's installer as the about tab drives it: every operation runs off the main thread
// and reports on the context's thread.
class HelperControl {
public:
    using Result = HelperInstaller::Result;
    virtual ~HelperControl() = default;
    virtual void install(QObject* context, std::function<void(Result)> done) = 0;
    virtual void uninstall(QObject* context, std::function<void(Result)> done) = 0;
    virtual void status(QObject* context, std::function<void(HelperStatus)> done) = 0;
};

class InstallerHelperControl final : public HelperControl {
public:
    explicit InstallerHelperControl(HelperInstaller& installer);
    void install(QObject* context, std::function<void(Result)> done) override;
    void uninstall(QObject* context, std::function<void(Result)> done) override;
    void status(QObject* context, std::function<void(HelperStatus)> done) override;

private:
    HelperInstaller& m_installer;
};

// What the settings screen reaches outside the store. The manifests are written through the store's
// own extension installer (StateStore::extensions).
struct SettingsSeams {
    std::shared_ptr<FileChooser> files;
    std::shared_ptr<LoginItemControl> loginItem;
    // None: this build has no helper installer.
    std::shared_ptr<HelperControl> helper;
    std::shared_ptr<FileManager> fileManager;
    // The shipped extension folder of a browser family; none when the build has none.
    std::function<std::optional<QString>(BrowserKind)> extensionFolder;
    // The time of an export; none: the system clock.
    std::function<QDateTime()> now;

    // The running application's seams: panels over the window, the XDG autostart entry, the store's
    // helper installer, the desktop's file manager and the installed extension folders.
    static SettingsSeams system(StateStore& store, std::shared_ptr<LoginItem> loginItem = nullptr);
};

} // namespace tolvane
