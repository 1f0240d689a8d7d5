#pragma once

#include <QDBusConnection>
#include <QString>

namespace tolvane {

// Posts a desktop notification with a title and a body.
class NotificationPoster {
public:
    virtual ~NotificationPoster() = default;
    virtual void post(const QString& title, const QString& body) = 0;
};

// org.freedesktop.Notifications.Notify on the session bus, sent without waiting for the answer:
// a missing notification service just means no notification, and the bus may start one on demand.
class FreedesktopNotificationPoster final : public NotificationPoster {
public:
    // `appName`: the name the notifications come from.
    explicit FreedesktopNotificationPoster(QString appName, QDBusConnection bus = QDBusConnection::sessionBus());
    void post(const QString& title, const QString& body) override;

private:
    QString m_appName;
    QDBusConnection m_bus;
};

} // namespace tolvane
