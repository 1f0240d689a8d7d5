#pragma once

namespace tolvane {

// Mends what line edits tell screen readers, where Qt tells too much or in the wrong order:
// - The text a password field inserts, removes or replaces goes out as its mask characters (the accessible
//   text of the field is empty already). Otherwise a screen reader's typing echo speaks each character of
//   the password as it is typed.
// - A line edit taking the focus from Tab selects its text first, and for an empty field that reports a
//   caret move before the focus itself. Orca takes a caret move in a focused field for the focus moving
//   there, silently, and then never announces the field. Caret and selection reports sent while a line
//   edit takes the focus go out after its focus report.
// - A line edit that drops its selection as it loses the focus says nothing of it.
// It also keeps back the events of a build in progress (see QuietBuild).
// Installs itself as Qt's accessibility update handler, over any handler installed before; safe to call
// more than once. installKitAccessibility() calls it.
void installLineEditEventGuard();

} // namespace tolvane
