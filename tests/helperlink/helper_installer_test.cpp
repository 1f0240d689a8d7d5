/*
 * Installs, inspects and removes the privileged helper in a temporary root, with shell stubs
 * standing in for install and systemctl and a fake prompt for the password dialog. SetUp writes
 * the stubs and the shipped files, and the tests steer the stubs through the environment: STUB_LOG
 * names the file that records the commands, STUB_FAIL picks the systemctl call that fails.
 * installer() ties a HelperInstaller to those paths; a test then calls it and checks the returned
 * variant, the files on disk, the command log and the prompt count. The tests outside the fixture
 * cover the file protection check, the exact script text and the status labels.
 */
#include "helperlink/helper_installer.h"

#include "enforcement/fake_admin_prompt.h"
#include "enforcement/privileged_shell.h"
#include "helperlink/helper_client.h"
#include "platform/file_status.h"
#include "platform/unix_socket.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>

#include <sys/stat.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

namespace tolvane::test {
namespace {

// The loop takes n arguments off the front and puts back at the end those it keeps, so their order
// survives. -o and -g are dropped with their value, which is why i grows twice there. `-D -o root
// -g root -m 755 src dst` has n=9 and leaves `-D -m 755 src dst`; chown to root would fail for an
// ordinary user. The absolute path in exec matters: a bare `install` would find this stub again.
constexpr char installStub[] = R"(#!/bin/sh
# The real install, recorded, with the owner and group left to the test's user.
echo "install $*" >> "$STUB_LOG"
n=$#
i=0
while [ $i -lt $n ]; do
  a=$1; shift; i=$((i+1))
  case "$a" in -o|-g) shift; i=$((i+1));; *) set -- "$@" "$a";; esac
done
exec /usr/bin/install "$@"
)";

// STUB_FAIL is matched as a whole word, thanks to the spaces around both sides: "enable" would not
// match a call of "disable". The call is logged before it fails, and its message goes to stderr,
// where the installer's error text picks it up.
constexpr char systemctlStub[] = R"(#!/bin/sh
echo "systemctl $*" >> "$STUB_LOG"
case " $* " in *" $STUB_FAIL "*) echo "systemctl failed: $*" >&2; exit 1;; esac
exit 0
)";

// A temporary root with stub install and systemctl first on PATH; the real system is never reached.
class InstallerTest : public testing::Test {
protected:
    void SetUp() override
    {
        QDir root(m_home.path());
        // Like a stock system, the root has neither usr/local/libexec nor etc/systemd/system yet.
        ASSERT_TRUE(root.mkpath(QStringLiteral("stubs")));
        // The shipped files lie below the build folder: the temporary folder is shared with every user.
        ASSERT_TRUE(m_shipped.isValid() && QDir(m_shipped.path()).mkpath(QStringLiteral("it's build")));
        ASSERT_NO_FATAL_FAILURE(writeFile(m_home.file(QStringLiteral("stubs/install")), installStub, 0755));
        ASSERT_NO_FATAL_FAILURE(writeFile(m_home.file(QStringLiteral("stubs/systemctl")), systemctlStub, 0755));
        ASSERT_NO_FATAL_FAILURE(writeFile(bundleBinary(), "#!/bin/sh\necho helper\n", 0755));
        ASSERT_NO_FATAL_FAILURE(writeFile(bundleUnit(), "[Service]\nType=simple\n", 0644));
        // Kept for TearDown, and appended below because the scripts still need the system's rm and
        // the stubs its sh.
        m_savedPath = qgetenv("PATH");
        qputenv("PATH", m_home.file(QStringLiteral("stubs")).toUtf8() + ':' + m_savedPath);
        qputenv("STUB_LOG", m_home.file(QStringLiteral("commands")).toUtf8());
        // A word that none of the scripts passes to systemctl, so the stub succeeds until a test
        // puts a subcommand here.
        qputenv("STUB_FAIL", "no-such-command");
        m_prompt = std::make_shared<FakeAdminPrompt>();
        // The prompt is shared with the shell, so a test can preset its answer and count its calls
        // while the shell uses it.
        m_shell = std::make_shared<PrivilegedShell>(nullptr, m_home.file(QStringLiteral("hosts")), m_prompt);
    }
    // The environment belongs to the whole process; left as it is, the stubs' folder would stay on
    // PATH for later tests after it has been deleted.
    void TearDown() override
    {
        qputenv("PATH", m_savedPath);
        qunsetenv("STUB_LOG");
        qunsetenv("STUB_FAIL");
    }

