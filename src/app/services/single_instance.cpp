#include "services/single_instance.h"

#include "platform/private_directory.h"
#include "platform/unix_socket.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

namespace tolvane {

// The longest a call to the running copy may take.
constexpr qint64 activateTimeoutMs = 5000;
// How often a later copy looks again for the first one while it starts.
constexpr qint64 lookAgainMs = 50;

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

SingleInstance::SingleInstance(QString busName, QString socketPath, QString lockPath, std::chrono::milliseconds wait,
                               QObject* parent)
    : QObject(parent)
    , m_busName(std::move(busName))
    , m_socketPath(std::move(socketPath))
    , m_lock(std::move(lockPath))
    , m_wait(wait)
{
}

SingleInstance::~SingleInstance()
{
    if (!m_registered)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(objectPath(m_busName));
    bus.unregisterService(m_busName);
}

QString SingleInstance::objectPath(const QString& busName)
{
    QString path = u'/' + busName;
    path.replace(u'.', u'/');
    path.replace(u'-', u'_');
    return path;
}

SingleInstance::Claim SingleInstance::claim()
{
    ensurePrivateDirectory(QFileInfo(m_lock.path()).path());
    switch (m_lock.acquire()) {
    case InstanceLock::State::Held:
        return claimAsFirst();
    case InstanceLock::State::Busy:
        return waitForHolder();
    case InstanceLock::State::Unusable:
        // Refusing to start would let anything put at that path keep the application from running.
        m_warning = QStringLiteral("the lock %1 cannot be used (%2); going on without it, so a copy started at the "
                                   "same moment could run beside this one")
                        .arg(m_lock.path(), m_lock.detail());
        return claimAsFirst();
    }
    return Claim::Primary;
}

SingleInstance::Claim SingleInstance::claimAsFirst()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        new ApplicationAdaptor(this);
        // The object is in place before the name, so an Activate that follows the name at once is answered.
        bus.registerObject(objectPath(m_busName), this);
        const auto reply = bus.interface()->registerService(m_busName, QDBusConnectionInterface::DontQueueService,
                                                            QDBusConnectionInterface::DontAllowReplacement);
        if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
            m_registered = true;
        } else {
            // A copy of another data folder owns the name on this bus.
            bus.unregisterObject(objectPath(m_busName));
            if (activateOwner(activateTimeoutMs))
                return Claim::ShownRunning;
            m_message = QStringLiteral("another instance owns %1 on the session bus but did not answer").arg(m_busName);
            return Claim::AlreadyRunning;
        }
    }
    // Also with the lock and the bus name: a copy of another data folder or login session may serve this
    // user's socket.
    if (socketAnswers()) {
        m_message = QStringLiteral("another instance is already running (it answers at %1)").arg(m_socketPath);
        return Claim::AlreadyRunning;
    }
    return Claim::Primary;
}

// Every call it makes ends by the deadline, so the whole wait is what the message says it was.
SingleInstance::Claim SingleInstance::waitForHolder()
{
    const QDeadlineTimer deadline(m_wait);
    const auto left = [&] { return std::max<qint64>(1, deadline.remainingTime()); };
    for (;;) {
        if (activateOwner(std::min<qint64>(activateTimeoutMs, left())))
            return Claim::ShownRunning;
        if (socketAnswers(std::chrono::milliseconds(left()))) {
            m_message = QStringLiteral("another instance is already running (it answers at %1)").arg(m_socketPath);
            return Claim::AlreadyRunning;
        }
        // The copy that held it has ended meanwhile.
        if (m_lock.acquire() == InstanceLock::State::Held)
            return claimAsFirst();
        if (deadline.hasExpired())
            break;
        QThread::msleep(std::min<qint64>(lookAgainMs, left()));
    }
    const QString holder = m_lock.holder();
    m_message = QStringLiteral("%1 holds the lock %2 but did not answer in %3 s; not starting a second copy")
                    .arg(holder.isEmpty() ? QStringLiteral("another process") : holder, m_lock.path())
                    .arg(double(m_wait.count()) / 1000.0);
    return Claim::Unanswered;
}

// Whether the copy that owns the name on this session bus showed its window.
bool SingleInstance::activateOwner(qint64 limitMs)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(m_busName).value())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        m_busName, objectPath(m_busName), QStringLiteral("org.freedesktop.Application"), QStringLiteral("Activate"));
    call << QVariantMap();
    return bus.call(call, QDBus::Block, int(limitMs)).type() == QDBusMessage::ReplyMessage;
}

bool SingleInstance::socketAnswers(std::chrono::milliseconds limit) const
{
    return UnixSocket::Stream::connectTo(m_socketPath, limit) != nullptr;
}

void SingleInstance::activated()
{
    if (onActivate)
        onActivate();
}

} // namespace tolvane

#include "single_instance.moc"
