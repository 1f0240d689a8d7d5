#pragma once

#include <QWidget>

class QLineEdit;

namespace tolvane {

class Chip;
class FlowLayout;
class InputChrome;
class SettingsRow;
class StateStore;
class TextButton;
class ToggleSwitch;

// The card that prepares the next session's theme label and regret protection. It keeps the open state and
// the text of its add-theme row; everything else goes to the store at once. Return in the row adds the theme
// and Escape closes the row.
class FocusSettingsCard : public QWidget {
    Q_OBJECT
public:
    explicit FocusSettingsCard(StateStore& store, QWidget* parent = nullptr);

    void refresh();
    // Adds the typed theme: nothing for a blank text, otherwise the store decides and the row closes.
    void commitTheme();
    // Closes the add-theme row and empties it.
    void startAfresh();

    bool isAddingTheme() const { return m_addingTheme; }
    QList<Chip*> themeChips() const { return m_chips; }
    Chip* addChip() const { return m_addChip; }
    QLineEdit* themeInput() const;
    ToggleSwitch* protectionSwitch() const { return m_protection; }
    SettingsRow* protectionRow() const { return m_protectionRow; }

private:
    void handFocusFromAddRow();

    StateStore& m_store;
    bool m_addingTheme = false;
    QWidget* m_flowHost;
    FlowLayout* m_flow;
    QList<Chip*> m_chips;
    Chip* m_addChip;
    QWidget* m_addRow;
    InputChrome* m_input;
    SettingsRow* m_protectionRow;
    ToggleSwitch* m_protection;
};

} // namespace tolvane
