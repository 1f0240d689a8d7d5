#pragma once

namespace tolvane {

class LoginItemControl;
class StateStore;

// Handlers of the settings screen that reach the system besides the store.
namespace SettingsActions {

// Asks the system to register or unregister the application; the stored value follows what the
// system then has, with a toast when it differs from the request. No control: the system refuses.
void setLaunchAtLogin(StateStore& store, LoginItemControl* loginItem, bool enabled);

} // namespace SettingsActions
} // namespace tolvane
