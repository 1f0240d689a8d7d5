#pragma once

#include "store/blacklist_unlock_result.h"
#include "ui/blocklist/dialog_frame.h"

#include <functional>
#include <optional>

namespace tolvane {

class InputChrome;
class StateStore;
class TextButton;
class TextLabel;

// Lifts the blocklist's password lock for the rest of the run. The password is checked by the store, off
// the main thread, and counted by its attempt tracker; the dialog says why it was refused: a wrong
// password, credentials that cannot be read, or the tracker's cooldown.
class BlacklistUnlockDialog : public DialogFrame {
    Q_OBJECT
public:
    BlacklistUnlockDialog(StateStore& store, std::function<void()> onClose, QWidget* parent = nullptr);

    void submit();
    bool isChecking() const { return m_checking; }

private:
    void refresh();
    void showRefusal(BlacklistUnlockResult result, const std::optional<QString>& cooling);

    StateStore& m_store;
    std::function<void()> m_onClose;
    InputChrome* m_password;
    TextLabel* m_error;
    TextButton* m_unlock;
    bool m_checking = false;
};

} // namespace tolvane
