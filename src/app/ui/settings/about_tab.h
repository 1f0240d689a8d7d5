#pragma once

#include <QWidget>

namespace tolvane {

class ConfigurationFiles;
class DataSection;
class ExtensionSection;
class HelperSection;
class StateStore;
struct SettingsSeams;

// The about tab: the product and its version, the update check and the privacy statement, then the data,
// privileged helper and browser extension sections.
class AboutTab : public QWidget {
    Q_OBJECT
public:
    AboutTab(StateStore& store, ConfigurationFiles& files, const SettingsSeams& seams, QWidget* parent = nullptr);

    DataSection* dataSection() const { return m_data; }
    HelperSection* helperSection() const { return m_helper; }
    ExtensionSection* extensionSection() const { return m_extensions; }
    void refresh();
    void reset();

Q_SIGNALS:
    void privacyRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    StateStore& m_store;
    DataSection* m_data;
    HelperSection* m_helper;
    ExtensionSection* m_extensions;
};

} // namespace tolvane
