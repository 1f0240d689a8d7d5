#pragma once

#include "platform/instance_lock.h"

#include <chrono>
#include <functional>

#include <QObject>
#include <QString>
#include <QVariantMap>

namespace tolvane {

// One running copy per data folder, whatever the session buses: the first copy holds a lock on a file
// in the data folder for its whole life, taken before anything is read or served, so copies started at
// the same moment cannot both pass. A later copy asks the one holding it to show its window (over the
// session bus, org.freedesktop.Application.Activate) or finds its extension socket answering, and
// leaves; it waits a while for a copy that is still starting. The first copy also owns the bundle
// identifier on its session bus, so a copy of another data folder on the same bus shows it too.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    enum class Claim {
        Primary,        // this process is the application
        ShownRunning,   // the running copy was asked to show its window
        AlreadyRunning, // another copy runs and answers on the socket, which cannot show a window
        Unanswered,     // another process holds the lock and did not answer within the wait
    };

    static constexpr std::chrono::milliseconds defaultWait{10000};

    SingleInstance(QString busName, QString socketPath, QString lockPath, std::chrono::milliseconds wait = defaultWait,
                   QObject* parent = nullptr);
    ~SingleInstance() override;

    // Decides whether this process goes on; `message` explains every outcome but Primary.
    Claim claim();
    QString message() const { return m_message; }
    // Set when this process goes on without the lock (what is at its path cannot be locked): copies
    // started together could then both run, so it is said in the log.
    QString warning() const { return m_warning; }

    // Called on the main thread for each Activate a later instance (or a launcher) sends.
    std::function<void()> onActivate;

    static QString objectPath(const QString& busName);

private:
    friend class ApplicationAdaptor;
    void activated();
    // The lock is held (or unusable): claims the bus name, and looks for a copy of another data folder.
    Claim claimAsFirst();
    // Another open holds the lock: waits for its copy to answer, or for the lock to come free.
    Claim waitForHolder();
    // Each waits for the running copy at most the limit given; the socket, given none, as long as its queue
    // stays full.
    bool activateOwner(qint64 limitMs);
    bool socketAnswers(std::chrono::milliseconds limit = std::chrono::milliseconds(0)) const;

    QString m_busName;
    QString m_socketPath;
    InstanceLock m_lock;
    std::chrono::milliseconds m_wait;
    QString m_message;
    QString m_warning;
    bool m_registered = false;
};

} // namespace tolvane
