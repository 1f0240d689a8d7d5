#pragma once

class QString;
class QWidget;

namespace tolvane {

// An inline error or question told to screen readers as a toast is: an accessible notification named by
// its text, spoken when it (or the part it lies in) becomes shown, once.
namespace Announcement {

// Makes `label` such a notification. Call it in the label's owner's constructor, before it is shown.
void mark(QWidget* label);
// Speaks a notification that is shown already once more (a new refusal that keeps the same text on screen).
void repeat(QWidget* label);
// Speaks `text` through a notification of the window of `near` that shows nothing on screen: for a change
// the screen puts into no words of its own (a removed option, a refusal without a line of its own). It goes
// out once the events of the change at hand are through, so that a screen reader pruning a burst of them
// keeps it.
void say(QWidget* near, const QString& text);

} // namespace Announcement
} // namespace tolvane
