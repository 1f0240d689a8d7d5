/*
 * Asks the login item first and stores the outcome second, so the setting records a result and not
 * a wish.
 */
#include "ui/settings/settings_actions.h"

#include "store/state_store.h"
#include "ui/settings/settings_seams.h"

namespace tolvane::SettingsActions {

void setLaunchAtLogin(StateStore& store, LoginItemControl* loginItem, bool enabled)
{
    if (loginItem && loginItem->set(enabled)) {
        store.setSettings([enabled](Settings& s) { s.launchAtLogin = enabled; });
        return;
    }
    // After a failure the state is read back, not assumed to be the opposite of the request;
    // without a control it counts as off.
    const bool actual = loginItem && loginItem->isEnabled();
    store.setSettings([actual](Settings& s) { s.launchAtLogin = actual; });
    store.showToast(enabled ? QStringLiteral("无法添加登录项，请在「系统设置 › 通用 › 登录项」中允许。")
                            : QStringLiteral("无法移除登录项，请在「系统设置 › 通用 › 登录项」中检查。"));
}

} // namespace tolvane::SettingsActions
