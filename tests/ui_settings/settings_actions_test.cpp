/*
 * Checks that switching launch at login stores what the system ends up with and not what was asked
 * for. Each case starts the setting and a fake login item in the same state, makes one request,
 * then reads the request, the stored value and the toast.
 */
#include "fakes.h"
#include "store/store_fixture.h"
#include "ui/settings/settings_actions.h"

using namespace tolvane;

namespace {

class LaunchAtLoginTest : public test::StoreTest {};

TEST_F(LaunchAtLoginTest, StoredValueFollowsTheSystem)
{
    const QString cannotAdd = QStringLiteral("无法添加登录项，请在「系统设置 › 通用 › 登录项」中允许。");
    const QString cannotRemove = QStringLiteral("无法移除登录项，请在「系统设置 › 通用 › 登录项」中检查。");
    struct Case {
        const char* name;
        bool systemBefore;
        bool accepts;
        bool wanted;
        bool stored;
        std::optional<QString> toast;
    };
    // A refusal matters only if the system is not already as wanted: switching off an item that is
    // not there succeeds without a toast, even though the item accepts nothing.
    const std::vector<Case> cases{
        {"switch on", false, true, true, true, std::nullopt},
        {"switch on refused", false, false, true, false, cannotAdd},
        {"switch off", true, true, false, false, std::nullopt},
        {"switch off of nothing", false, false, false, false, std::nullopt},
        {"switch off refused", true, false, false, true, cannotRemove},
    };
    for (const Case& c : cases) {
        AppState state;
        state.settings.launchAtLogin = c.systemBefore;
        auto store = makeStore(state);
        test::FakeLoginItem item;
        item.enabled = c.systemBefore;
        item.accepts = c.accepts;
        SettingsActions::setLaunchAtLogin(*store, &item, c.wanted);
        EXPECT_EQ(item.requests, std::vector<bool>{c.wanted}) << c.name;
        EXPECT_EQ(store->state().settings.launchAtLogin, c.stored) << c.name;
        EXPECT_EQ(store->toast(), c.toast) << c.name;
    }
}

TEST_F(LaunchAtLoginTest, WithoutALoginItemNothingIsRegistered)
{
    auto store = makeStore();
    SettingsActions::setLaunchAtLogin(*store, nullptr, true);
    EXPECT_FALSE(store->state().settings.launchAtLogin);
    // Having no login item is reported just like a refusal.
    EXPECT_EQ(store->toast(),
              std::optional<QString>(QStringLiteral("无法添加登录项，请在「系统设置 › 通用 › 登录项」中允许。")));
}

} // namespace
