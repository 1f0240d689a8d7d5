#pragma once

class QAccessibleEvent;

namespace tolvane {

// Held while a screen or a modal's content is built: Qt tells a screen reader of every name, state and text
// set on the new controls, though none shows yet and nobody has heard of them. Orca, flooded by a new
// screen's hundred events, prunes its queue, and with it what was being said. While one is held, the events
// of controls that do not show are not sent; a screen reader reads the controls whole once they show and the
// focus comes to them. Nested scopes are fine. GUI thread only.
class QuietBuild {
public:
    QuietBuild();
    ~QuietBuild();
    QuietBuild(const QuietBuild&) = delete;
    QuietBuild& operator=(const QuietBuild&) = delete;

    // Whether the event is one to keep back now (the kit's accessibility update handler asks).
    static bool mutes(const QAccessibleEvent* event);
};

} // namespace tolvane
