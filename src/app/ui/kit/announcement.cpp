#include "ui/kit/announcement.h"

#include "ui/kit/kit_accessibility.h"

#include <QAccessible>
#include <QWidget>

namespace tolvane::Announcement {

void mark(QWidget* label)
{
    setAccessibleRole(label, QAccessible::Notification);
    // A label asks for its interface when its text is set, in its constructor already: the one made then
    // is dropped, so what asks next gets the notification.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(label);
    if (made && made->role() != QAccessible::Notification)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void repeat(QWidget* label)
{
    if (!label->isVisible())
        return;
    // Screen readers speak a notification when it becomes shown (Qt's bridge passes no alerts on), so it
    // is shown anew; nothing is painted in between.
    label->hide();
    label->show();
}

} // namespace tolvane::Announcement
