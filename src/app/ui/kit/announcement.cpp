#include "ui/kit/announcement.h"

#include "ui/kit/kit_accessibility.h"

#include <QAccessible>
#include <QTimer>
#include <QWidget>

namespace tolvane::Announcement {
namespace {

constexpr const char* announcerName = "announcer";

// The window's voice: a notification of one transparent pixel that paints nothing and takes no input.
QWidget* announcerOf(QWidget* near)
{
    QWidget* window = near->window();
    auto* voice = window->findChild<QWidget*>(QString::fromLatin1(announcerName), Qt::FindDirectChildrenOnly);
    if (voice)
        return voice;
    voice = new QWidget(window);
    voice->setObjectName(QString::fromLatin1(announcerName));
    voice->setAttribute(Qt::WA_TransparentForMouseEvents);
    voice->setFocusPolicy(Qt::NoFocus);
    voice->setGeometry(0, 0, 1, 1);
    setAccessibleRole(voice, QAccessible::Notification);
    voice->lower();
    voice->hide();
    return voice;
}

} // namespace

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

void say(QWidget* near, const QString& text)
{
    if (!near || text.isEmpty())
        return;
    // Made and told later, from the event loop: never while the window is being changed or torn down.
    QTimer::singleShot(0, near, [near, text] {
        if (!near->isVisible())
            return;
        QWidget* voice = announcerOf(near);
        voice->setAccessibleName(text);
        voice->hide();
        voice->show();
    });
}

} // namespace tolvane::Announcement
