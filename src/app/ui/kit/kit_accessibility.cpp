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
#include <QFocusFrame>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSet>

namespace tolvane {
namespace {

// The controls shown beside their parent (see setAccessibleBesideParent); few, so they are looked up here
// instead of in every widget's properties each time a screen reader walks the tree.
QSet<const QWidget*>& besideParent()
{
    static QSet<const QWidget*> widgets;
    return widgets;
}

bool standsBesideParent(const QWidget* widget)
{
    return besideParent().contains(widget) && widget->parentWidget();
}

// The controls that stand beside a child of `parent`, by that child, in their stacking order.
QHash<const QWidget*, QList<QWidget*>> besideChildrenOf(const QWidget* parent)
{
    QHash<const QWidget*, QList<QWidget*>> beside;
    for (const QWidget* widget : std::as_const(besideParent())) {
        const QWidget* owner = widget->parentWidget();
        if (owner && owner->parentWidget() == parent)
            beside[owner];
    }
    for (auto it = beside.begin(); it != beside.end(); ++it) {
        for (QObject* child : it.key()->children()) {
            if (auto* widget = qobject_cast<QWidget*>(child); widget && besideParent().contains(widget))
                it.value() << widget;
        }
    }
    return beside;
}

// Whether `widget`'s accessible children differ from Qt's: it holds a control standing beside it, or a child
// holding one.
bool listsBesideControls(const QWidget* widget)
{
    for (const QWidget* beside : std::as_const(besideParent())) {
        const QWidget* owner = beside->parentWidget();
        if (owner && (owner == widget || owner->parentWidget() == widget))
            return true;
    }
    return false;
}

// The children a screen reader sees, as Qt lists them (widgets, no windows, focus frames, menus or Qt's
// inner parts), but each child standing beside its parent listed after that parent instead of inside it.
QList<QWidget*> accessibleChildren(const QWidget* parent)
{
    const auto listed = [](QObject* object) -> QWidget* {
        auto* widget = qobject_cast<QWidget*>(object);
        if (!widget || widget->isWindow() || qobject_cast<QFocusFrame*>(widget) || qobject_cast<QMenu*>(widget))
            return nullptr;
        const QString name = widget->objectName();
        if (name == QLatin1String("qt_rubberband") || name == QLatin1String("qt_qmainwindow_extended_splitter") ||
            name == QLatin1String("qt_spinbox_lineedit"))
            return nullptr;
        return widget;
    };
    const QHash<const QWidget*, QList<QWidget*>> beside = besideChildrenOf(parent);
    QList<QWidget*> children;
    for (QObject* object : parent->children()) {
        QWidget* child = listed(object);
        if (!child || standsBesideParent(child))
            continue;
        children << child;
        for (QWidget* control : beside.value(child)) {
            if (listed(control))
                children << control;
        }
    }
    return children;
}

// Qt reports a widget focused while its focus proxy has the focus: a field's frame would say "focused" with
// the field, and a tool taking the first focused object would land on the unnamed frame. Only the widget
// that holds the focus itself says so.
constexpr const char* labelProperty = "tolvaneAccessibleLabel";

class KitWidgetAccessible : public QAccessibleWidget {
public:
    explicit KitWidgetAccessible(QWidget* widget, QAccessible::Role role = QAccessible::Client)
        : QAccessibleWidget(widget, role)
    {
    }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        QList<QPair<QAccessibleInterface*, QAccessible::Relation>> related = QAccessibleWidget::relations(match);
        const auto label = widget()->property(labelProperty).value<QPointer<QWidget>>();
        if ((match & QAccessible::Label) && label) {
            if (QAccessibleInterface* told = QAccessible::queryAccessibleInterface(label))
                related.append({told, QAccessible::Label});
        }
        return related;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (widget()->focusProxy())
            state.focused = false;
        return state;
    }

    QAccessibleInterface* parent() const override
    {
        if (standsBesideParent(widget()))
            return QAccessible::queryAccessibleInterface(widget()->parentWidget()->parentWidget());
        return QAccessibleWidget::parent();
    }

    int childCount() const override
    {
        if (!listsBesideControls(widget()))
            return QAccessibleWidget::childCount();
        return int(accessibleChildren(widget()).size());
    }

    QAccessibleInterface* child(int index) const override
    {
        if (!listsBesideControls(widget()))
            return QAccessibleWidget::child(index);
        const QList<QWidget*> children = accessibleChildren(widget());
        return index >= 0 && index < children.size() ? QAccessible::queryAccessibleInterface(children.at(index))
                                                     : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!listsBesideControls(widget()))
            return QAccessibleWidget::indexOfChild(child);
        if (!child || !child->object() || !child->object()->isWidgetType())
            return -1;
        return int(accessibleChildren(widget()).indexOf(static_cast<QWidget*>(child->object())));
    }
};

class KitButtonAccessible : public KitWidgetAccessible {
public:
    explicit KitButtonAccessible(KitButton* button)
        : KitWidgetAccessible(button, button->accessibleRole())
    {
    }

    KitButton* button() const { return static_cast<KitButton*>(widget()); }

    QAccessible::Role role() const override { return button()->accessibleRole(); }

    QAccessible::State state() const override
    {
        QAccessible::State state = KitWidgetAccessible::state();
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
        return KitWidgetAccessible::text(t);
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
class SettingsRowAccessible : public KitWidgetAccessible {
public:
    explicit SettingsRowAccessible(SettingsRow* row)
        : KitWidgetAccessible(row, QAccessible::Grouping)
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
class KeyboardLayerAccessible : public KitWidgetAccessible {
public:
    explicit KeyboardLayerAccessible(KeyboardLayer* layer)
        : KitWidgetAccessible(layer, QAccessible::Dialog)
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
        QAccessible::State state = KitWidgetAccessible::state();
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

// A widget in its destructor must get no interface: the cache would keep it after the widget has gone (a
// widget says it is destroyed before its last events, leaving and focus changes, which may ask for one). Qt's
// own interfaces check the same flag, which QWidget gives out through this exported friend.
bool beingDestroyed(QObject* object)
{
    return qt_qwidget_data(static_cast<QWidget*>(object))->in_destructor;
}

QAccessibleInterface* kitAccessibleFactory(const QString& className, QObject* object)
{
    if (!object->isWidgetType() || beingDestroyed(object))
        return nullptr;
    if (const QVariant role = object->property(roleProperty); role.isValid())
        return new KitWidgetAccessible(static_cast<QWidget*>(object), QAccessible::Role(role.toInt()));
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
    // Asked for the plain widget class only once no class below it has an interface of its own.
    if (className == QLatin1String("QWidget"))
        return new KitWidgetAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

void setAccessibleBesideParent(QWidget* child)
{
    installKitAccessibility();
    if (besideParent().contains(child))
        return;
    besideParent().insert(child);
    QObject::connect(child, &QObject::destroyed, [child] { besideParent().remove(child); });
}

void setAccessibleRole(QWidget* widget, QAccessible::Role role)
{
    installKitAccessibility();
    widget->setProperty(roleProperty, int(role));
}

void setAccessibleLabelledBy(QWidget* widget, QWidget* label)
{
    widget->setProperty(labelProperty, QVariant::fromValue(QPointer<QWidget>(label)));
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
