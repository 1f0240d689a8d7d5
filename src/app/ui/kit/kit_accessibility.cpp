#include "ui/kit/kit_accessibility.h"

#include "ui/kit/icon.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/plain_tool_tip.h"
#include "ui/kit/settings_row.h"

#include <QAccessibleWidget>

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
        state.focusable = false;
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
        if (!widget()->isEnabled())
            return {};
        QStringList names{pressAction()};
        if (button()->isCheckable())
            names << toggleAction();
        return names;
    }

    void doAction(const QString& actionName) override
    {
        if (!widget()->isEnabled())
            return;
        if (actionName == pressAction() || actionName == toggleAction())
            button()->click();
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// A clickable settings row is a button named by its title; an inert one is a plain grouping.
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
            return widget()->accessibleName().isEmpty() ? row()->title() : widget()->accessibleName();
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override
    {
        if (!row()->isClickable() || !widget()->isEnabled())
            return {};
        return {pressAction()};
    }

    void doAction(const QString& actionName) override
    {
        if (actionName == pressAction())
            row()->click();
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }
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

QAccessibleInterface* kitAccessibleFactory(const QString&, QObject* object)
{
    if (auto* icon = qobject_cast<Icon*>(object))
        return new IconAccessible(icon);
    if (auto* button = qobject_cast<KitButton*>(object))
        return new KitButtonAccessible(button);
    if (auto* row = qobject_cast<SettingsRow*>(object))
        return new SettingsRowAccessible(row);
    return nullptr;
}

} // namespace

void installKitAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(kitAccessibleFactory);
        return true;
    }();
    (void)installed;
}

} // namespace tolvane
