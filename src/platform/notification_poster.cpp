#include "platform/notification_poster.h"

#include "model/app_info.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QStringList>
#include <QVariantMap>

namespace tolvane {

FreedesktopNotificationPoster::FreedesktopNotificationPoster(QDBusConnection bus)
    : m_bus(std::move(bus))
{
}

void FreedesktopNotificationPoster::post(const QString& title, const QString& body)
{
    if (!m_bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    call << AppInfo::name() << quint32(0) << QString() << title << body << QStringList() << QVariantMap() << qint32(-1);
    m_bus.asyncCall(call);
}

} // namespace tolvane
