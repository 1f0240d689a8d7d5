#pragma once

#include "model/settings.h"

#include <vector>

#include <QWidget>

namespace tolvane {

class Chip;
class FieldBox;
class InputChrome;
class NumberField;
class PreviewBox;
class SettingsRow;
class StateStore;
class TextLabel;
class ToggleSwitch;

// The general tab's strict-mode panel: strict mode, the unlock password, the blocklist lock, the unlock
// mechanisms with their numbers, the penalty and the tamper switches. Read-only while the running session
// is forced. Keeps the typed password and the refusal text for as long as the screen is shown.
class ProtectionPanel : public QWidget {
    Q_OBJECT
public:
    explicit ProtectionPanel(StateStore& store, QWidget* parent = nullptr);

    void refresh();
    // A fresh screen: empty password field, no refusal.
    void reset();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct TamperRow {
        bool TamperPolicy::*flag;
        ToggleSwitch* toggle;
    };

    void buildPassword();
    void buildBlocklistLock();
    void buildMechanisms();
    void buildPenalty();
    void buildTamper();
    NumberField* numberRow(QWidget*& row, const QString& title, int lowest, int highest, const QString& unit,
                           const QString& name);

    void toggleForced(bool on);
    void passwordSaved();
    void passwordEdited(const QString& text);
    void toggleMechanism(UnlockMechanism mechanism);
    // A refusal in `danger`, or (as a note) what was done, in `warn`; either is announced and scrolled into
    // view, with the row above it.
    void setPassError(const QString& text, bool note = false);
    void revealPassLine();

    StateStore& m_store;
    QString m_passError;
    bool m_passNote = false;
    bool m_passwordEdited = false;
    // Strict mode was asked for while the password typed was still being saved: it follows the save.
    bool m_strictAwaitsPassword = false;

    SettingsRow* m_strictRow;
    ToggleSwitch* m_strictSwitch;
    TextLabel* m_lockNotice;
    TextLabel* m_passErrorLine;
    FieldBox* m_passwordBox;
    InputChrome* m_password;
    FieldBox* m_blacklistBox;
    ToggleSwitch* m_blacklistSwitch;
    FieldBox* m_unlockBox;
    std::vector<std::pair<UnlockMechanism, Chip*>> m_mechanisms;
    QWidget* m_delayRow;
    NumberField* m_delay;
    QWidget* m_wordsRow;
    NumberField* m_words;
    FieldBox* m_penaltyBox;
    std::vector<std::pair<qint64, Chip*>> m_penaltyChips;
    NumberField* m_penalty;
    FieldBox* m_tamperBox;
    QString m_tamperHint; // as last shown, to tell a screen reader of a new warning once
    std::vector<TamperRow> m_tamperRows;
    PreviewBox* m_note;
};

} // namespace tolvane
