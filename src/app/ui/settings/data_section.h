#pragma once

#include "transfer/transfer_section.h"

#include <set>
#include <vector>

#include "ui/settings/settings_widgets.h"

namespace tolvane {

class ConfigurationFiles;
class StateStore;
class TextButton;
class TextLabel;
class ToggleSwitch;

// The about tab's data section: one switch per part of an export, the export and the import.
class DataSection : public AboutSection {
    Q_OBJECT
public:
    DataSection(StateStore& store, ConfigurationFiles& files, QWidget* parent = nullptr);

    const std::set<TransferSection>& exportSections() const { return m_sections; }
    void refresh();
    // A fresh screen: every section chosen.
    void reset();

private:
    StateStore& m_store;
    ConfigurationFiles& m_files;
    std::set<TransferSection> m_sections;
    std::vector<std::pair<TransferSection, ToggleSwitch*>> m_switches;
    TextButton* m_export;
    TextButton* m_import;
    TextLabel* m_importNotice;
};

} // namespace tolvane
