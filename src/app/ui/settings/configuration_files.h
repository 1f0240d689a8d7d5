#pragma once

#include "transfer/transfer_section.h"

#include <functional>
#include <set>

#include <QDateTime>

class QWidget;

namespace tolvane {

class FileChooser;
class StateStore;

// The export and import of the about tab's data section: chooses the file, writes or reads it and
// reports the outcome as a toast of the store.
class ConfigurationFiles {
public:
    using Clock = std::function<QDateTime()>;

    ConfigurationFiles(StateStore& store, FileChooser& files, Clock now);

    // The bundle holds the state of the moment of the call, before the panel opens; the file is
    // written atomically.
    void exportSections(QWidget* parent, const std::set<TransferSection>& sections);
    // Refused while a focus session runs.
    void importFile(QWidget* parent);

private:
    StateStore& m_store;
    FileChooser& m_files;
    Clock m_now;
};

} // namespace tolvane
