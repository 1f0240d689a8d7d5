#pragma once

#include <QWidget>

namespace tolvane {

class LoginItemControl;
class NotificationOptions;
class ProtectionPanel;
class SegmentedControl;
class SettingsRow;
class StateStore;
class ToggleSwitch;

// The general tab: launch at login, the block chime, desktop notifications with their options, the
// language, the theme and the strict-mode panel.
class GeneralTab : public QWidget {
    Q_OBJECT
public:
    GeneralTab(StateStore& store, LoginItemControl* loginItem, QWidget* parent = nullptr);

    void refresh();
    void reset();

private:
    ToggleSwitch* addSwitchRow(const QString& title, const QString& subtitle, const QString& name, SettingsRow** row);
    SegmentedControl* addSegmentedRow(const QString& title, const QString& subtitle, const QString& name);

    StateStore& m_store;
    LoginItemControl* m_loginItem;
    ToggleSwitch* m_launchAtLogin;
    ToggleSwitch* m_sound;
    ToggleSwitch* m_notifications;
    SettingsRow* m_notificationsRow;
    NotificationOptions* m_options;
    SegmentedControl* m_locale;
    SegmentedControl* m_theme;
    ProtectionPanel* m_protection;
};

} // namespace tolvane
