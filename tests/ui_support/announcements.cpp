/*
 * Listens to the whole application from construction to destruction through an event filter on the
 * application object, which has to exist at both moments. A widget's show event adds its
 * accessible name to the list when its role is Notification, and to a second list when a dialog is
 * among its accessible ancestors.
 */
#include "ui_support/announcements.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace tolvane::test {

Announcements::Announcements()
{
    QCoreApplication::instance()->installEventFilter(this);
}

Announcements::~Announcements()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool Announcements::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(watched);
        if (iface && iface->role() == QAccessible::Notification) {
            m_heard << iface->text(QAccessible::Name);
            for (QAccessibleInterface* up = iface->parent(); up; up = up->parent()) {
                if (up->role() == QAccessible::Dialog) {
                    m_insideADialog << iface->text(QAccessible::Name);
                    // Stops at the nearest dialog, so a notice inside nested dialogs is recorded
                    // once.
                    break;
                }
            }
        }
    }
    return false;
}

} // namespace tolvane::test