    // ASSERT macros only return from the function they stand in, so callers wrap this in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    void writeFile(const QString& path, const QByteArray& bytes, int mode)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        QFile::setPermissions(file.fileName(), QFileDevice::Permissions());
        // The mode is set explicitly because a file made by open() has its mode cut down by the
        // umask, and the tests compare exact modes.
        ASSERT_TRUE(chmodFile(file.fileName(), mode));
    }
    static bool chmodFile(const QString& path, int mode);

    // The apostrophe and the space are deliberate: an install through this fixture works only if
    // the script quotes its paths properly.
    QString bundleFolder() const { return m_shipped.filePath(QStringLiteral("it's build")); }
    QString bundleBinary() const { return bundleFolder() + QStringLiteral("/tolvane-helper"); }
    QString bundleUnit() const { return bundleFolder() + QStringLiteral("/org.tolvane.app.helper.service"); }
    QString installedBinary() const { return m_home.file(QStringLiteral("usr/local/libexec/org.tolvane.app.helper")); }
    QString installedUnit() const
    {
        return m_home.file(QStringLiteral("etc/systemd/system/org.tolvane.app.helper.service"));
    }
    // The log comes into being with the first stub call, so an empty string means that no stub has
    // run.
    QString commands() const
    {
        QFile file(m_home.file(QStringLiteral("commands")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // `beforeCheck` runs on the installer's worker at each ownership check of a status read.
    std::unique_ptr<HelperInstaller> installer(std::function<void()> beforeCheck = {})
    {
        // Nothing in the fixture listens on this socket, so a status reports the helper as not
        // running; the short timeout bounds what a connection attempt may cost.
        auto client = std::make_shared<HelperClient>(
            HelperClient::Options{.socketPath = m_home.file(QStringLiteral("no-daemon.sock")),
                                  .binaryPath = installedBinary(),
                                  .unitPath = installedUnit(),
                                  .timeout = std::chrono::milliseconds(200),
                                  .log = nullptr,
                                  .expectedPeerUid = 0,
                                  .clock = {}});
        // The stub installs files as the test's user; root's ownership is what the real check adds.
        auto owned = [beforeCheck](const QString& path, unsigned mode) {
            if (beforeCheck)
                beforeCheck();
            // A missing file has no ownership and so fails the check. The mode must match exactly:
            // 0644 where 0755 is expected is a mismatch.
            const std::optional<FileStatus::Ownership> owner = FileStatus::ownership(path);
            return owner && owner->ownerUid == UnixSocket::currentUid() && owner->mode == mode;
        };
        // sourceOwnerUid takes the place of root for the shipped files, which belong to the test's
        // user here. Installers made in one test share m_shell, so prompt counts add up across
        // them.
        return std::make_unique<HelperInstaller>(
            HelperInstaller::Options{.shell = m_shell,
                                     .client = client,
                                     .binaryPath = installedBinary(),
                                     .unitPath = installedUnit(),
                                     .bundleBinaryPath = bundleBinary(),
                                     .bundleUnitPath = bundleUnit(),
                                     .unitName = QStringLiteral("org.tolvane.app.helper.service"),
                                     .ownershipCheck = owned,
                                     .serviceActive = [](const QString&) { return false; },
                                     .log = nullptr,
                                     .sourceOwnerUid = UnixSocket::currentUid()});
    }

    TempHome m_home;
    QTemporaryDir m_shipped{QStringLiteral(TOLVANE_TEST_SCRATCH "/shipped-XXXXXX")};
    QByteArray m_savedPath;
    std::shared_ptr<FakeAdminPrompt> m_prompt;
    std::shared_ptr<PrivilegedShell> m_shell;
};

// Qt's permission flags have other values than the Unix mode bits, so the mode is translated bit
// by bit. 0646 becomes read and write for the owner, read for the group, read and write for
// others. Bits above 0777, such as the sticky bit, have no entry and are lost.
bool InstallerTest::chmodFile(const QString& path, int mode)
{
    QFileDevice::Permissions permissions;
    const std::pair<int, QFileDevice::Permission> bits[] = {
        {0400, QFileDevice::ReadOwner}, {0200, QFileDevice::WriteOwner}, {0100, QFileDevice::ExeOwner},
        {0040, QFileDevice::ReadGroup}, {0020, QFileDevice::WriteGroup}, {0010, QFileDevice::ExeGroup},
        {0004, QFileDevice::ReadOther}, {0002, QFileDevice::WriteOther}, {0001, QFileDevice::ExeOther}};
    for (const auto& [bit, permission] : bits) {
        if (mode & bit)
            permissions |= permission;
    }
    return QFile::setPermissions(path, permissions);
}

TEST_F(InstallerTest, InstallsBothFilesWithTheirModesAndEnablesTheUnit)
{
    const HelperInstaller::Result result = installer()->install();
    ASSERT_TRUE(std::holds_alternative<HelperStatus>(result));
    const HelperStatus status = std::get<HelperStatus>(result);
    EXPECT_TRUE(status.installed);
    EXPECT_FALSE(status.running);
    EXPECT_FALSE(status.stale);
    EXPECT_EQ(status.label(), QStringLiteral("已安装"));
    EXPECT_EQ(FileStatus::ownership(installedBinary())->mode, 0755u);
    EXPECT_EQ(FileStatus::ownership(installedUnit())->mode, 0644u);
    const QString log = commands();
    // The stub logs with `$*`, after the shell has removed the quotes, so the path appears here as
    // it is, apostrophe included.
    EXPECT_TRUE(log.contains(QStringLiteral("install -D -o root -g root -m 755 ") + bundleBinary()));
    EXPECT_TRUE(log.contains(QStringLiteral("install -D -o root -g root -m 644 ") + bundleUnit()));
    // The order counts: systemd must reread the unit files before it starts the new unit, and the
    // stop makes `enable --now` start the new binary, since a service already running would be
    // left alone.
    EXPECT_TRUE(log.contains(QStringLiteral("systemctl daemon-reload\nsystemctl stop org.tolvane.app.helper.service\n"
                                            "systemctl enable --now org.tolvane.app.helper.service\n")))
        << qPrintable(log);
    // Copying both files and the systemctl calls must fit in one script, so that the user types
    // the password once.
    EXPECT_EQ(m_prompt->promptCount(), 1);
}

// Under umask 077 a folder made with 0755 ends up as 0700, so the modes below depend on the umask
// the script sets for itself.
TEST_F(InstallerTest, MakesMissingFoldersForRootWithMode755)
{
    // The prompt passes on whatever umask the application has.
    const mode_t previous = ::umask(077);
    // The old umask is put back before the first ASSERT, which could otherwise return early and
    // leave 077 to later tests.
    const HelperInstaller::Result result = installer()->install();
    ::umask(previous);
    ASSERT_TRUE(std::holds_alternative<HelperStatus>(result)) << qPrintable(commands());
    for (const char* folder : {"usr", "usr/local", "usr/local/libexec", "etc", "etc/systemd", "etc/systemd/system"}) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(FileStatus::ownership(m_home.file(QString::fromLatin1(folder)))->mode, 0755u);
    }
    EXPECT_TRUE(QFileInfo(installedBinary()).isFile());
    EXPECT_TRUE(QFileInfo(installedUnit()).isFile());
}

// Root copies the shipped files once the password is typed; until then nobody else may be able to swap them.
TEST_F(InstallerTest, RefusesShippedFilesOthersCanChange)
{
    const QString binary = bundleBinary();
    const QString elsewhere = m_shipped.filePath(QStringLiteral("planted"));
    // Made while the binary is still intact. The copy serves twice: as the target of the symbolic
    // link and as the source from which the last row restores the binary.
    QFile::copy(binary, elsewhere);
    struct Case {
        const char* name;
        std::function<void()> expose;
        std::function<void()> restore;
        QString reported;
    };
    // A writable folder is reported under the binary's path, because it is the binary that could
    // be swapped through it. The unit's row leaves the binary acceptable, so it shows that the
    // second file is checked too.
    const std::vector<Case> cases{
        {"the file writable by others", [&] { ASSERT_TRUE(chmodFile(binary, 0757)); },
         [&] { ASSERT_TRUE(chmodFile(binary, 0755)); }, binary},
        {"its folder writable by others", [&] { ASSERT_TRUE(chmodFile(bundleFolder(), 0777)); },
         [&] { ASSERT_TRUE(chmodFile(bundleFolder(), 0755)); }, binary},
        {"the unit writable by others", [&] { ASSERT_TRUE(chmodFile(bundleUnit(), 0646)); },
         [&] { ASSERT_TRUE(chmodFile(bundleUnit(), 0644)); }, bundleUnit()},
        {"a symbolic link", [&] { ASSERT_TRUE(QFile::remove(binary) && QFile::link(elsewhere, binary)); },
         [&] { ASSERT_TRUE(QFile::remove(binary) && QFile::copy(elsewhere, binary)); }, binary},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // An ASSERT inside the lambda ends only the lambda; this wrapper carries the failure over
        // to the test.
        ASSERT_NO_FATAL_FAILURE(row.expose());
        const HelperInstaller::Result result = installer()->install();
        ASSERT_TRUE(std::holds_alternative<HelperInstallError>(result));
        EXPECT_EQ(std::get<HelperInstallError>(result).description(),
                  QStringLiteral("特权助手只能从已安装的程序中安装：") + row.reported +
                      QStringLiteral(" 不归 root 所有或可被他人修改。请先运行 scripts/install 安装本程序。"));
        EXPECT_EQ(m_prompt->promptCount(), 0);
        // Each row starts from acceptable files, so a refusal can only stem from that row's own
        // change.
        ASSERT_NO_FATAL_FAILURE(row.restore());
    }
    // The control: with everything restored the same files install, so the refusals above were not
    // due to the setup.
    EXPECT_TRUE(std::holds_alternative<HelperStatus>(installer()->install()));
}

TEST(ProtectedFileTest, RootsOwnFilesAreProtectedAndOthersNot)
{
    // The system's own programs: root's files in root's folders.
    EXPECT_EQ(FileStatus::protectedFile(QStringLiteral("/usr/bin/env"), 0), QStringLiteral("/usr/bin/env"));
    QTemporaryDir scratch(QStringLiteral(TOLVANE_TEST_SCRATCH "/protected-XXXXXX"));
    ASSERT_TRUE(scratch.isValid());
    const qint64 user = UnixSocket::currentUid();
    // The folder's mode is set with ::chmod after mkpath, so the umask cannot cut 0777 down, and
    // the sticky bit, which Qt's flags cannot express, can be set.
    const auto create = [&](const QString& relative, int folderMode) {
        const QString path = scratch.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        ::chmod(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), mode_t(folderMode));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    };
    // A file of the user is protected only for that user.
    const QString mine = create(QStringLiteral("plain/mine"), 0755);
    EXPECT_EQ(FileStatus::protectedFile(mine, user), mine);
    // Run as root, the file belongs to uid 0 and this expectation would not hold.
    if (user != 0) {
        EXPECT_EQ(FileStatus::protectedFile(mine, 0), std::nullopt);
    }
    // Anyone may put a file of their own into a folder open to all, but only a sticky folder of root's
    // keeps them from swapping another's.
    const QString open = create(QStringLiteral("open/file"), 0777);
    EXPECT_EQ(FileStatus::protectedFile(open, user), std::nullopt);
    const QString sticky = create(QStringLiteral("sticky/file"), 01777);
    // The sticky folder belongs to whoever runs the test. For uid 1000 it is not root's and the
    // file counts as unprotected; for uid 0 it is, and the path comes back.
    EXPECT_EQ(FileStatus::protectedFile(sticky, user), user == 0 ? std::optional<QString>(sticky) : std::nullopt);
    EXPECT_EQ(FileStatus::protectedFile(scratch.filePath(QStringLiteral("plain/missing")), user), std::nullopt);
    // The path exists and has the right owner, but it is a folder and not a regular file.
    EXPECT_EQ(FileStatus::protectedFile(scratch.filePath(QStringLiteral("plain")), user), std::nullopt);
}

