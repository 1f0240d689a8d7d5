/*
 * Installs, checks and removes a root-owned daemon by composing shell scripts and handing them to
 * a privileged shell. Installing first makes sure that the shipped files exist and are protected,
 * then runs the script, resets the client and reads the status back; removal goes straight to its
 * script. The status is worked out afresh on each call from the files on disk, the service manager
 * and the daemon's own answer. The asynchronous calls wrap the blocking ones in tasks for a pool
 * with one thread and post the results back through a relay object.
 */
#include "helperlink/helper_installer.h"

#include "enforcement/privileged_executing.h"
#include "helperlink/helper_client.h"
#include "helperlink/helper_constants.h"
#include "log/log.h"
#include "platform/app_paths.h"
#include "platform/executable_location.h"
#include "platform/file_status.h"
#include "platform/service_manager.h"

#include <thread>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace tolvane {
namespace {

// The pause between the two status reads after an installation. It blocks the calling thread, so
// queued tasks wait for it too.
constexpr std::chrono::milliseconds settleDelay{500};

// Hashes the file as a stream, without loading it whole. A file that cannot be opened or read
// gives none, which status() treats as a mismatch.
std::optional<QByteArray> digestOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return std::nullopt;
    return hash.result();
}

QString runningFolder()
{
    return QFileInfo(ExecutableLocation::runningExecutable()).absolutePath();
}

// In the installed prefix beside bin/, else beside the running executable (the build tree).
QString shippedFile(const QString& relativeToPrefix, const QString& name)
{
    const QString folder = runningFolder();
    // With the program in /usr/bin and the relative path lib/x, /usr/bin/../lib/x becomes
    // /usr/lib/x. cleanPath() works on the text alone and resolves no links.
    const QString installed = QDir::cleanPath(folder + QStringLiteral("/../") + relativeToPrefix);
    if (QFileInfo::exists(installed))
        return installed;
    const QString beside = folder + u'/' + name;
    // When neither file exists the installed location is returned, so the caller still has a path
    // to test and to log.
    return QFileInfo::exists(beside) ? beside : installed;
}

} // namespace

// The relay is created here because a QObject belongs to the thread that makes it, and that thread
// is where the callbacks will run.
HelperInstaller::HelperInstaller(Options options)
    : m_options(std::move(options))
    , m_relay(std::make_unique<QObject>())
{
    // One thread means that asynchronous operations run one at a time: a status queued behind an
    // installation sees its outcome.
    m_worker.setMaxThreadCount(1);
    m_worker.setObjectName(AppPaths::bundleIdentifier() + QStringLiteral(".helper-installer"));
}

HelperInstaller::~HelperInstaller()
{
    // Tasks hold this object and a bare pointer to the relay, so both must stay alive until the
    // last task, queued ones included, has ended. The wait can last as long as a running script
    // does. Results that are posted but not yet delivered are dropped when the relay is destroyed.
    m_worker.waitForDone();
}

std::unique_ptr<HelperInstaller> HelperInstaller::companion(std::shared_ptr<PrivilegedExecuting> shell, Log* log)
{
    // The two empty checks make status() fall back to ownedByRoot() and
    // ServiceManager::isActive(). The designated initialisers must keep the order in which Options
    // declares its fields.
    return std::make_unique<HelperInstaller>(Options{.shell = std::move(shell),
                                                     .client = HelperClient::installed(),
                                                     .binaryPath = HelperConstants::binaryPath(),
                                                     .unitPath = HelperConstants::unitPath(),
                                                     .bundleBinaryPath = defaultBundleBinaryPath(),
                                                     .bundleUnitPath = defaultBundleUnitPath(),
                                                     .unitName = HelperConstants::unitName(),
                                                     .ownershipCheck = {},
                                                     .serviceActive = {},
                                                     .log = log,
                                                     .sourceOwnerUid = 0});
}

QString HelperInstaller::defaultBundleBinaryPath()
{
    return shippedFile(HelperConstants::bundledBinaryRelativePath(), HelperConstants::bundledBinaryName());
}

QString HelperInstaller::defaultBundleUnitPath()
{
    return shippedFile(HelperConstants::bundledUnitRelativePath(), HelperConstants::unitName());
}

// The mode must match exactly, so a stricter one fails as well: 0700 is not accepted where 0755 is
// asked for. A path whose ownership cannot be read counts as not owned by root.
bool HelperInstaller::ownedByRoot(const QString& path, unsigned mode)
{
    const std::optional<FileStatus::Ownership> owner = FileStatus::ownership(path);
    return owner && owner->ownerUid == 0 && owner->mode == mode;
}

