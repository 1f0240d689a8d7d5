#pragma once

class QWidget;

namespace tolvane {

// An inline error or question told to screen readers as a toast is: an accessible notification named by
// its text, spoken when it (or the part it lies in) becomes shown, once.
namespace Announcement {

// Makes `label` such a notification. Call it in the label's owner's constructor, before it is shown.
void mark(QWidget* label);
// Speaks a notification that is shown already once more (a new refusal that keeps the same text on screen).
void repeat(QWidget* label);

} // namespace Announcement
} // namespace tolvane