// One missing file of the two is enough to stop the install, with an error of its own and before
// the password is asked for.
TEST_F(InstallerTest, WithoutTheShippedUnitNothingRuns)
{
    QFile::remove(bundleUnit());
    const HelperInstaller::Result result = installer()->install();
    ASSERT_TRUE(std::holds_alternative<HelperInstallError>(result));
    EXPECT_EQ(std::get<HelperInstallError>(result).description(),
              QStringLiteral("当前构建未包含特权助手，请先运行 scripts/install。"));
    EXPECT_EQ(m_prompt->promptCount(), 0);
}

TEST_F(InstallerTest, ACancelledPromptFailsTheInstall)
{
    // The answer has to be set before install(), which asks during the call.
    m_prompt->answer(AdminPromptResult::Outcome::Cancelled);
    const HelperInstaller::Result result = installer()->install();
    ASSERT_TRUE(std::holds_alternative<HelperInstallError>(result));
    EXPECT_EQ(std::get<HelperInstallError>(result).description(), QStringLiteral("安装失败：授权被取消"));
    EXPECT_FALSE(QFile::exists(installedBinary()));
}

TEST_F(InstallerTest, RemovesTheFilesAndReportsNotInstalled)
{
    auto helper = installer();
    ASSERT_TRUE(std::holds_alternative<HelperStatus>(helper->install()));
    const HelperInstaller::Result result = helper->uninstall();
    ASSERT_TRUE(std::holds_alternative<HelperStatus>(result));
    EXPECT_EQ(std::get<HelperStatus>(result).label(), QStringLiteral("未安装"));
    EXPECT_FALSE(QFile::exists(installedBinary()));
    EXPECT_FALSE(QFile::exists(installedUnit()));
    // The file name needs no quotes here because the log holds the arguments as the stub received
    // them.
    EXPECT_TRUE(commands().contains(QStringLiteral("systemctl disable --now org.tolvane.app.helper.service\n")));
    // Removing what is not there succeeds as well.
    EXPECT_TRUE(std::holds_alternative<HelperStatus>(helper->uninstall()));
}

