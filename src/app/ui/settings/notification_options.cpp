/*
 * Lists a switch for each notification event and a number field for the interval between block
 * notices. An edit is written to the store's notifyPolicy at once, and refresh copies given
 * settings back into the controls. The constructor does not read the stored settings, so the owner
 * must call refresh before the controls show them.
 */
#include "ui/settings/notification_options.h"

#include "store/state_store.h"
#include "ui/kit/number_field.h"
#include "ui/kit/palette_context.h"
#include "ui/kit/text_label.h"
#include "ui/kit/toggle_switch.h"
#include "ui/settings/settings_widgets.h"

#include <algorithm>
#include <cmath>

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace tolvane {
namespace {

constexpr int rowHeight = 30;

// Hands the row's layout back through the reference so that the caller can append its control. The
// stretch comes last here, so whatever is added afterwards sits at the right edge.
QWidget* optionRow(const QString& text, QWidget* parent, QHBoxLayout*& row)
{
    auto* widget = new QWidget(parent);
    row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(SettingsWidgets::bodyText(text, PaletteColor(&Palette::fg2), widget));
    row->addStretch(1);
    widget->setMinimumHeight(rowHeight);
    return widget;
}

} // namespace

NotificationOptions::NotificationOptions(StateStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_interval(new NumberField(0, int(NotifyConstants::minBlockedInterval), int(NotifyConstants::maxBlockedInterval),
                                 74, QStringLiteral("秒")))
{
    setObjectName(QStringLiteral("notificationOptions"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 8, 0, 8);
    column->setSpacing(0);
    for (const NotifyEvent event : allCases<NotifyEvent>()) {
        QHBoxLayout* row = nullptr;
        column->addWidget(optionRow(label(event), this, row));
        // The initial on state is a placeholder until refresh sets the stored one.
        auto* toggle = new ToggleSwitch(true);
        toggle->setObjectName(QStringLiteral("notify-") + storedValue(event));
        toggle->setAccessibleName(label(event));
        row->addWidget(toggle);
        // The event is captured by value, since the loop variable is gone by the time the switch
        // is used.
        connect(toggle, &ToggleSwitch::changeRequested, this, [this, event](bool on) {
            m_store.setSettings([event, on](Settings& s) { s.notifyPolicy.events[event] = on; });
        });
        // Kept in pairs so that refresh can find the switch of each event.
        m_switches.push_back({event, toggle});
    }

    QHBoxLayout* row = nullptr;
    column->addWidget(optionRow(QStringLiteral("拦截提醒间隔"), this, row));
    m_interval->setObjectName(QStringLiteral("blockedInterval"));
    m_interval->lineEdit()->setAccessibleName(QStringLiteral("拦截提醒间隔"));
    row->addWidget(m_interval);
    row->addWidget(SettingsWidgets::bodyText(QStringLiteral("秒"), PaletteColor(&Palette::muted), this));
    connect(m_interval, &NumberField::valueEdited, this, [this](int value) {
        // The limits are doubles, so the whole number from the field is widened first and then
        // held between them before it is stored.
        const double seconds =
            std::min(std::max(double(value), NotifyConstants::minBlockedInterval), NotifyConstants::maxBlockedInterval);
        m_store.setSettings([seconds](Settings& s) { s.notifyPolicy.blockedInterval = seconds; });
    });

    auto* note =
        SettingsWidgets::hintLine(QStringLiteral("同一条拦截在此间隔内只提醒一次，被略过的次数会并入下一次提醒。"),
                                  PaletteColor(&Palette::muted), this);
    note->setContentsMargins(0, 6, 0, 0);
    column->addWidget(note);
}

void NotificationOptions::refresh(const Settings& settings)
{
    for (const auto& [event, toggle] : m_switches)
        toggle->setOn(settings.notifyPolicy.isOn(event));
    // The stored interval may have a fraction but the field takes whole seconds: 12.7 is shown as
    // 12.
    m_interval->setValue(int(std::trunc(settings.notifyPolicy.blockedInterval)));
}

void NotificationOptions::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor line = PaletteContext::of(this).borderSoft;
    // A 1 px line down the left edge and one along the bottom. The column's left margin of 14 px
    // keeps the rows clear of the first.
    painter.fillRect(QRect(0, 0, 1, height()), line);
    painter.fillRect(QRect(0, height() - 1, width(), 1), line);
}

} // namespace tolvane
