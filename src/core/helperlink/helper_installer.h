#pragma once

#include "helperlink/helper_install_error.h"
#include "helperlink/helper_status.h"

#include <functional>
#include <memory>
#include <variant>

#include <QObject>
#include <QThreadPool>

namespace tolvane {

class HelperClient;
class Log;
class PrivilegedExecuting;

// Installs, repairs and removes the helper daemon and reports its state. The scripts run with
// administrator rights through the privileged executor; the status compares the installed files with
// the shipped ones and asks the daemon for its version.
//
// The blocking operations wait for a password prompt and for the daemon, so the window calls the
// asynchronous ones: they run on the installer's own worker thread, one after another, and hand the
// result back on the thread that made the installer (the main thread), where the caller's context
// object lives.
class HelperInstaller {
public:
    using Result = std::variant<HelperStatus, HelperInstallError>;
    using OwnershipCheck = std::function<bool(const QString& path, unsigned mode)>;
    using ActivityCheck = std::function<bool(const QString& unit)>;

    struct Options {
        std::shared_ptr<PrivilegedExecuting> shell;
        std::shared_ptr<HelperClient> client;
        QString binaryPath;
        QString unitPath;
        QString bundleBinaryPath;
        QString bundleUnitPath;
        QString unitName;
        // Root owns the file and its mode is exactly the given one; ownedByRoot when not given.
        OwnershipCheck ownershipCheck;
        // Whether the service manager runs the unit; ServiceManager::isActive when not given.
        ActivityCheck serviceActive;
        Log* log = nullptr;
        // Besides root, the one user whose shipped files may be installed; tests that do not run as root
        // pass their own.
        qint64 sourceOwnerUid = 0;
    };

    explicit HelperInstaller(Options options);
    ~HelperInstaller();
    // The installer of the application: the installed paths, the shipped files of this build, the
    // application's privileged shell and the given log.
    static std::unique_ptr<HelperInstaller> companion(std::shared_ptr<PrivilegedExecuting> shell, Log* log);

    static QString defaultBundleBinaryPath();
    static QString defaultBundleUnitPath();
    static bool ownedByRoot(const QString& path, unsigned mode);
    static QString installScript(const QString& binary, const QString& unit, const QString& installedBinary,
                                 const QString& installedUnit, const QString& unitName);
    static QString uninstallScript(const QString& installedBinary, const QString& installedUnit,
                                   const QString& unitName);
    static QString quote(const QString& text);

    std::shared_ptr<HelperClient> client() const { return m_options.client; }
    bool isBundled() const;
    QString installScript() const;
    QString uninstallScript() const;

    // Blocking; never call them on the main thread.
    Result install();
    Result uninstall();
    HelperStatus status();

    // The context lives on the installer's thread; the callback runs there, unless the context is gone
    // by then.
    void installAsync(QObject* context, std::function<void(Result)> done);
    void uninstallAsync(QObject* context, std::function<void(Result)> done);
    void statusAsync(QObject* context, std::function<void(HelperStatus)> done);

private:
    template <typename T>
    void runAsync(QObject* context, std::function<T()> work, std::function<void(T)> done);
    HelperStatus statusAfterInstall();
    QString failureMessage(const std::optional<QString>& lastError, const QString& description) const;

    const Options m_options;
    // Lives on the thread that made the installer; results reach the callers through it.
    std::unique_ptr<QObject> m_relay;
    QThreadPool m_worker;
};

} // namespace tolvane