TEST_F(InstallerTest, AFailedRemovalStepIsNoSuccess)
{
    auto helper = installer();
    ASSERT_TRUE(std::holds_alternative<HelperStatus>(helper->install()));
    // Set after the install, whose script calls daemon-reload too and would fail first. In the
    // removal script this is the last command, so the files are already gone when it fails, and
    // the stub's stderr becomes the reason in the message.
    qputenv("STUB_FAIL", "daemon-reload");
    const HelperInstaller::Result result = helper->uninstall();
    ASSERT_TRUE(std::holds_alternative<HelperInstallError>(result));
    EXPECT_EQ(std::get<HelperInstallError>(result).description(),
              QStringLiteral("移除失败：systemctl failed: daemon-reload"));
}

TEST_F(InstallerTest, StopFailureDuringRemovalIsTolerated)
{
    auto helper = installer();
    ASSERT_TRUE(std::holds_alternative<HelperStatus>(helper->install()));
    // The disable step comes before `set -e` and ends in `|| true`, so a unit that cannot be
    // stopped does not keep its files from being removed.
    qputenv("STUB_FAIL", "disable");
    EXPECT_TRUE(std::holds_alternative<HelperStatus>(helper->uninstall()));
    EXPECT_FALSE(QFile::exists(installedBinary()));
}

