/*
 * Sends each notification as one asynchronous D-Bus call whose reply is dropped. The body passes
 * through the markup escaper first, while the title goes out as it is.
 */
#include "platform/notification_poster.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QStringList>
#include <QVariantMap>

namespace tolvane {
namespace {

// Notification servers read the body as a small markup; host names, command lines and themes must
// show as they are.
QString escapedMarkup(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    // Working through the source one character at a time keeps the ampersands that the
    // replacements add from being escaped again.
    for (const QChar c : text) {
        if (c == u'&')
            escaped += QStringLiteral("&amp;");
        else if (c == u'<')
            escaped += QStringLiteral("&lt;");
        else if (c == u'>')
            escaped += QStringLiteral("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

} // namespace

FreedesktopNotificationPoster::FreedesktopNotificationPoster(QString appName, QDBusConnection bus)
    : m_appName(std::move(appName))
    , m_bus(std::move(bus))
{
}

void FreedesktopNotificationPoster::post(const QString& title, const QString& body)
{
    if (!m_bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // Zero as the replaced id asks for a new notification, and -1 leaves the expiry time to the
    // server.
    call << m_appName << quint32(0) << QString() << title << escapedMarkup(body) << QStringList() << QVariantMap()
         << qint32(-1);
    m_bus.asyncCall(call);
}

} // namespace tolvane
