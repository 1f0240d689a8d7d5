#include "ui/kit/kit_accessibility.h"

#include "ui/kit/icon.h"
#include "ui/kit/keyboard_layer.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/line_edit_accessible.h"
#include "ui/kit/line_edit_events.h"
#include "ui/kit/plain_tool_tip.h"
#include "ui/kit/settings_row.h"
#include "ui/kit/text_label.h"
#include "ui/kit/toast_view.h"

#include <QAccessibleWidget>
#include <QLineEdit>

namespace tolvane {
namespace {

class KitButtonAccessible : public QAccessibleWidget {
public:
    explicit KitButtonAccessible(KitButton* button)
        : QAccessibleWidget(button, button->accessibleRole())
    {
    }

    KitButton* button() const { return static_cast<KitButton*>(widget()); }

    QAccessible::Role role() const override { return button()->accessibleRole(); }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (button()->isDown())
            state.pressed = true;
        button()->addAccessibleState(state);
        return state;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return button()->accessibleText();
        // Qt falls back to the tooltip as it is, markup included.
        if (t == QAccessible::Description && widget()->accessibleDescription().isEmpty())
            return shownToolTipText(widget()->toolTip());
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override
    {
        if (!widget()->isEnabled() || KeyboardLayer::isCovered(widget()))
            return {};
        QStringList names{pressAction()};
        if (button()->isCheckable())
            names << toggleAction();
        return names;
    }

    void doAction(const QString& actionName) override
    {
        if (!widget()->isEnabled() || KeyboardLayer::isCovered(widget()))
            return;
        if (actionName == pressAction() || actionName == toggleAction())
            button()->click();
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// A clickable settings row is a button named by its title; an inert one is a plain grouping without a name of
// its own, as its trailing control is named by the title already and would be announced twice.
class SettingsRowAccessible : public QAccessibleWidget {
public:
    explicit SettingsRowAccessible(SettingsRow* row)
        : QAccessibleWidget(row, QAccessible::Grouping)
    {
    }

    SettingsRow* row() const { return static_cast<SettingsRow*>(widget()); }

    QAccessible::Role role() const override
    {
        return row()->isClickable() ? QAccessible::Button : QAccessible::Grouping;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return widget()->accessibleName().isEmpty() && row()->isClickable() ? row()->title()
                                                                                : widget()->accessibleName();
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override
    {
        if (!row()->isClickable() || !widget()->isEnabled() || KeyboardLayer::isCovered(widget()))
            return {};
        return {pressAction()};
    }

    void doAction(const QString& actionName) override
    {
        if (actionName == pressAction() && !KeyboardLayer::isCovered(widget()))
            row()->click();
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// A layer that covers the window is a dialog named by its title, so a screen reader announces it when the
// focus moves in.
class KeyboardLayerAccessible : public QAccessibleWidget {
public:
    explicit KeyboardLayerAccessible(KeyboardLayer* layer)
        : QAccessibleWidget(layer, QAccessible::Dialog)
    {
    }

    KeyboardLayer* layer() const { return static_cast<KeyboardLayer*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return layer()->title();
        if (t == QAccessible::Description && widget()->accessibleDescription().isEmpty())
            return layer()->description();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.modal = layer()->isHolding();
        return state;
    }
};

// The toast is a notification named by its message; it announces each message it shows (see ToastView).
class ToastAccessible : public QAccessibleWidget {
public:
    explicit ToastAccessible(ToastView* toast)
        : QAccessibleWidget(toast, QAccessible::Notification)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<ToastView*>(widget())->message();
        return QAccessibleWidget::text(t);
    }
};

// An icon is a picture without a name of its own (the control around it carries the name): it is
// reported as not showing, as a hidden widget is, so a screen reader passes over it.
class IconAccessible : public QAccessibleWidget {
public:
    explicit IconAccessible(Icon* icon)
        : QAccessibleWidget(icon, QAccessible::Graphic)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        state.focusable = false;
        return state;
    }

    QString text(QAccessible::Text) const override { return {}; }
};

constexpr const char* roleProperty = "tolvaneAccessibleRole";

// A line of text, read by its text; passed over while a control carries it as its description.
class TextLabelAccessible : public QAccessibleWidget {
public:
    explicit TextLabelAccessible(TextLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    {
    }

    bool isTold() const { return static_cast<TextLabel*>(widget())->isToldWithControl(); }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (isTold()) {
            state.invisible = true;
            state.focusable = false;
        }
        return state;
    }

    QString text(QAccessible::Text t) const override
    {
        if (isTold())
            return {};
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<TextLabel*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* kitAccessibleFactory(const QString&, QObject* object)
{
    if (const QVariant role = object->property(roleProperty); role.isValid() && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Role(role.toInt()));
    if (auto* label = qobject_cast<TextLabel*>(object))
        return new TextLabelAccessible(label);
    if (auto* icon = qobject_cast<Icon*>(object))
        return new IconAccessible(icon);
    if (auto* layer = qobject_cast<KeyboardLayer*>(object))
        return new KeyboardLayerAccessible(layer);
    if (auto* toast = qobject_cast<ToastView*>(object))
        return new ToastAccessible(toast);
    if (auto* button = qobject_cast<KitButton*>(object))
        return new KitButtonAccessible(button);
    if (auto* row = qobject_cast<SettingsRow*>(object))
        return new SettingsRowAccessible(row);
    // A spin box's own line edit is told by the spin box, as Qt has it.
    if (auto* edit = qobject_cast<QLineEdit*>(object);
        edit && edit->objectName() != QLatin1String("qt_spinbox_lineedit"))
        return new LineEditAccessible(edit);
    return nullptr;
}

} // namespace

void setAccessibleRole(QWidget* widget, QAccessible::Role role)
{
    installKitAccessibility();
    widget->setProperty(roleProperty, int(role));
}

void updateAccessibleName(QWidget* widget, const QString& name)
{
    if (widget->accessibleName() != name)
        widget->setAccessibleName(name);
}

void updateAccessibleDescription(QWidget* widget, const QString& description)
{
    if (widget->accessibleDescription() != description)
        widget->setAccessibleDescription(description);
}

QString fieldDescription(const std::optional<QString>& placeholder, const std::optional<QString>& hint)
{
    QStringList parts;
    for (const std::optional<QString>& part : {placeholder, hint}) {
        if (part && !part->isEmpty())
            parts << *part;
    }
    return parts.join(QStringLiteral(" · "));
}

void installKitAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(kitAccessibleFactory);
        installLineEditEventGuard();
        return true;
    }();
    (void)installed;
}

} // namespace tolvane
