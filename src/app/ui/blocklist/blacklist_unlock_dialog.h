#pragma once

#include "ui/blocklist/dialog_frame.h"

#include <functional>

namespace tolvane {

class InputChrome;
class StateStore;
class TextButton;
class TextLabel;

// Lifts the blocklist's password lock for the rest of the run. The password is checked by the store, off
// the main thread, and counted by its attempt tracker: during the cooldown it is refused with the tracker's
// text.
class BlacklistUnlockDialog : public DialogFrame {
    Q_OBJECT
public:
    BlacklistUnlockDialog(StateStore& store, std::function<void()> onClose, QWidget* parent = nullptr);

    void submit();
    bool isChecking() const { return m_checking; }

private:
    void refresh();

    StateStore& m_store;
    std::function<void()> m_onClose;
    InputChrome* m_password;
    TextLabel* m_error;
    TextButton* m_unlock;
    bool m_checking = false;
};

} // namespace tolvane
