#pragma once

namespace tolvane {

// A main screen whose view state (tab, typed texts, open drawers and dialogs) starts afresh each time the
// window comes back to it. The window keeps the screen's widgets and calls startAfresh() when it switches
// from this screen to another one; hiding the whole window is no switch and leaves the state as it is.
class FreshViewState {
public:
    // Returns the view state to its initial values and withdraws every modal the screen presents.
    virtual void startAfresh() = 0;

protected:
    ~FreshViewState() = default;
};

} // namespace tolvane
