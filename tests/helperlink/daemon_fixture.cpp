/*
 * Runs the helper daemon as a child process for each test, pointed through environment variables
 * at a socket and a hosts file in a temporary folder. SetUp writes the files, applies the
 * descriptor limit and accounts if a test set them beforehand, starts the daemon and returns once
 * a connection succeeds. Tests then reach it through the client options and read its hosts file
 * and log, and TearDown ends the process.
 */
#include "daemon_fixture.h"

#include "helperlink/helper_authorization.h"
#include "platform/app_paths.h"
#include "platform/unix_socket.h"

#include <sys/resource.h>

#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QThread>

namespace tolvane::test {

const QByteArray DaemonFixture::originalHosts = "127.0.0.1 localhost\n::1 localhost\n\n# user line\n";

void DaemonFixture::SetUp()
{
    if (!HelperAuthorization::isAdmin(UnixSocket::currentUid()))
        GTEST_SKIP() << "the daemon serves administrators only, and this test's user is none";
    ASSERT_TRUE(m_dir.isValid());
    // QTemporaryDir creates its folder for the owner alone; this mode (0755) lets other users
    // reach the socket in it.
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                            QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    // The marker stays empty: clientOptions() names it as both the binary and the unit, so one
    // file serves for the two paths.
    for (const QString& path : {hostsPath(), installedMarker()}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(path == hostsPath() ? originalHosts : QByteArray());
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TOLVANE_HELPER_SOCKET"), socketPath());
    environment.insert(QStringLiteral("TOLVANE_HOSTS_FILE"), hostsPath());
    m_daemon.setProcessEnvironment(environment);
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (const std::optional<int> limit = m_descriptorLimit) {
        // Runs in the child between fork and exec, so the limit binds the daemon and not the test
        // process. It also holds through the unshare and shell steps below, as limits survive
        // exec.
        m_daemon.setChildProcessModifier([limit] {
            const rlimit bound{rlim_t(*limit), rlim_t(*limit)};
            ::setrlimit(RLIMIT_NOFILE, &bound);
        });
    }
    if (m_accounts) {
        QProcess probe;
        // Tried on a harmless command first, because waitForStarted() below would succeed for
        // unshare itself even where it is then refused the namespace.
        probe.start(QStringLiteral("unshare"), {QStringLiteral("--mount"), QStringLiteral("true")});
        if (!probe.waitForFinished(5000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
            GTEST_SKIP() << "a daemon with accounts of its own needs a mount namespace, which is not allowed here";
        // The two paths become $1 and $2 of the shell command below, while the lone "sh" fills $0.
        // The final exec replaces the shell, so daemonPid() and terminate() reach the daemon
        // itself.
        const QString passwd = m_dir.filePath(QStringLiteral("passwd"));
        const QString group = m_dir.filePath(QStringLiteral("group"));
        for (const auto& [path, bytes] : {std::pair{passwd, m_accounts->first}, std::pair{group, m_accounts->second}}) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        // unshare keeps the process (and its id), and its mounts private to it.
        m_daemon.start(QStringLiteral("unshare"),
                       {QStringLiteral("--mount"), QStringLiteral("--"), QStringLiteral("/bin/sh"),
                        QStringLiteral("-c"),
                        QStringLiteral("mount --bind \"$1\" /etc/passwd && mount --bind \"$2\" /etc/group && "
                                       "exec \"$3\""),
                        QStringLiteral("sh"), passwd, group, QStringLiteral(TOLVANE_HELPER_EXE)});
    } else {
        m_daemon.start(QStringLiteral(TOLVANE_HELPER_EXE), {});
    }
    ASSERT_TRUE(m_daemon.waitForStarted());
    // Ready once a connection is taken: the socket file exists from the bind on, a moment before the
    // daemon listens.
    bool listening = false;
    // 500 attempts with pauses of 10 ms allow about five seconds; each probing connection is
    // dropped at once.
    for (int attempt = 0; attempt < 500 && !listening; ++attempt) {
        listening = UnixSocket::Stream::connectTo(socketPath()) != nullptr;
        if (!listening)
            QThread::msleep(10);
    }
    ASSERT_TRUE(listening) << "the daemon did not listen on its socket";
}

void DaemonFixture::TearDown()
{
    // GoogleTest calls TearDown after a skipped or failed SetUp too, when the daemon may never
    // have started.
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(5000))
        m_daemon.kill();
    // Waits for the end of a killed daemon, so that it is gone before the next test; after a
    // normal exit this returns at once.
    m_daemon.waitForFinished();
}

QByteArray DaemonFixture::hostsBytes() const
{
    QFile file(hostsPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

HelperClient::Options DaemonFixture::clientOptions() const
{
    return {.socketPath = socketPath(),
            .binaryPath = installedMarker(),
            .unitPath = installedMarker(),
            .timeout = std::chrono::milliseconds(5000),
            .log = nullptr,
            // The daemon runs as this test's user.
            .expectedPeerUid = UnixSocket::currentUid(),
            .clock = {}};
}

QString DaemonFixture::daemonLog() const
{
    QFile file(AppPaths::logFile());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace tolvane::test
