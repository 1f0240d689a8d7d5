#pragma once

#include "ui/settings/settings_widgets.h"

#include <memory>

namespace tolvane {

class BadgeLabel;
class HelperControl;
class HelperPanel;
class StateStore;
class TextButton;

// The about tab's privileged helper section: the helper daemon's state as a badge and the buttons that
// install, repair and remove it. The status is read each time the section comes on screen.
class HelperSection : public AboutSection {
    Q_OBJECT
public:
    HelperSection(StateStore& store, std::shared_ptr<HelperControl> control, QWidget* parent = nullptr);

    HelperPanel& panel() const { return *m_panel; }
    void appeared();
    // A fresh screen: no status read yet.
    void reset();

private:
    void refresh();

    HelperPanel* m_panel;
    BadgeLabel* m_badge;
    TextButton* m_remove;
    TextButton* m_install;
};

} // namespace tolvane
