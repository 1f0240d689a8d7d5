/*
 * Builds the general settings page: switch rows, segmented rows for language and theme, the
 * notification options and the protection panel. A change made in a control is written to the
 * store, and refresh() carries the store's values back into the controls, so the store holds the
 * settings and the page keeps no copy. The owner calls refresh() after the state has changed. The
 * two row helpers append to the page's layout, so the order of calls in the constructor is the
 * order on screen.
 */
#include "ui/settings/general_tab.h"

#include "store/state_store.h"
#include "ui/kit/reveal.h"
#include "ui/kit/segmented_control.h"
#include "ui/kit/settings_row.h"
#include "ui/kit/toggle_switch.h"
#include "ui/settings/notification_options.h"
#include "ui/settings/protection_panel.h"
#include "ui/settings/settings_actions.h"
#include "ui/settings/settings_texts.h"

#include <QVBoxLayout>

namespace tolvane {

GeneralTab::GeneralTab(StateStore& store, LoginItemControl* loginItem, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_loginItem(loginItem)
{
    setObjectName(QStringLiteral("generalTab"));
    // Has to be installed on the tab before the first row is added, since the row helpers reach it
    // through layout().
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // No row pointer is asked for here; the notifications row alone is kept, because its border
    // changes later.
    m_launchAtLogin = addSwitchRow(QStringLiteral("开机自启动"), QStringLiteral("登录系统后自动在托盘运行"),
                                   QStringLiteral("launchAtLogin"), nullptr);
    // Goes through SettingsActions with the login item control, unlike the switches below, which
    // write straight to the store.
    connect(m_launchAtLogin, &ToggleSwitch::changeRequested, this,
            [this](bool on) { SettingsActions::setLaunchAtLogin(m_store, m_loginItem, on); });

    m_sound = addSwitchRow(QStringLiteral("拦截声音"), QStringLiteral("触发拦截时播放轻微提示音"),
                           QStringLiteral("sound"), nullptr);
    connect(m_sound, &ToggleSwitch::changeRequested, this,
            [this](bool on) { m_store.setSettings([on](Settings& s) { s.sound = on; }); });

    m_notifications = addSwitchRow(QStringLiteral("桌面通知"), QStringLiteral("专注开始 / 结束时发送通知"),
                                   QStringLiteral("notifications"), &m_notificationsRow);
    connect(m_notifications, &ToggleSwitch::changeRequested, this,
            [this](bool on) { m_store.setSettings([on](Settings& s) { s.notifications = on; }); });

    // Added right after the notifications row so that it opens directly beneath it; refresh()
    // shows it while notifications are on.
    m_options = new NotificationOptions(m_store, this);
    column->addWidget(m_options);

    m_locale =
        addSegmentedRow(QStringLiteral("语言"), QStringLiteral("通知与应用提示文案的语言"), QStringLiteral("locale"));
    QList<SegmentedControl::Option> locales;
    // The stored form of the enum is the option's value and the label is its text, so the handler
    // below and refresh() must use that same stored form.
    for (const Locale locale : allCases<Locale>())
        locales.append({QVariant::fromValue(storedValue(locale)), label(locale)});
    m_locale->setOptions(locales);
    connect(m_locale, &SegmentedControl::changeRequested, this, [this](const QVariant& value) {
        // A value that matches no locale gives an empty optional and leaves the setting as it was.
        if (const std::optional<Locale> locale = enumFromStored<Locale>(value.toString()))
            m_store.setSettings([locale](Settings& s) { s.locale = *locale; });
    });

    m_theme = addSegmentedRow(QStringLiteral("主题"), QStringLiteral("界面明暗外观"), QStringLiteral("theme"));
    m_theme->setOptions({{QVariant::fromValue(storedValue(AppTheme::Dark)), label(AppTheme::Dark)},
                         {QVariant::fromValue(storedValue(AppTheme::Light)), label(AppTheme::Light)}});
    connect(m_theme, &SegmentedControl::changeRequested, this, [this](const QVariant& value) {
        // The theme is part of the state but not of Settings, so it has its own setter in the
        // store.
        if (const std::optional<AppTheme> theme = enumFromStored<AppTheme>(value.toString()))
            m_store.setTheme(*theme);
    });

    column->addSpacing(14);
    m_protection = new ProtectionPanel(m_store, this);
    column->addWidget(m_protection);
    // The switches were created off and the segmented controls without a value; this sets them
    // from the store. It uses all the members set above, so it must stay at the end.
    refresh();
}

// Derives both object names from the given one: "sound" gives "soundRow" and "soundSwitch". The
// row is handed back through the last argument unless that is null.
ToggleSwitch* GeneralTab::addSwitchRow(const QString& title, const QString& subtitle, const QString& name,
                                       SettingsRow** row)
{
    auto* settingsRow = new SettingsRow(title, subtitle, true, this);
    settingsRow->setObjectName(name + QStringLiteral("Row"));
    // The off state is a placeholder until refresh() sets the stored one.
    auto* toggle = new ToggleSwitch(false);
    toggle->setObjectName(name + QStringLiteral("Switch"));
    settingsRow->addTrailing(toggle);
    layout()->addWidget(settingsRow);
    if (row)
        *row = settingsRow;
    return toggle;
}

SegmentedControl* GeneralTab::addSegmentedRow(const QString& title, const QString& subtitle, const QString& name)
{
    auto* settingsRow = new SettingsRow(title, subtitle, true, this);
    settingsRow->setObjectName(name + QStringLiteral("Row"));
    auto* control = new SegmentedControl();
    control->setObjectName(name + QStringLiteral("Control"));
    // The control takes the row's title as its accessible name.
    control->setAccessibleName(title);
    settingsRow->addTrailing(control);
    layout()->addWidget(settingsRow);
    return control;
}

void GeneralTab::refresh()
{
    const Settings& s = m_store.state().settings;
    m_launchAtLogin->setOn(s.launchAtLogin);
    m_sound->setOn(s.sound);
    m_notifications->setOn(s.notifications);
    // With notifications on, the options follow directly below, so the border between the row and
    // its options is dropped; with them off, the row ends in a border like the others.
    m_notificationsRow->setShowsBorder(!s.notifications);
    m_options->setVisible(s.notifications);
    m_options->refresh(s);
    // Converted to the same stored form as the options, so that the value can match one of them.
    m_locale->setValue(QVariant::fromValue(storedValue(s.locale)));
    m_theme->setValue(QVariant::fromValue(storedValue(m_store.state().theme)));
    m_protection->refresh();
    // Locked, the strict section below has no control to Tab to: the last control above shows it.
    Reveal::together(m_theme, SettingsTexts::strictLocked(m_store.state()) ? m_protection : nullptr);
}

void GeneralTab::reset()
{
    // The other controls take their values from the store in refresh(), so the protection panel is
    // the one part reset here.
    m_protection->reset();
}

} // namespace tolvane
