/*
 * Walks the accessibility tree of a widget for tests and reports what a screen reader would meet
 * there. One walk copies each showing element into a plain record, which the search for unnamed
 * controls then filters by role. A second walk keeps the live interfaces, because the search for
 * loose labels has to ask them about their relations. A separate helper triggers a widget through
 * its accessible action instead of a mouse event.
 */
#include "ui_support/accessibility_walk.h"

#include <functional>

#include <QAccessibleActionInterface>
#include <QWidget>

namespace tolvane::test {

namespace {

// Every showing interface below `root`, as a screen reader walks them (an interface that is not showing hides
// its children too).
QList<QAccessibleInterface*> allBelow(QWidget* root)
{
    QList<QAccessibleInterface*> found;
    std::function<void(QAccessibleInterface*)> visit = [&](QAccessibleInterface* iface) {
        if (!iface || !iface->isValid() || iface->state().invisible)
            return;
        // The root itself comes first, and each parent precedes its children.
        found.append(iface);
        for (int i = 0; i < iface->childCount(); ++i)
            visit(iface->child(i));
    };
    visit(QAccessible::queryAccessibleInterface(root));
    return found;
}

} // namespace

QList<AccessibleItem> accessibleTree(QWidget* root)
{
    QList<AccessibleItem> items;
    std::function<void(QAccessibleInterface*)> visit = [&](QAccessibleInterface* iface) {
        if (!iface || !iface->isValid() || iface->state().invisible)
            return;
        AccessibleItem item;
        item.role = iface->role();
        item.name = iface->text(QAccessible::Name);
        item.state = iface->state();
        // An interface need not stand for a QObject; both names then stay empty.
        if (QObject* object = iface->object()) {
            item.objectName = object->objectName();
            item.className = QString::fromLatin1(object->metaObject()->className());
        }
        items.append(item);
        for (int i = 0; i < iface->childCount(); ++i)
            visit(iface->child(i));
    };
    visit(QAccessible::queryAccessibleInterface(root));
    return items;
}

QStringList looseLabels(QWidget* root)
{
    QStringList texts;
    for (QAccessibleInterface* iface : allBelow(root)) {
        // A label tied to another element by any relation is not loose.
        if (iface->role() != QAccessible::StaticText || !iface->relations().isEmpty())
            continue;
        const QString text = iface->text(QAccessible::Name);
        // Words are counted by spaces, so Chinese text written without them counts as one word and
        // is not reported.
        if (text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size() >= 3)
            texts << text;
    }
    return texts;
}

bool isInteractiveRole(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::PageTab:
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::Link:
    case QAccessible::MenuItem:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
        return true;
    default:
        return false;
    }
}

QList<AccessibleItem> unnamedInteractive(QWidget* root)
{
    QList<AccessibleItem> unnamed;
    for (const AccessibleItem& item : accessibleTree(root)) {
        // A name of blanks alone counts as missing. Hidden controls never get this far, since the
        // walk skips them.
        if (isInteractiveRole(item.role) && item.name.trimmed().isEmpty())
            unnamed.append(item);
    }
    return unnamed;
}

bool pressThroughAccessibility(QWidget* widget)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    if (!iface)
        return false;
    QAccessibleActionInterface* actions = iface->actionInterface();
    if (!actions)
        return false;
    const QStringList names = actions->actionNames();
    // Press is tried before toggle and at most one action runs. True means that an action was
    // offered and requested, not that it had an effect.
    for (const QString& wanted :
         {QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::toggleAction()}) {
        if (names.contains(wanted)) {
            actions->doAction(wanted);
            return true;
        }
    }
    return false;
}

QString describe(const AccessibleItem& item)
{
    // The three texts are filled in by one call, so a name that itself contains something like
    // "%3" is not replaced again.
    return QStringLiteral("role %1 '%2' (%3 %4)").arg(int(item.role)).arg(item.name, item.className, item.objectName);
}

} // namespace tolvane::test
