#pragma once

#include <optional>

#include <QAccessible>
#include <QString>

class QWidget;

namespace tolvane {

// Registers the accessible interfaces of the kit's controls with Qt (roles, names, checked and mixed state,
// the press action) and of every line edit (see LineEditAccessible), and mends what line edits tell screen
// readers (see installLineEditEventGuard); every kit control calls it when it is created. Safe to call more
// than once.
void installKitAccessibility();
// Gives a plain widget an accessible role of its own (a status bar, a line of text). Call it before anything
// asks for the widget's accessible interface, in its constructor.
void setAccessibleRole(QWidget* widget, QAccessible::Role role);
// Shows a kit control to screen readers beside its parent, just after it, instead of inside it: a button
// drawn inside another control but no part of it (a chip's remove button inside a radio button, whose
// state would be read out before the button's). Both must be kit controls, inside a kit control or a plain
// widget.
void setAccessibleBesideParent(QWidget* child);
// Tells screen readers that `widget` (given a role by setAccessibleRole) is labelled by `label`: a screen
// reader says the label's name before the widget's own, also where it says no description (Orca, for a
// focused line of text). `label` may be a widget that is never shown.
void setAccessibleLabelledBy(QWidget* widget, QWidget* label);
// Set the accessible name or description only when it differs: Qt tells a screen reader of every call.
void updateAccessibleName(QWidget* widget, const QString& name);
void updateAccessibleDescription(QWidget* widget, const QString& description);
// A field's description: its placeholder, then the hint shown below it.
QString fieldDescription(const std::optional<QString>& placeholder, const std::optional<QString>& hint);

} // namespace tolvane
