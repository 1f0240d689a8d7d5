#pragma once

#include <QObject>
#include <QStringList>

namespace tolvane::test {

// Records what screen readers are told as spoken notices: the names of the accessible notifications
// (toasts, inline errors and questions) that became shown, in order, while it lives. Qt tells screen readers
// of a widget becoming shown together with its show event, which the offscreen platform delivers too.
class Announcements : public QObject {
public:
    Announcements();
    ~Announcements() override;

    QStringList heard() const { return m_heard; }
    // Those of them told from inside a dialog (a drawer, a dialog, the wall's unlock): a screen reader
    // presents the window and the dialog again before such a notice.
    QStringList heardInsideADialog() const { return m_insideADialog; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStringList m_heard;
    QStringList m_insideADialog;
};

} // namespace tolvane::test
