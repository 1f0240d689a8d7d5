#pragma once

#include "base/clock_sources.h"
#include "ui/unlock/challenge_layout.h"

#include <QWidget>

class QLabel;
class QLineEdit;

namespace tolvane {

class StateStore;
class TextLabel;

// The input block of an early unlock: the inputs the store's current challenge still needs, the waiting time
// left and a status line. It shows the store's single unlock flow (nothing at all without one) and follows it
// by itself; it never calls a store operation: the owner keeps the typed texts (setPassword / setText, the
// edits arrive through passwordEdited / textEdited) and submits them, also when Return is pressed in an input
// (submitRequested); Return while time is left says what is waited for instead. The phrase is a Tab stop, so
// it can be reached and heard, and the end of the wait is announced once. A refusal of the owner's submission
// is told here too (showRefusal), so that every screen showing the challenge says it alike. `wall` selects the
// block wall's look of the two inputs. `monotonic` is the clock the store measures waiting times on (empty:
// the boot clock).
class UnlockChallengeFields : public QWidget {
    Q_OBJECT
public:
    explicit UnlockChallengeFields(StateStore& store, bool wall = false, QWidget* parent = nullptr,
                                   MonotonicSource monotonic = {});

    bool isWall() const { return m_wall; }
    QString password() const;
    QString text() const;
    // Show the owner's texts; an unchanged text leaves the cursor where it is. Not reported as edits.
    void setPassword(const QString& password);
    void setText(const QString& text);

    // Reads the store's flow and the clock again (the block also does so on every change of the store).
    void refresh();
    // After the store refused the owner's submission: the refusal is announced and the focus goes back to the
    // first input with its text selected. Nothing without a refusal on screen.
    void showRefusal();
    const ChallengeLayout& currentLayout() const { return m_layout; }

    QLineEdit* passwordInput() const { return m_passwordEdit; }
    QLineEdit* copyInput() const { return m_copyEdit; }
    // The first input still shown, which a refused submission sends the user back to: the password while it
    // is needed, else the copy of the phrase; null when neither shows.
    QLineEdit* firstInput() const;
    // Where an opening dialog puts the focus: the first input, else the wait line while it shows (a wait alone
    // has nothing to type), else null.
    QWidget* firstFocus() const;
    QWidget* waitLine() const { return m_delay; }
    QWidget* phraseText() const;
    // What the owner's dialog explains (and the amount it asks): the first focus tells it as the focus comes
    // in (an input by its description, the wait line by its label), so a screen reader that reads a dialog's
    // wordy lines only (Orca leaves out lines of one or two words) hears it.
    void setIntroduction(const QString& introduction);
    // What the owner's dialog is described by: the introduction, the phrase to copy and the status line
    // (which holds the wait). A screen reader that reads it leaves out the focused input's description
    // (Orca does so when the dialog has no wordy loose lines); the wait line alone, which tells the
    // introduction by its label and the wait by its name, leaves out both.
    QString dialogDescription() const;
    // Sentences told one after the other: the empty ones left out, each ended by "。" unless it ends so.
    static QString told(const QStringList& sentences);

Q_SIGNALS:
    void passwordEdited(const QString& password);
    void textEdited(const QString& text);
    void submitRequested();

private:
    QWidget* makeInput(const QString& placeholder, QLineEdit*& edit);
    QWidget* makeWaitLine();
    void returnPressed();
    void followWait(const ChallengeLayout& was);
    void tellWait();
    QString waitText() const;
    void describeFirstFocus();
    bool waitTellsStatus() const;

    StateStore& m_store;
    const bool m_wall;
    const MonotonicSource m_monotonic;
    ChallengeLayout m_layout;
    QString m_introduction;
    QLineEdit* m_passwordEdit = nullptr;
    QLineEdit* m_copyEdit = nullptr;
    QWidget* m_passwordRow;
    QWidget* m_phraseRow;
    QLabel* m_phrase;
    QWidget* m_copyRow;
    QWidget* m_delayRow;
    QWidget* m_delay;
    TextLabel* m_delayText;
    TextLabel* m_delaySeconds;
    QWidget* m_waitIntro;
    QWidget* m_statusRow;
    TextLabel* m_status;
};

} // namespace tolvane
