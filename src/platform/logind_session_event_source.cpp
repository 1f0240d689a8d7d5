/*
 * Turns logind's D-Bus signals about sleep and the session's Active property into calls of
 * observers registered by name. The first observer subscribes: the sleep signal is connected at
 * once, while the session's object path must be looked up asynchronously before its property
 * changes can be connected. Removing the last observer, or destroying the object, undoes both and
 * drops a lookup still running. The signal handlers choose a name and pass it to post, which calls
 * the observers registered under it.
 */
#include "platform/logind_session_event_source.h"

#include "platform/platform_log.h"

#include <vector>

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace tolvane {
namespace {

const QString logindService = QStringLiteral("org.freedesktop.login1");
const QString managerPath = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

} // namespace

LogindSessionEventSource::LogindSessionEventSource(QDBusConnection bus, QString sessionId, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_sessionId(std::move(sessionId))
{
    // The given id comes first, then the environment's; "auto" leaves it to logind to choose the
    // session.
    if (m_sessionId.isEmpty())
        m_sessionId = qEnvironmentVariable("XDG_SESSION_ID");
    if (m_sessionId.isEmpty())
        m_sessionId = QStringLiteral("auto");
}

LogindSessionEventSource::~LogindSessionEventSource()
{
    unsubscribe();
}

int LogindSessionEventSource::addObserver(const QString& name, Observer observer)
{
    const int token = m_nextToken++;
    m_observers.emplace(token, std::make_pair(name, std::move(observer)));
    subscribe();
    return token;
}

void LogindSessionEventSource::removeObserver(int token)
{
    // An unknown token removes nothing.
    m_observers.erase(token);
    if (m_observers.empty())
        unsubscribe();
}

void LogindSessionEventSource::subscribe()
{
    if (m_subscribed)
        return;
    // Set before the bus is checked, so a missing bus is logged once and not again for each
    // further observer. Another try needs unsubscribe() first, which happens when the last
    // observer goes.
    m_subscribed = true;
    if (!m_bus.isConnected()) {
        PlatformLog::warn(QStringLiteral("no system bus: sleep and session switches are not watched"),
                          m_bus.lastError().message());
        return;
    }
    m_bus.connect(logindService, managerPath, managerInterface, QStringLiteral("PrepareForSleep"), this,
                  SLOT(onPrepareForSleep(bool)));
    QDBusMessage lookup =
        QDBusMessage::createMethodCall(logindService, managerPath, managerInterface, QStringLiteral("GetSession"));
    lookup << m_sessionId;
    // Asynchronous, so addObserver() does not wait for logind; until the reply is handled, session
    // switches are not reported.
    m_pendingLookup = new QDBusPendingCallWatcher(m_bus.asyncCall(lookup), this);
    connect(m_pendingLookup, &QDBusPendingCallWatcher::finished, this, &LogindSessionEventSource::onSessionFound);
}

void LogindSessionEventSource::onSessionFound(QDBusPendingCallWatcher* watcher)
{
    watcher->deleteLater();
    // A reply to a lookup that unsubscribe() dropped must not connect anything, even if a newer
    // lookup is already under way.
    if (watcher != m_pendingLookup)
        return;
    m_pendingLookup = nullptr;
    const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
    if (reply.isError()) {
        PlatformLog::warn(QStringLiteral("the login session was not found: session switches are not watched"),
                          reply.error().message());
        return;
    }
    m_sessionPath = reply.value().path();
    m_bus.connect(logindService, m_sessionPath, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                  SLOT(onSessionPropertiesChanged(QString, QVariantMap, QStringList)));
}

void LogindSessionEventSource::unsubscribe()
{
    if (!m_subscribed)
        return;
    m_subscribed = false;
    // deleteLater() leaves the watcher alive until the event loop runs, so clearing the pointer is
    // what makes onSessionFound() ignore it.
    if (m_pendingLookup) {
        m_pendingLookup->deleteLater();
        m_pendingLookup = nullptr;
    }
    if (!m_bus.isConnected())
        return;
    m_bus.disconnect(logindService, managerPath, managerInterface, QStringLiteral("PrepareForSleep"), this,
                     SLOT(onPrepareForSleep(bool)));
    // Empty when the lookup failed or was not answered, and then there is no session connection to
    // undo.
    if (!m_sessionPath.isEmpty()) {
        m_bus.disconnect(logindService, m_sessionPath, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                         SLOT(onSessionPropertiesChanged(QString, QVariantMap, QStringList)));
        m_sessionPath.clear();
    }
}

void LogindSessionEventSource::onPrepareForSleep(bool start)
{
    // logind sends true before the system sleeps and false after it has woken.
    post(start ? SessionSignalNames::willSleep : SessionSignalNames::didWake);
}

void LogindSessionEventSource::onSessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                                          const QStringList&)
{
    if (interface != sessionInterface)
        return;
    const auto active = changed.constFind(QStringLiteral("Active"));
    // Changes of other session properties arrive here too; without a new Active value there is
    // nothing to tell.
    if (active == changed.constEnd())
        return;
    post(active->toBool() ? SessionSignalNames::sessionDidBecomeActive : SessionSignalNames::sessionDidResignActive);
}

void LogindSessionEventSource::post(const char* name)
{
    const QString wanted = QString::fromLatin1(name);
    // An observer may add or remove observers; call a snapshot.
    std::vector<Observer> matching;
    // The callables are copied, so an observer that an earlier one removes in this round is still
    // called once, and one added in it waits for the next signal.
    for (const auto& [token, entry] : m_observers) {
        if (entry.first == wanted)
            matching.push_back(entry.second);
    }
    for (const Observer& observer : matching)
        observer();
}

} // namespace tolvane
