/*
 * Decides whether this process is the running application, first by claiming a name on the session
 * bus and then by trying a local socket. If the name cannot be claimed, claim sends Activate to
 * its owner, where the adaptor passes it through activated to the onActivate callback. The
 * destructor gives back only what a successful claim registered.
 */
#include "ui/shell/single_instance.h"

#include "platform/unix_socket.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace tolvane {

constexpr int activateTimeoutMs = 5000;

// The freedesktop application interface; only Activate is offered.
class ApplicationAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    explicit ApplicationAdaptor(SingleInstance* owner)
        : QDBusAbstractAdaptor(owner)
        , m_owner(owner)
    {
    }

public Q_SLOTS:
    void Activate(const QVariantMap& platformData)
    {
        Q_UNUSED(platformData);
        m_owner->activated();
    }

private:
    SingleInstance* m_owner;
};

SingleInstance::SingleInstance(QString busName, QString socketPath, QObject* parent)
    : QObject(parent)
    , m_busName(std::move(busName))
    , m_socketPath(std::move(socketPath))
{
}

SingleInstance::~SingleInstance()
{
    // Without this check, an instance that never got the name would still try to release it.
    if (!m_registered)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(objectPath(m_busName));
    bus.unregisterService(m_busName);
}

QString SingleInstance::objectPath(const QString& busName)
{
    QString path = u'/' + busName;
    // D-Bus path elements allow only letters, digits and underscores, so "org.example.my-app"
    // becomes "/org/example/my_app".
    path.replace(u'.', u'/');
    path.replace(u'-', u'_');
    return path;
}

SingleInstance::Claim SingleInstance::claim()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        new ApplicationAdaptor(this);
        // The object is in place before the name, so an Activate that follows the name at once is answered.
        bus.registerObject(objectPath(m_busName), this);
        // Without queueing, a taken name is refused at once instead of leaving this process
        // waiting in line to inherit it later.
        const auto reply = bus.interface()->registerService(m_busName, QDBusConnectionInterface::DontQueueService,
                                                            QDBusConnectionInterface::DontAllowReplacement);
        if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
            m_registered = true;
        } else {
            bus.unregisterObject(objectPath(m_busName));
            QDBusMessage call = QDBusMessage::createMethodCall(m_busName, objectPath(m_busName),
                                                               QStringLiteral("org.freedesktop.Application"),
                                                               QStringLiteral("Activate"));
            call << QVariantMap();
            // Blocks this thread until the answer comes or the timeout passes; a timeout arrives
            // as an error message, not a reply, and so ends in AlreadyRunning.
            const QDBusMessage answer = bus.call(call, QDBus::Block, activateTimeoutMs);
            if (answer.type() == QDBusMessage::ReplyMessage)
                return Claim::ShownRunning;
            m_message = QStringLiteral("another instance owns %1 on the session bus but did not answer: %2")
                            .arg(m_busName, answer.errorMessage());
            return Claim::AlreadyRunning;
        }
    }
    // Also with the bus name: an instance of another login session may serve this user's socket.
    if (UnixSocket::Stream::connectTo(m_socketPath)) {
        m_message = QStringLiteral("another instance is already running (it answers at %1)").arg(m_socketPath);
        return Claim::AlreadyRunning;
    }
    return Claim::Primary;
}

void SingleInstance::activated()
{
    // The callback may be unset; the Activate call then still returns normally to its sender.
    if (onActivate)
        onActivate();
}

} // namespace tolvane

#include "single_instance.moc"
