#pragma once

#include "platform/session_event_source.h"

#include <map>

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

class QDBusPendingCallWatcher;

namespace tolvane {

// Sleep, wake and session switches from systemd-logind on the system bus: PrepareForSleep(true) is
// will-sleep and PrepareForSleep(false) did-wake; the Active property of this process's login session
// turning false is resign-active (another session took the seat), turning true become-active. Signals are
// subscribed while at least one observer exists and arrive on the thread the source lives on.
class LogindSessionEventSource final : public QObject, public SessionEventSource {
    Q_OBJECT

public:
    // sessionId: the logind session to watch; empty means $XDG_SESSION_ID, else logind's "auto" session.
    explicit LogindSessionEventSource(QDBusConnection bus = QDBusConnection::systemBus(), QString sessionId = {},
                                      QObject* parent = nullptr);
    ~LogindSessionEventSource() override;

    int addObserver(const QString& name, Observer observer) override;
    void removeObserver(int token) override;

    // Whether the session's object has been found and its changes are subscribed.
    bool isWatchingSession() const { return !m_sessionPath.isEmpty(); }

private Q_SLOTS:
    void onPrepareForSleep(bool start);
    void onSessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                    const QStringList& invalidated);

private:
    void subscribe();
    void unsubscribe();
    void onSessionFound(QDBusPendingCallWatcher* watcher);
    void post(const char* name);

    QDBusConnection m_bus;
    QString m_sessionId;
    QString m_sessionPath;
    QDBusPendingCallWatcher* m_pendingLookup = nullptr;
    bool m_subscribed = false;
    int m_nextToken = 1;
    std::map<int, std::pair<QString, Observer>> m_observers;
};

} // namespace tolvane
