#pragma once

#include "ui/focus/focus_derived.h"

#include <QWidget>

namespace tolvane {

class TextButton;
class TextLabel;

// The panel under the ring: the session's title, the pomodoro tally and, while running, the stop controls
// offered by the session's protection. The buttons only ask; the screen decides.
class SessionPanel : public QWidget {
    Q_OBJECT
public:
    explicit SessionPanel(QWidget* parent = nullptr);

    void display(const FocusDerived& d);

    TextButton* stopButton() const { return m_stop; }
    TextButton* passwordButton() const { return m_password; }
    TextButton* penaltyButton() const { return m_penalty; }

Q_SIGNALS:
    void stopRequested();
    void passwordRequested();
    void penaltyRequested();

private:
    TextLabel* m_title;
    QWidget* m_tallyRow;
    TextLabel* m_tally;
    QWidget* m_controls;
    TextButton* m_stop;
    TextButton* m_password;
    TextButton* m_penalty;
};

} // namespace tolvane
