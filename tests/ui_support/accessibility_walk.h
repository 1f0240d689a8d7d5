#pragma once

#include <QAccessible>
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace tolvane::test {

struct AccessibleItem {
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    QAccessible::State state;
    QString objectName; // of the widget behind it, when there is one
    QString className;
};

// Every accessible interface below `root` (root included), depth first, skipping invisible ones.
QList<AccessibleItem> accessibleTree(QWidget* root);
// Whether a role is one a user operates (buttons, boxes, tabs, inputs, sliders).
bool isInteractiveRole(QAccessible::Role role);
// The interactive items without an accessible name.
QList<AccessibleItem> unnamedInteractive(QWidget* root);
// The texts a screen reader reads with a dialog as loose labels: showing labels below `root` that nothing
// names or describes (no relation) and that hold at least three words between spaces (Orca reads those
// before the dialog's own description).
QStringList looseLabels(QWidget* root);
// Runs the accessible press action (or toggle, for check boxes) of `widget`; false when it offers none.
bool pressThroughAccessibility(QWidget* widget);
// "PushButton 'close' (drawerClose)", for failure messages.
QString describe(const AccessibleItem& item);

} // namespace tolvane::test
