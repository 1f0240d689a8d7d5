/*
 * Connects the settings screen's interfaces to the real desktop, with SettingsSeams::system as the
 * place where one set of them is put together. The file chooser runs modal dialogs and remembers a
 * folder between calls; the login item and helper classes hand each call on to the object they
 * hold.
 */
#include "ui/settings/settings_seams.h"

#include "extension/extension_installer.h"
#include "model/app_info.h"
#include "platform/file_manager.h"
#include "platform/login_item.h"
#include "store/state_store.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace tolvane {

// Not the process's working folder, which is wherever the application happened to be started from.
QString DialogFileChooser::startFolder() const
{
    // Tested at every opening, because the remembered folder may have been deleted or unmounted in
    // the meantime.
    if (!m_lastFolder.isEmpty() && QFileInfo(m_lastFolder).isDir())
        return m_lastFolder;
    return QDir::homePath();
}

std::optional<QString> DialogFileChooser::confirmed(QFileDialog& dialog)
{
    // exec() blocks until the dialog closes. A cancelled dialog returns here, before m_lastFolder
    // is touched, so cancelling does not change where the next one opens.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString path = dialog.selectedFiles().constFirst();
    // Confirming /home/u/docs/a.txt makes /home/u/docs the next start folder, for saving and
    // opening alike.
    m_lastFolder = QFileInfo(path).absolutePath();
    return path;
}

std::optional<QString> DialogFileChooser::saveFile(QWidget* parent, const QString& title, const QString& suggestedName,
                                                   const QStringList& nameFilters)
{
    // The top-level window becomes the owner, so the dialog is modal over the whole window and not
    // tied to the widget inside it; a null parent gives a dialog without an owner.
    QFileDialog dialog(parent ? parent->window() : nullptr, title, startFolder());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(nameFilters);
    dialog.selectFile(suggestedName);
    return confirmed(dialog);
}

std::optional<QString> DialogFileChooser::openFile(QWidget* parent, const QString& title,
                                                   const QStringList& nameFilters)
{
    QFileDialog dialog(parent ? parent->window() : nullptr, title, startFolder());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(nameFilters);
    return confirmed(dialog);
}

SystemLoginItem::SystemLoginItem(std::shared_ptr<LoginItem> item)
    : m_item(item ? std::move(item) : std::make_shared<LoginItem>(AppInfo::name()))
{
}

bool SystemLoginItem::set(bool enabled)
{
    return m_item->set(enabled);
}

bool SystemLoginItem::isEnabled() const
{
    return m_item->isEnabled();
}

// Keeps a plain reference: the installer must outlive this object and every copy of the seams that
// shares it.
InstallerHelperControl::InstallerHelperControl(HelperInstaller& installer)
    : m_installer(installer)
{
}

void InstallerHelperControl::install(QObject* context, std::function<void(Result)> done)
{
    m_installer.installAsync(context, std::move(done));
}

void InstallerHelperControl::uninstall(QObject* context, std::function<void(Result)> done)
{
    m_installer.uninstallAsync(context, std::move(done));
}

void InstallerHelperControl::status(QObject* context, std::function<void(HelperStatus)> done)
{
    m_installer.statusAsync(context, std::move(done));
}

SettingsSeams SettingsSeams::system(StateStore& store, std::shared_ptr<LoginItem> loginItem)
{
    SettingsSeams seams;
    seams.files = std::make_shared<DialogFileChooser>();
    seams.loginItem = std::make_shared<SystemLoginItem>(std::move(loginItem));
    // With no installer in the store, seams.helper stays null, and users of the seams have to test
    // for that. The `now` member is likewise left empty here.
    if (HelperInstaller* installer = store.helper())
        seams.helper = std::make_shared<InstallerHelperControl>(*installer);
    seams.fileManager =
        std::make_shared<FreedesktopFileManager>([](const QUrl& folder) { QDesktopServices::openUrl(folder); });
    seams.extensionFolder = [](BrowserKind kind) { return ExtensionInstaller::Companion::directory(kind); };
    return seams;
}

} // namespace tolvane
