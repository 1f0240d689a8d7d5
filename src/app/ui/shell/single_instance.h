#pragma once

#include <functional>

#include <QObject>
#include <QString>
#include <QVariantMap>

namespace tolvane {

// One application per user. The first instance owns the bundle identifier on the session bus and
// answers org.freedesktop.Application.Activate; a later one asks it to show its window and leaves.
// Without a session bus, an extension socket that answers means another instance runs. Either way a
// later instance leaves before it touches the first one's socket or files.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    enum class Claim {
        Primary,        // this process is the application
        ShownRunning,   // the running instance was asked to show its window
        AlreadyRunning, // another instance runs and could not be asked
    };

    SingleInstance(QString busName, QString socketPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Decides whether this process goes on; `message` explains an AlreadyRunning outcome.
    Claim claim();
    QString message() const { return m_message; }

    // Called on the main thread for each Activate a later instance (or a launcher) sends.
    std::function<void()> onActivate;

    static QString objectPath(const QString& busName);

private:
    friend class ApplicationAdaptor;
    void activated();

    QString m_busName;
    QString m_socketPath;
    QString m_message;
    bool m_registered = false;
};

} // namespace tolvane