TEST_F(InstallerTest, MismatchingFilesAreStale)
{
    auto helper = installer();
    ASSERT_TRUE(std::holds_alternative<HelperStatus>(helper->install()));
    EXPECT_FALSE(helper->status().stale);

    ASSERT_TRUE(chmodFile(installedBinary(), 0644));
    EXPECT_EQ(helper->status().label(), QStringLiteral("需修复"));
    // The right mode is put back so that the next label can come only from the changed content.
    ASSERT_TRUE(chmodFile(installedBinary(), 0755));

    // One appended byte leaves owner and mode as they were, so only a comparison with the shipped
    // binary can notice it.
    QFile binary(installedBinary());
    ASSERT_TRUE(binary.open(QIODevice::Append));
    binary.write("x");
    binary.close();
    EXPECT_EQ(helper->status().label(), QStringLiteral("需修复"));
}

TEST_F(InstallerTest, AsynchronousCallsWorkAwayAndAnswerOnTheCallersThread)
{
    auto helper = installer();
    QObject context;
    QEventLoop loop;
    QThread* answeredOn = nullptr;
    std::optional<HelperInstaller::Result> answer;
    // The answer is expected as an event on this thread, so loop.quit() cannot run before exec(),
    // where it would have no effect and the test would hang.
    helper->installAsync(&context, [&](HelperInstaller::Result result) {
        answeredOn = QThread::currentThread();
        answer = std::move(result);
        loop.quit();
    });
    loop.exec();
    EXPECT_EQ(answeredOn, QThread::currentThread());
    ASSERT_TRUE(answer && std::holds_alternative<HelperStatus>(*answer));

    std::optional<HelperStatus> status;
    helper->statusAsync(&context, [&](HelperStatus result) {
        status = result;
        loop.quit();
    });
    loop.exec();
    EXPECT_TRUE(status && status->installed);
}

