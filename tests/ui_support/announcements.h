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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStringList m_heard;
};

} // namespace tolvane::test
