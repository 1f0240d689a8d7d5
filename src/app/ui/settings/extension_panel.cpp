/*
 * Carries out the extension section's actions and keeps the last statuses read, for the section to
 * draw. Installing and removing go to the store's installer, are followed by a new read of all
 * statuses, and end in a toast with the outcome. The panel does not notify its owner, which has to
 * redraw from statuses() after a call.
 */
#include "ui/settings/extension_panel.h"

#include "extension/extension_installer.h"
#include "platform/file_manager.h"
#include "store/state_store.h"

namespace tolvane {
namespace {

QString missingSupport()
{
    return QStringLiteral("当前构建未包含浏览器扩展支持。");
}

} // namespace

ExtensionPanel::ExtensionPanel(StateStore& store, std::shared_ptr<FileManager> fileManager, FolderLookup folder)
    : m_store(store)
    , m_fileManager(std::move(fileManager))
    , m_folder(std::move(folder))
{
}

void ExtensionPanel::refresh()
{
    ExtensionInstaller* installer = m_store.extensions();
    // Without an installer the list becomes empty, which the section shows as no rows.
    m_statuses = installer ? installer->allStatuses() : std::vector<ExtensionStatus>();
}

void ExtensionPanel::install(BrowserKind kind)
{
    ExtensionInstaller* installer = m_store.extensions();
    if (!installer) {
        m_store.showToast(missingSupport());
        return;
    }
    const ExtensionInstaller::InstallResult result = installer->install(kind);
    // Read again after a failure too, so the list reflects what is there now and not what was
    // asked for.
    refresh();
    if (result.succeeded())
        m_store.showToast(QStringLiteral("已安装 · 扩展 ID ") + ExtensionInstaller::Companion::identifier(kind));
    else
        m_store.showToast(QStringLiteral("安装失败：") + result.error);
}

void ExtensionPanel::remove(BrowserKind kind)
{
    ExtensionInstaller* installer = m_store.extensions();
    if (!installer) {
        m_store.showToast(missingSupport());
        return;
    }
    const bool removed = installer->uninstall(kind);
    refresh();
    if (removed)
        m_store.showToast(QStringLiteral("已移除 ") + label(kind) + QStringLiteral(" 的本机消息清单"));
    else
        m_store.showToast(QStringLiteral("未能移除 ") + label(kind) + QStringLiteral(" 的本机消息清单"));
}

void ExtensionPanel::revealFolder()
{
    for (const BrowserKind kind : allCases<BrowserKind>()) {
        // An empty std::function throws when called, so a missing lookup is treated as no folder
        // for this browser.
        const std::optional<QString> folder = m_folder ? m_folder(kind) : std::nullopt;
        if (folder) {
            if (m_fileManager)
                m_fileManager->showItem(*folder);
            // Stops at the first folder found; the toast below is reached when no browser has one.
            return;
        }
    }
    // No extension ships with the program (scripts/install makes only the empty folders), so no script would
    // bring one.
    m_store.showToast(QStringLiteral("当前构建未打包浏览器扩展：扩展不随本程序提供，安装后可放入 "
                                     "share/tolvane/BrowserExtension 下对应浏览器的文件夹。"));
}

} // namespace tolvane