// The window may go (at quit) while an operation runs: its answer is dropped on the main thread, and
// the installer goes on answering the others.
TEST_F(InstallerTest, AnAnswerForAContextThatIsGoneIsDropped)
{
    // The promise, future and flag are declared before the installer and so destroyed after it:
    // its worker reads the last two by reference.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> gated{false};
    auto helper = installer([&] {
        // exchange() lets just one check wait; the later ones find the flag cleared and pass.
        if (gated.exchange(false))
            released.wait();
    });
    // The gate is still open here. Closed, it would hold the check inside this blocking call, and
    // the release further down would never be reached.
    ASSERT_TRUE(std::holds_alternative<HelperStatus>(helper->install()));

    auto gone = std::make_unique<QObject>();
    bool answeredGone = false;
    gated = true;
    helper->statusAsync(gone.get(), [&](HelperStatus) { answeredGone = true; });
    gone.reset(); // while the worker is held inside the status read
    // Released only after the context is gone. Whether or not the worker had reached the gate by
    // then, its read could not finish earlier, so the outcome does not depend on timing.
    release.set_value();

    QObject context;
    QEventLoop loop;
    std::optional<HelperStatus> status;
    // This second request also keeps the event loop running; without it no answer could be
    // delivered and the check that the first was dropped would prove nothing.
    helper->statusAsync(&context, [&](HelperStatus result) {
        status = result;
        loop.quit();
    });
    loop.exec();
    EXPECT_TRUE(status && status->installed);
    EXPECT_FALSE(answeredGone);
}

TEST(HelperInstallerScripts, QuotesEveryPath)
{
    // A single-quoted shell string cannot contain a single quote, so the string is closed, an
    // escaped quote added and the string reopened: it's becomes 'it'\''s'.
    EXPECT_EQ(HelperInstaller::quote(QStringLiteral("it's")), QStringLiteral("'it'\\''s'"));
    // `set -e` follows the disable step on purpose, so only the later commands can fail the
    // removal. The reload comes after the unit file is deleted, so that systemd forgets it.
    EXPECT_EQ(HelperInstaller::uninstallScript(QStringLiteral("/b"), QStringLiteral("/u"), QStringLiteral("x.service")),
              QStringLiteral("systemctl disable --now 'x.service' 2>/dev/null || true\nset -e\nrm -f '/u'\nrm -f '/b'\n"
                             "systemctl daemon-reload"));
}

TEST(HelperInstallerScripts, InstallRefusesLinksAndMakesFoldersForRoot)
{
    // The link tests run as root just before the copy, since a file may have been replaced by a
    // link while the prompt was open; under `set -e` a link ends the script there. The stop is
    // allowed to fail because a first install has no service to stop. The text is compared
    // literally, so a change to the script must be made here too.
    EXPECT_EQ(HelperInstaller::installScript(QStringLiteral("/p/it's"), QStringLiteral("/p/u"), QStringLiteral("/b"),
                                             QStringLiteral("/u"), QStringLiteral("x.service")),
              QStringLiteral("set -e\numask 022\ntest ! -L '/p/it'\\''s'\ntest ! -L '/p/u'\n"
                             "install -D -o root -g root -m 755 '/p/it'\\''s' '/b'\n"
                             "install -D -o root -g root -m 644 '/p/u' '/u'\n"
                             "systemctl daemon-reload\n"
                             "systemctl stop 'x.service' 2>/dev/null || true\n"
                             "systemctl enable --now 'x.service'"));
}

TEST(HelperStatusTest, Labels)
{
    EXPECT_EQ(HelperStatus{}.label(), QStringLiteral("未安装"));
    // Stale wins over running: a helper that runs from mismatching files is still shown as needing
    // repair.
    EXPECT_EQ((HelperStatus{
                   .installed = true, .running = true, .version = {}, .stale = true, .binaryPath = {}, .unitPath = {}})
                  .label(),
              QStringLiteral("需修复"));
}

} // namespace
} // namespace tolvane::test
