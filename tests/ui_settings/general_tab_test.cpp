/*
 * Operates the general tab with real clicks and keystrokes and checks that the store and the
 * control agree afterwards. Controls are looked up by object name in the opened view, and a change
 * travels from the control to the store, whose published state is what the control then shows. The
 * tests cover the plain settings, the login item that the system may refuse, the notification
 * options, and the interval field with its limits.
 */
#include "settings_view_fixture.h"
#include "ui/kit/number_field.h"
#include "ui/kit/segmented_control.h"
#include "ui/kit/settings_row.h"
#include "ui/kit/toggle_switch.h"

#include <QLineEdit>
#include <QTest>

using namespace tolvane;

namespace {

class GeneralTabTest : public test::SettingsViewTest {
protected:
    void press(const QString& name) { test::click(find(name)); }
    // Segments are counted from zero: for localeControl 0 is ZhHans and 1 is En, for themeControl
    // 0 is Dark and 1 is Light.
    void choose(const QString& control, int segment)
    {
        test::click(find<SegmentedControl>(control)->segments().at(segment));
    }
    // Replaces the field's text by typing, one keystroke at a time.
    void type(NumberField* field, const QString& text)
    {
        field->lineEdit()->setFocus();
        // The old text is selected but not deleted, so the first key replaces it and the field is
        // not emptied in between.
        field->lineEdit()->selectAll();
        QTest::keyClicks(field->lineEdit(), text);
    }
};

TEST_F(GeneralTabTest, EachRowWritesItsSetting)
{
    auto store = makeStore();
    open(*store);
    struct Case {
        const char* control;
        std::function<bool(const Settings&)> value;
    };
    const std::vector<Case> switches{
        {"soundSwitch", [](const Settings& s) { return s.sound; }},
        {"notificationsSwitch", [](const Settings& s) { return s.notifications; }},
    };
    for (const Case& c : switches) {
        // The checks are relative to the starting value, so they hold whether the setting is on or
        // off by default. The second press puts it back.
        const bool before = c.value(store->state().settings);
        press(QString::fromLatin1(c.control));
        EXPECT_EQ(c.value(store->state().settings), !before) << c.control;
        EXPECT_EQ(find<ToggleSwitch>(QString::fromLatin1(c.control))->isOn(), !before) << c.control;
        press(QString::fromLatin1(c.control));
        EXPECT_EQ(c.value(store->state().settings), before) << c.control;
    }

    // The other segment is chosen first, so that both steps are real changes.
    choose(QStringLiteral("localeControl"), 1);
    EXPECT_EQ(store->state().settings.locale, Locale::En);
    choose(QStringLiteral("localeControl"), 0);
    EXPECT_EQ(store->state().settings.locale, Locale::ZhHans);

    choose(QStringLiteral("themeControl"), 1);
    EXPECT_EQ(store->state().theme, AppTheme::Light);
    // The view's palette has to follow the theme, not just the stored value.
    EXPECT_EQ(PaletteContext::of(view), Palette::light());
    choose(QStringLiteral("themeControl"), 0);
    EXPECT_EQ(store->state().theme, AppTheme::Dark);
}

TEST_F(GeneralTabTest, ChoosingTheCurrentValueStillReachesTheStore)
{
    auto store = makeStore();
    open(*store);
    int published = 0;
    QObject::connect(store.get(), &StateStore::stateChanged, [&] { ++published; });
    choose(QStringLiteral("themeControl"), 0);
    choose(QStringLiteral("localeControl"), 0);
    // One publication for each click. A control that reported only a changed selection would leave
    // the count at 0.
    EXPECT_EQ(published, 2);
}

TEST_F(GeneralTabTest, LaunchAtLoginFollowsTheSystem)
{
    auto store = makeStore();
    open(*store);
    press(QStringLiteral("launchAtLoginSwitch"));
    EXPECT_TRUE(store->state().settings.launchAtLogin);
    EXPECT_TRUE(find<ToggleSwitch>(QStringLiteral("launchAtLoginSwitch"))->isOn());

    // From here the fake keeps `enabled` at true. The request for false therefore returns false,
    // so the setting and the switch must both stay on.
    loginItem->accepts = false;
    press(QStringLiteral("launchAtLoginSwitch"));
    EXPECT_TRUE(store->state().settings.launchAtLogin);
    EXPECT_TRUE(find<ToggleSwitch>(QStringLiteral("launchAtLoginSwitch"))->isOn());
    EXPECT_EQ(store->toast(),
              std::optional<QString>(QStringLiteral("无法移除登录项，请在「系统设置 › 通用 › 登录项」中检查。")));
    // The refused request is listed as well, which shows that the switch did ask the system to
    // remove the item.
    EXPECT_EQ(loginItem->requests, (std::vector<bool>{true, false}));
}

TEST_F(GeneralTabTest, NotificationOptionsShowOnlyWithNotifications)
{
    auto store = makeStore();
    open(*store);
    // Looked up once and used across both presses, so the options must be hidden and shown again,
    // not rebuilt.
    auto* options = find(QStringLiteral("notificationOptions"));
    EXPECT_TRUE(options->isVisible());
    press(QStringLiteral("notificationsSwitch"));
    EXPECT_FALSE(options->isVisible());
    EXPECT_FALSE(store->state().settings.notifications);
    // The options keep their values while hidden.
    EXPECT_EQ(store->state().settings.notifyPolicy, NotifyPolicy());
    press(QStringLiteral("notificationsSwitch"));
    EXPECT_TRUE(options->isVisible());
}

TEST_F(GeneralTabTest, EventSwitchesWriteExplicitEntries)
{
    auto store = makeStore();
    open(*store);
    for (const char* name :
         {"notify-sessionStart", "notify-sessionEnd", "notify-blocked", "notify-tamper", "notify-unlockFailed"})
        EXPECT_TRUE(find<ToggleSwitch>(QString::fromLatin1(name))->isOn()) << name;
    press(QStringLiteral("notify-tamper"));
    // The whole map is compared: the events shown as on above have no entry, so a missing entry
    // counts as on. Pressing writes an entry for that one event.
    EXPECT_EQ(store->state().settings.notifyPolicy.events, (std::map<NotifyEvent, bool>{{NotifyEvent::Tamper, false}}));
    press(QStringLiteral("notify-tamper"));
    // Switching back on stores an explicit true and does not erase the entry.
    EXPECT_EQ(store->state().settings.notifyPolicy.events, (std::map<NotifyEvent, bool>{{NotifyEvent::Tamper, true}}));
}

TEST_F(GeneralTabTest, IntervalIsClampedPerKeystroke)
{
    AppState state;
    // A fraction shows how the field displays the value: 59.7 appears as 59, cut and not rounded,
    // and showing it must not write 59 back to the store.
    state.settings.notifyPolicy.blockedInterval = 59.7;
    auto store = makeStore(state);
    open(*store);
    auto* field = find<NumberField>(QStringLiteral("blockedInterval"));
    EXPECT_EQ(field->lineEdit()->text(), QStringLiteral("59"));
    EXPECT_EQ(store->state().settings.notifyPolicy.blockedInterval, 59.7);

    std::vector<double> written;
    QObject::connect(store.get(), &StateStore::stateChanged,
                     [&](const AppState& s) { written.push_back(s.settings.notifyPolicy.blockedInterval); });
    type(field, QStringLiteral("5000"));
    // Each key writes the number typed so far: 5, 50 and 500 are within range, and 5000 is held to
    // the upper limit of 3600.
    EXPECT_EQ(written, (std::vector<double>{5, 50, 500, 3600}));
    // The text is left alone while the user is typing, even though the store already holds 3600.
    EXPECT_EQ(field->lineEdit()->text(), QStringLiteral("5000"));
    type(field, QStringLiteral("0"));
    // The lower limit is 1, so a typed 0 is stored as 1.
    EXPECT_EQ(store->state().settings.notifyPolicy.blockedInterval, 1);
    // Losing focus is what replaces the typed text with the stored value, here 0 with 1.
    field->lineEdit()->clearFocus();
    test::settle(window.get());
    EXPECT_EQ(field->lineEdit()->text(), QStringLiteral("1"));
}

} // namespace
