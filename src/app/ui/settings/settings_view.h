#pragma once

#include "ui/kit/fresh_view_state.h"
#include "ui/settings/settings_seams.h"
#include "ui/settings/settings_tab.h"

#include <memory>

#include <QWidget>

namespace tolvane {

class AboutTab;
class CardBox;
class ConfigurationFiles;
class GeneralTab;
class HelpTab;
class ModalPresentation;
class RulesTab;
class SegmentedControl;
class ShortcutsTab;
class StateStore;

// The settings screen: its header, the five-way tab control and the card with the chosen tab. Built once;
// refreshed from the store on every change. Its view state (the tab, the typed password, the refusal text,
// the export choice and the statuses read) lives while the screen is shown and starts afresh when the window
// switches away from it. The colours come from the nearest PaletteContext, dialogs go to the window's ModalHost.
class SettingsView : public QWidget, public FreshViewState {
    Q_OBJECT
public:
    SettingsView(StateStore& store, SettingsSeams seams, QWidget* parent = nullptr);
    ~SettingsView() override;

    SettingsTab tab() const { return m_tab; }
    void setTab(SettingsTab tab);
    bool isPrivacyOpen() const;
    void setPrivacyOpen(bool open);

    GeneralTab* generalTab() const { return m_general; }
    AboutTab* aboutTab() const { return m_about; }

    void refresh();
    // The general tab, no typed password or refusal, every export section, the privacy dialog closed.
    void startAfresh() override;

private:
    StateStore& m_store;
    SettingsSeams m_seams;
    std::unique_ptr<ConfigurationFiles> m_files;
    SettingsTab m_tab = SettingsTab::General;
    SegmentedControl* m_tabs;
    CardBox* m_card;
    GeneralTab* m_general;
    RulesTab* m_rules;
    ShortcutsTab* m_shortcuts;
    HelpTab* m_help;
    AboutTab* m_about;
    ModalPresentation* m_privacy;
};

} // namespace tolvane