// Makes any text one literal word for the shell. Nothing can be escaped inside single quotes, so
// each quote in the text closes the string, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'.
QString HelperInstaller::quote(const QString& text)
{
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

// Puts one command on each line. With "set -e" a refused link or a failed copy ends the script
// before the service is touched, while "|| true" lets it go on when there is no unit to stop. Both
// files must be in place before the reload, and the reload must precede the start, or systemd
// would work from the old unit. Every path and the unit name go through quote().
QString HelperInstaller::installScript(const QString& binary, const QString& unit, const QString& installedBinary,
                                       const QString& installedUnit, const QString& unitName)
{
    // A stock system may lack the folders; they are made for root with mode 0755 whatever umask the
    // prompt passes on.
    return QStringList{
        QStringLiteral("set -e"),
        QStringLiteral("umask 022"),
        // The caller checked that only root can change the sources; a link is refused here again, as root.
        QStringLiteral("test ! -L ") + quote(binary),
        QStringLiteral("test ! -L ") + quote(unit),
        QStringLiteral("install -D -o root -g root -m 755 ") + quote(binary) + u' ' + quote(installedBinary),
        QStringLiteral("install -D -o root -g root -m 644 ") + quote(unit) + u' ' + quote(installedUnit),
        QStringLiteral("systemctl daemon-reload"),
        // A running daemon of an older build keeps running until it is stopped.
        QStringLiteral("systemctl stop ") + quote(unitName) + QStringLiteral(" 2>/dev/null || true"),
        QStringLiteral("systemctl enable --now ") + quote(unitName),
    }
        .join(u'\n');
}

// The service is stopped while its unit file still exists, and the reload comes last so that
// systemd notices the file is gone. "rm -f" accepts missing files, so a half-finished removal can
// be repeated.
QString HelperInstaller::uninstallScript(const QString& installedBinary, const QString& installedUnit,
                                         const QString& unitName)
{
    // Only stopping may fail (the unit is not loaded); any later failure fails the removal.
    return QStringList{
        QStringLiteral("systemctl disable --now ") + quote(unitName) + QStringLiteral(" 2>/dev/null || true"),
        QStringLiteral("set -e"),
        QStringLiteral("rm -f ") + quote(installedUnit),
        QStringLiteral("rm -f ") + quote(installedBinary),
        QStringLiteral("systemctl daemon-reload"),
    }
        .join(u'\n');
}

bool HelperInstaller::isBundled() const
{
    // isFile() follows links, so a link to a regular file counts here, while a folder or a missing
    // path does not.
    return QFileInfo(m_options.bundleBinaryPath).isFile() && QFileInfo(m_options.bundleUnitPath).isFile();
}

QString HelperInstaller::installScript() const
{
    // Uses the configured source paths as they are; install() builds its script from the paths
    // that the protection check returned.
    return installScript(m_options.bundleBinaryPath, m_options.bundleUnitPath, m_options.binaryPath, m_options.unitPath,
                         m_options.unitName);
}

QString HelperInstaller::uninstallScript() const
{
    return uninstallScript(m_options.binaryPath, m_options.unitPath, m_options.unitName);
}

// Only a missing last error falls back to the description; one that is present but empty is still
// used.
QString HelperInstaller::failureMessage(const std::optional<QString>& lastError, const QString& description) const
{
    return lastError.value_or(description);
}

HelperInstaller::Result HelperInstaller::install()
{
    // Tested before the protection check, so that a build without the helper is reported as such
    // and not as having exposed files.
    if (!isBundled()) {
        if (m_options.log)
            m_options.log->error(QStringLiteral("the bundle does not carry the helper"), m_options.bundleBinaryPath);
        return HelperInstallError::notBundled();
    }
    // Root copies these files later, after the password: anyone else able to swap them until then could
    // run their own program as root.
    const std::optional<QString> binary =
        FileStatus::protectedFile(m_options.bundleBinaryPath, m_options.sourceOwnerUid);
    const std::optional<QString> unit = FileStatus::protectedFile(m_options.bundleUnitPath, m_options.sourceOwnerUid);
    if (!binary || !unit) {
        // Names one file only; when both fail the check it is the executable.
        const QString exposed = binary ? m_options.bundleUnitPath : m_options.bundleBinaryPath;
        if (m_options.log)
            m_options.log->error(QStringLiteral("the shipped helper files are not protected"), exposed);
        return HelperInstallError::unprotectedSource(exposed);
    }
    // Passes on the paths that protectedFile() returned, not the configured ones, so the script
    // copies what was checked.
    const CommandResult result = m_options.shell->run(
        installScript(*binary, *unit, m_options.binaryPath, m_options.unitPath, m_options.unitName));
    if (!result.succeeded()) {
        // The text is chosen in three steps: the error's own user message, then the shell's last
        // error, then the general description. The log gets the description in each case.
        const QString message = result.error->userMessage.value_or(
            failureMessage(m_options.shell->lastError(), result.error->description()));
        if (m_options.log)
            m_options.log->error(QStringLiteral("could not install the privileged helper"),
                                 result.error->description());
        return HelperInstallError::installFailed(message);
    }
    // The daemon behind the client has just been replaced, so the client is reset before the
    // status asks it for a version.
    m_options.client->reset();
    if (m_options.log)
        m_options.log->info(QStringLiteral("installed the privileged helper"), m_options.binaryPath);
    // A script that succeeded does not prove that the daemon answers: the result then holds a
    // status whose running flag may still be false.
    return statusAfterInstall();
}

// Reads the status at most twice. Missing files or a daemon that already answers end it at once,
// since waiting would change nothing; otherwise it pauses, resets the client and takes the second
// reading as it is.
HelperStatus HelperInstaller::statusAfterInstall()
{
    const HelperStatus first = status();
    if (!first.installed || first.running)
        return first;
    // systemd may still be starting the daemon.
    std::this_thread::sleep_for(settleDelay);
    m_options.client->reset();
    return status();
}

HelperInstaller::Result HelperInstaller::uninstall()
{
    // Needs no shipped files, so a build that does not carry the helper can still remove an
    // installed one.
    const CommandResult result = m_options.shell->run(uninstallScript());
    if (!result.succeeded()) {
        const QString message = result.error->userMessage.value_or(
            failureMessage(m_options.shell->lastError(), result.error->description()));
        if (m_options.log)
            m_options.log->error(QStringLiteral("could not remove the privileged helper"), result.error->description());
        return HelperInstallError::uninstallFailed(message);
    }
    m_options.client->reset();
    if (m_options.log)
        m_options.log->info(QStringLiteral("removed the privileged helper"), m_options.binaryPath);
    return status();
}

HelperStatus HelperInstaller::status()
{
    // An empty std::function tests as false, which selects the default check.
    const OwnershipCheck owned = m_options.ownershipCheck ? m_options.ownershipCheck : &ownedByRoot;
    const ActivityCheck active = m_options.serviceActive ? m_options.serviceActive : &ServiceManager::isActive;

    HelperStatus status;
    status.binaryPath = m_options.binaryPath;
    status.unitPath = m_options.unitPath;
    // Both files are needed: with only one of them left the helper counts as not installed, and
    // then it is neither running nor stale.
    status.installed = QFileInfo::exists(m_options.binaryPath) && QFileInfo::exists(m_options.unitPath);
    // Each check runs only if the one before it passed, so the two executables are hashed only
    // when owner and mode are already right.
    const bool binaryInOrder = status.installed && owned(m_options.binaryPath, HelperConstants::binaryMode);
    const bool unitInOrder = binaryInOrder && owned(m_options.unitPath, HelperConstants::unitMode);
    bool sameBinary = false;
    if (unitInOrder) {
        const std::optional<QByteArray> installed = digestOf(m_options.binaryPath);
        const std::optional<QByteArray> shipped = digestOf(m_options.bundleBinaryPath);
        // Two unreadable files do not count as equal. Only the executable is compared by content;
        // the unit file is checked for owner and mode.
        sameBinary = installed && shipped && *installed == *shipped;
    }
    // A unit the service manager does not run has no daemon to ask.
    if (status.installed && active(m_options.unitName))
        status.version = m_options.client->reportedVersion();
    // An active unit whose daemon gives no version counts as not running.
    status.running = status.installed && status.version.has_value();
    // A missing version alone does not make the helper stale: with matching files and a stopped
    // daemon, running and stale are both false. A daemon that answers with another version makes
    // it stale even when the files match.
    status.stale =
        status.installed && (!sameBinary || (status.version && *status.version != HelperConstants::version()));
    return status;
}

// The worker never looks at the context, which its own thread may be destroying meanwhile (a window
// closing at quit): the result goes to the relay, which lives on that thread and outlives every task,
// and only there is the context asked whether it still exists.
template <typename T>
void HelperInstaller::runAsync(QObject* context, std::function<T()> work, std::function<void(T)> done)
{
    // The assertion is gone in release builds, so callers must keep to the rule themselves: the
    // context is not null and lives on the relay's thread.
    Q_ASSERT(context && context->thread() == m_relay->thread());
    QPointer<QObject> receiver(context);
    QObject* relay = m_relay.get();
    // The lambda is mutable so that the callback can be moved on into the posted one.
    m_worker.start([relay, receiver, work = std::move(work), done = std::move(done)]() mutable {
        T result = work();
        // The queued call needs a running event loop on the relay's thread. The context lives on
        // that same thread, so it cannot be destroyed there between the test and the callback.
        QMetaObject::invokeMethod(
            relay,
            [receiver, done = std::move(done), result = std::move(result)]() mutable {
                if (receiver)
                    done(std::move(result));
            },
            Qt::QueuedConnection);
    });
}

void HelperInstaller::installAsync(QObject* context, std::function<void(Result)> done)
{
    // Capturing this is sound only because the destructor waits for the worker; the same holds for
    // the other two operations.
    runAsync<Result>(
        context, [this] { return install(); }, std::move(done));
}

void HelperInstaller::uninstallAsync(QObject* context, std::function<void(Result)> done)
{
    runAsync<Result>(
        context, [this] { return uninstall(); }, std::move(done));
}

void HelperInstaller::statusAsync(QObject* context, std::function<void(HelperStatus)> done)
{
    runAsync<HelperStatus>(
        context, [this] { return status(); }, std::move(done));
}

} // namespace tolvane
