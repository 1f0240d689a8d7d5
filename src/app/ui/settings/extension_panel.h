#pragma once

#include "extension/extension_status.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

namespace tolvane {

class FileManager;
class StateStore;

// The state and actions of the about tab's browser extension section. The manifests are small files,
// written and removed on the calling thread through the store's extension installer.
class ExtensionPanel {
public:
    using FolderLookup = std::function<std::optional<QString>(BrowserKind)>;

    ExtensionPanel(StateStore& store, std::shared_ptr<FileManager> fileManager, FolderLookup folder);

    const std::vector<ExtensionStatus>& statuses() const { return m_statuses; }

    void refresh();
    void forgetStatuses() { m_statuses.clear(); }
    void install(BrowserKind kind);
    void remove(BrowserKind kind);
    // Shows the shipped folder of the first browser family that has one.
    void revealFolder();

private:
    StateStore& m_store;
    std::shared_ptr<FileManager> m_fileManager;
    FolderLookup m_folder;
    std::vector<ExtensionStatus> m_statuses;
};

} // namespace tolvane
