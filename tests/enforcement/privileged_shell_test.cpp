/*
 * Tests the shell that writes the hosts file and runs commands with more rights, along each way it
 * can take: the helper, a direct write or run, and a script behind a password prompt. The fake
 * prompt runs the script as the test's user unless an answer is forced, and its count tells which
 * way was taken. Ways are closed by changing the mode of the file or folder, inside a
 * WithoutFileOverride scope, because root otherwise passes over mode bits. Listing the folder
 * afterwards shows whether a temporary file was left.
 */
#include "enforcement/hosts_file.h"
#include "enforcement/privileged_helper.h"
#include "enforcement/privileged_shell.h"
#include "fake_admin_prompt.h"
#include "helperlink/root_shell.h"
#include "log/log.h"
#include "platform/leftover_files.h"
#include "support/file_override.h"
#include "support/qt_printers.h"
#include "support/temp_home.h"
#include "support/wait.h"

#include <mutex>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace tolvane;
using tolvane::test::readBytes;
using tolvane::test::writeBytes;
using Outcome = AdminPromptResult::Outcome;

namespace {

struct stat statOf(const QString& path)
{
    // The struct starts as zeros, so a path that cannot be read gives mode 0, which matches none
    // of the modes expected below.
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info;
}

// A failed ASSERT returns from this function and not from the test, so callers wrap the call in
// ASSERT_NO_FATAL_FAILURE to stop there.
void changeMode(const QString& path, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// Root can hand a file to another user; an ordinary user keeps its own.
void giveToNobodyWhenRoot(const QString& path)
{
    // For an ordinary user the owner is the same before and after whatever the write does; that
    // the owner is carried over to the new file is really put to the test when running as root.
    if (test::runningAsRoot()) {
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    }
}

// Records each list of hosts it is handed and answers with the failure set by the test, where
// nullopt means success. It does not touch the hosts file, so a change found there was made by the
// shell or by the test itself.
class FakeHelper final : public PrivilegedHelper {
public:
    bool reachable = true;
    std::optional<QString> failure;

    bool isReachable() override { return reachable; }
    bool isInstalled() override { return reachable; }
    std::optional<QString> applyHosts(const QStringList& hosts) override
    {
        std::lock_guard guard(m_lock);
        calls.push_back(hosts);
        return failure;
    }
    std::optional<QString> reportedVersion() override { return QStringLiteral("1"); }

    std::vector<QStringList> calls;

private:
    std::mutex m_lock;
};

// The name both writers of the hosts file give their temporary file beside it, and the cleanup of the helper
// daemon takes for its own.
bool isOwnTemporaryName(const QString& name)
{
    // The anchors and the count of six keep other files out: .hosts.tolvane-a1B2c3 matches,
    // .hosts.backup does not.
    static const QRegularExpression own(QStringLiteral("^\\.hosts\\.tolvane-[A-Za-z0-9]{6}$"));
    return own.match(name).hasMatch();
}

// The names of the files created in a folder while it is watched.
class CreatedNames {
public:
    // Events are queued by the kernel, so a temporary file that has long been renamed is still
    // reported. A rename into place raises a move event and not IN_CREATE, so the final name does
    // not appear. IN_NONBLOCK lets take() end on an empty queue instead of waiting for the next
    // file.
    explicit CreatedNames(const QString& folder)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_CREATE);
    }
    ~CreatedNames() { ::close(m_fd); }
    CreatedNames(const CreatedNames&) = delete;
    CreatedNames& operator=(const CreatedNames&) = delete;

    QStringList take()
    {
        QStringList names;
        // The events are read in place as structs, so the buffer needs their alignment.
        alignas(inotify_event) char buffer[4096];
        // One read may return several whole events. The loop ends when read fails on the empty
        // queue, and taking the names empties it.
        for (ssize_t length; (length = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0)
                    names << QFile::decodeName(event->name);
                // Events differ in length, because len counts the name with its padding. A name of
                // 21 characters and its null byte is padded to 32, which with the header of 16
                // makes a step of 48.
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return names;
    }

private:
    int m_fd;
};

class PrivilegedShellTest : public testing::Test {
protected:
    // Tests never flush the machine's real DNS cache.
    PrivilegedShellTest() { m_shell.setDnsFlushCommand(std::nullopt); }

    QString folder() const { return m_dir.path(); }
    QString hostsPath() const { return m_dir.filePath(QStringLiteral("hosts")); }
    QStringList folderEntries() const
    {
        // Temporary files start with a dot, so without QDir::Hidden a leftover would go unseen.
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // The shell stands last because it is built from the members above it, and it is destroyed
    // first, while the log it points to still exists.
    QTemporaryDir m_dir;
    Log m_log{std::nullopt};
    std::shared_ptr<test::FakeAdminPrompt> m_prompt = std::make_shared<test::FakeAdminPrompt>();
    PrivilegedShell m_shell{&m_log, hostsPath(), m_prompt};
};

} // namespace

TEST_F(PrivilegedShellTest, DirectWriteKeepsModeAndOwner)
{
    ASSERT_NO_FATAL_FAILURE(writeBytes(hostsPath(), "old\n"));
    // An uncommon mode, so that a replacement file left with a default one would be noticed.
    ASSERT_NO_FATAL_FAILURE(changeMode(hostsPath(), 0640));
    ASSERT_NO_FATAL_FAILURE(giveToNobodyWhenRoot(hostsPath()));
    const struct stat before = statOf(hostsPath());

    ASSERT_FALSE(m_shell.writeFile(hostsPath(), QStringLiteral("新的内容\n").toUtf8()));

    EXPECT_EQ(readBytes(hostsPath()), QStringLiteral("新的内容\n").toUtf8());
    const struct stat after = statOf(hostsPath());
    // The mask cuts off the file type, which st_mode holds beside the permissions.
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(m_prompt->promptCount(), 0);
    EXPECT_EQ(m_shell.lastError(), std::nullopt);
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("hosts")});
}

TEST_F(PrivilegedShellTest, DirectWriteReplacesTheTargetOfALink)
{
    const QString real = m_dir.filePath(QStringLiteral("hosts.real"));
    ASSERT_NO_FATAL_FAILURE(writeBytes(real, "old\n"));
    ASSERT_TRUE(QFile::link(real, hostsPath()));
    ASSERT_FALSE(m_shell.writeFile(hostsPath(), "new\n"));
    // The link has to be resolved before the rename: a rename onto the link's own name would put a
    // plain file in its place and leave the real file with the old text.
    EXPECT_TRUE(QFileInfo(hostsPath()).isSymLink());
    EXPECT_EQ(readBytes(real), "new\n");
}

// A hosts file renamed into place is written, also when its folder cannot be flushed afterwards (here it
// cannot be opened for reading): no prompt for a write already made, no error, a warning in the log. The
// same for the helper's writer, which runs as root.
TEST_F(PrivilegedShellTest, AWriteWhoseFolderCannotBeFlushedIsDone)
{
    Log::takePlatformWarnings();
    const test::TempHome home; // where the shared log writes its warning
    RootShell rootShell(hostsPath());
    const std::vector<std::pair<const char*, PrivilegedExecuting*>> writers = {{"the application", &m_shell},
                                                                               {"the helper", &rootShell}};
    for (const auto& [name, writer] : writers) {
        ASSERT_NO_FATAL_FAILURE(writeBytes(hostsPath(), "127.0.0.1 localhost\n"));
        // With 0300 files can still be created and renamed in the folder, but it cannot be opened
        // for reading. So the write itself works and just the flush of the folder afterwards
        // fails.
        ASSERT_NO_FATAL_FAILURE(changeMode(folder(), 0300));
        std::optional<HostsFileError> error;
        {
            test::WithoutFileOverride asUser;
            error = writer->writeFile(hostsPath(), QByteArray("127.0.0.1 a.example # Radeved Udi\n"));
        }
        // The read permission must come back before the checks, as folderEntries() could not list
        // the folder without it.
        ASSERT_NO_FATAL_FAILURE(changeMode(folder(), 0700));
        EXPECT_EQ(error, std::nullopt) << name;
        EXPECT_EQ(readBytes(hostsPath()), "127.0.0.1 a.example # Radeved Udi\n") << name;
        EXPECT_EQ(m_prompt->promptCount(), 0) << name;
        EXPECT_EQ(writer->lastError(), std::nullopt) << name;
        EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("hosts")}) << name;
        const std::vector<LogEntry> logged = Log::shared().recent();
        ASSERT_FALSE(logged.empty()) << name;
        EXPECT_EQ(logged.front().message, QStringLiteral("the folder of a replaced file could not be flushed")) << name;
    }
}

TEST_F(PrivilegedShellTest, PromptedWriteKeepsModeAndOwnerAndLeavesNoTemporaryFile)
{
    ASSERT_NO_FATAL_FAILURE(writeBytes(hostsPath(), "127.0.0.1 localhost\n"));
    // A read-only hosts file closes the direct way, so this write has to go through the prompt.
    ASSERT_NO_FATAL_FAILURE(changeMode(hostsPath(), 0444));
    ASSERT_NO_FATAL_FAILURE(giveToNobodyWhenRoot(hostsPath()));
    const struct stat before = statOf(hostsPath());
    // The lines add up to 448,890 bytes, or 598,520 as Base64. That is more than Linux takes as a
    // single argument (128 KiB) and more than a pipe holds by default (64 KiB), so the text must
    // come on standard input and be fed while the script reads.
    QByteArray contents;
    for (int i = 0; i < 10000; ++i)
        contents += QStringLiteral("127.0.0.1 host%1.example.com # Radeved Udi\n").arg(i).toUtf8();

    {
        test::WithoutFileOverride asUser;
        ASSERT_FALSE(m_shell.writeFile(hostsPath(), contents));
    }

    EXPECT_EQ(readBytes(hostsPath()), contents);
    const struct stat after = statOf(hostsPath());
    EXPECT_EQ(after.st_mode & 07777, 0444u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    ASSERT_EQ(m_prompt->promptCount(), 1);
    // With set -e in front, a step that fails ends the script before its mv can reach the hosts
    // file.
    EXPECT_TRUE(m_prompt->scripts()[0].startsWith(QStringLiteral("set -e\n")));
    EXPECT_TRUE(m_prompt->scripts()[0].contains(QStringLiteral("/usr/bin/base64 -d")));
    EXPECT_EQ(m_shell.lastError(), std::nullopt);
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("hosts")});
}

// The helper daemon removes at its start what writes killed midway left beside the hosts file, but only files
// of this program's own name: an administrator's .hosts.backup must stay.
TEST_F(PrivilegedShellTest, TheDirectWriteNamesItsTemporaryFileAsTheHelpersCleanupKnowsIt)
{
    ASSERT_NO_FATAL_FAILURE(writeBytes(hostsPath(), "127.0.0.1 localhost\n"));
    // The watch starts after the hosts file was made, or that file would be counted as well.
    CreatedNames created(folder());
    ASSERT_FALSE(m_shell.writeFile(hostsPath(), "127.0.0.1 localhost\n127.0.0.1 a.com # Radeved Udi\n"));
    const QStringList names = created.take();
    ASSERT_EQ(names.size(), 1) << names.join(u' ').toStdString();
    EXPECT_TRUE(isOwnTemporaryName(names.front())) << names.front().toStdString();
    EXPECT_EQ(m_prompt->promptCount(), 0);
}

TEST_F(PrivilegedShellTest, APromptedWriteKilledMidwayLeavesAFileTheHelpersCleanupTakes)
{
    ASSERT_NO_FATAL_FAILURE(writeBytes(hostsPath(), "127.0.0.1 localhost\n"));
    // The script is run by hand here, not through the prompt, so that its input can be left open
    // halfway.
    QProcess script;
    script.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), PrivilegedShell::authorizedWriteScript(hostsPath())});
    ASSERT_TRUE(script.waitForStarted());
    // The start of the Base64 text; the rest never comes.
    script.write("MTI3LjAu");
    // A second entry means that the temporary file exists. As the input is still open, the script
    // cannot have got as far as the replace, so the kill falls between the two steps.
    ASSERT_TRUE(test::waitUntil([&] { return folderEntries().size() == 2; }))
        << folderEntries().join(u' ').toStdString();
    // kill() sends SIGKILL, which a shell cannot trap, so no cleanup of the script's own can run
    // and the file stays behind.
    script.kill();
    script.waitForFinished();

    const QStringList left = folderEntries().filter(QRegularExpression(QStringLiteral("^\\.")));
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(isOwnTemporaryName(left.front())) << left.front().toStdString();
    EXPECT_EQ(readBytes(hostsPath()), "127.0.0.1 localhost\n");
    // The real cleanup has to name and delete this very file. If the script's naming and the
    // cleanup's pattern drifted apart, leftovers would pile up beside the hosts file.
    EXPECT_EQ(LeftoverFiles::removeOwnTemporaries(folder(), QStringLiteral("hosts")),
              QStringList{m_dir.filePath(left.front())});
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("hosts")});
}

TEST_F(PrivilegedShellTest, PromptedWriteToAPathWithASpaceAndAQuote)
{
    // Without quoting, the shell would split the path at its spaces and run $(hosts) as a command,
    // while the single quote would end a simply quoted string too early.
    const QString odd = m_dir.filePath(QStringLiteral("it's a $(hosts) file"));
    ASSERT_NO_FATAL_FAILURE(writeBytes(odd, "old\n"));
    ASSERT_NO_FATAL_FAILURE(changeMode(odd, 0444));
    {
        test::WithoutFileOverride asUser;
        ASSERT_FALSE(m_shell.writeFile(odd, "new 'quoted' \"text\"\n"));
    }
    EXPECT_EQ(readBytes(odd), "new 'quoted' \"text\"\n");
    EXPECT_EQ(m_prompt->promptCount(), 1);
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("it's a $(hosts) file")});
}

TEST_F(PrivilegedShellTest, FailedPromptedWriteLeavesTheFileWhole)
{
    ASSERT_NO_FATAL_FAILURE(writeBytes(hostsPath(), "127.0.0.1 localhost\n"));
    ASSERT_NO_FATAL_FAILURE(changeMode(hostsPath(), 0444));
    // No file the script writes may grow past zero bytes, so the new text fails in the temporary
    // file, before the replace.
    m_prompt->setPrelude(QStringLiteral("ulimit -f 0"));
    std::optional<HostsFileError> error;
    {
        test::WithoutFileOverride asUser;
        error = m_shell.writeFile(hostsPath(), "new content\n");
    }
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, HostsFileError::Kind::CommandFailed);
    EXPECT_NE(error->status, 0);
    EXPECT_EQ(error->userMessage, m_shell.lastError());
    EXPECT_EQ(readBytes(hostsPath()), "127.0.0.1 localhost\n");
    // The script takes its temporary file away on failure too.
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("hosts")});
}

TEST_F(PrivilegedShellTest, CancelledPromptKeepsItsTextInTheError)
{
    ASSERT_NO_FATAL_FAILURE(writeBytes(hostsPath(), "old\n"));
    ASSERT_NO_FATAL_FAILURE(changeMode(hostsPath(), 0444));
    m_prompt->answer(Outcome::Cancelled, "Error executing command as another user: Request dismissed\n");
    std::optional<HostsFileError> error;
    {
        test::WithoutFileOverride asUser;
        error = m_shell.writeFile(hostsPath(), "new\n");
    }
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, HostsFileError::Kind::AuthorizationDenied);
    EXPECT_EQ(error->userMessage, QStringLiteral("授权被取消"));
    EXPECT_EQ(m_shell.lastError(), QStringLiteral("授权被取消"));
    EXPECT_EQ(readBytes(hostsPath()), "old\n");

    // A later success clears the shell's text, not the one the failed caller holds.
    ASSERT_NO_FATAL_FAILURE(changeMode(hostsPath(), 0644));
    // The forced answer is still in place, so a prompt would be cancelled again; the write
    // succeeds because the file is writable and the direct way is taken.
    ASSERT_FALSE(m_shell.writeFile(hostsPath(), "new\n"));
    EXPECT_EQ(m_shell.lastError(), std::nullopt);
    EXPECT_EQ(error->userMessage, QStringLiteral("授权被取消"));
}

TEST_F(PrivilegedShellTest, PromptOutcomesAndTheirTexts)
{
    struct Case {
        Outcome outcome;
        QByteArray error;
        QString expected;
    };
    // A cancelled prompt shows the fixed text whatever the process printed. A refused one shows
    // the printed text, trimmed, and falls back to the text for a cancel when nothing was printed.
    const Case cases[] = {
        {Outcome::Cancelled, "dismissed", QStringLiteral("授权被取消")},
        {Outcome::NotStarted, {}, QStringLiteral("无法启动授权进程")},
        {Outcome::NotAuthorized, "\n Error executing command as another user: Not authorized \n",
         QStringLiteral("Error executing command as another user: Not authorized")},
        {Outcome::NotAuthorized, {}, QStringLiteral("授权被取消")},
    };
    for (const Case& c : cases) {
        m_prompt->answer(c.outcome, c.error);
        // The command has no system path in front, so it goes to the prompt, where the forced
        // answer comes back and nothing is run.
        const CommandResult result = m_shell.run(QStringLiteral("true"));
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->kind, HostsFileError::Kind::AuthorizationDenied);
        EXPECT_EQ(result.error->userMessage, c.expected);
        EXPECT_EQ(m_shell.lastError(), c.expected);
    }
}

TEST_F(PrivilegedShellTest, CommandReachesTheShellUnchanged)
{
    // printf repeats its format for each argument, so the five arguments come out with a bar after
    // each. A layer that quoted or unquoted the command once too often would change at least one
    // of them.
    const QString command =
        QStringLiteral("printf '%s|' \"double\\\"quote\" 'single'\\''quote' '$dollar' 'back\\slash' `echo tick`");
    const CommandResult result = m_shell.run(command);
    ASSERT_TRUE(result.succeeded()) << result.error->description().toStdString();
    EXPECT_EQ(result.output, QStringLiteral("double\"quote|single'quote|$dollar|back\\slash|tick|"));
    ASSERT_EQ(m_prompt->promptCount(), 1);
    EXPECT_EQ(m_prompt->scripts()[0], command);
}

TEST_F(PrivilegedShellTest, FailingPromptedCommandKeepsTheUntrimmedOutput)
{
    // The error keeps the output byte for byte for the caller, while lastError() holds the same
    // text trimmed for display.
    const CommandResult result = m_shell.run(QStringLiteral("printf ' \\n  bad thing happened \\n\\n' >&2; exit 1"));
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->kind, HostsFileError::Kind::CommandFailed);
    EXPECT_EQ(result.error->status, 1);
    EXPECT_EQ(result.error->output, QStringLiteral(" \n  bad thing happened \n\n"));
    EXPECT_EQ(m_shell.lastError(), QStringLiteral("bad thing happened"));

    // A success clears the text of the failure before it.
    ASSERT_TRUE(m_shell.run(QStringLiteral("true")).succeeded());
    EXPECT_EQ(m_shell.lastError(), std::nullopt);
}

TEST_F(PrivilegedShellTest, SystemCommandRunsDirectlyWhenTheHostsFileIsWritable)
{
    // The shell runs a command directly when the hosts file is writable and the command starts
    // with a system path such as /bin/. The file may be empty for that, but it has to be there for
    // this test to show it.
    ASSERT_NO_FATAL_FAILURE(writeBytes(hostsPath(), ""));
    const CommandResult result = m_shell.run(QStringLiteral("/bin/echo direct"));
    ASSERT_TRUE(result.succeeded());
    EXPECT_EQ(result.output, QStringLiteral("direct\n"));
    EXPECT_EQ(m_prompt->promptCount(), 0);

    // A failing direct run is tried once more through the prompt.
    const CommandResult failing = m_shell.run(QStringLiteral("/bin/sh -c 'exit 3'"));
    ASSERT_TRUE(failing.error);
    EXPECT_EQ(failing.error->status, 3);
    // Both runs end with status 3, so it is the count that shows the second try took place.
    EXPECT_EQ(m_prompt->promptCount(), 1);
}

TEST_F(PrivilegedShellTest, OtherCommandsAndReadOnlyHostsAlwaysPrompt)
{
    // Each half of this test takes away one of the two conditions for a direct run: first the
    // system path of the command, then the write permission of the file.
    ASSERT_NO_FATAL_FAILURE(writeBytes(hostsPath(), ""));
    ASSERT_TRUE(m_shell.run(QStringLiteral("echo not-a-system-path")).succeeded());
    EXPECT_EQ(m_prompt->promptCount(), 1);

    ASSERT_NO_FATAL_FAILURE(changeMode(hostsPath(), 0444));
    test::WithoutFileOverride asUser;
    ASSERT_TRUE(m_shell.run(QStringLiteral("/bin/echo direct")).succeeded());
    EXPECT_EQ(m_prompt->promptCount(), 2);
}

TEST_F(PrivilegedShellTest, UnreadableHostsFileIsNeverRewritten)
{
    ASSERT_NO_FATAL_FAILURE(writeBytes(hostsPath(), "10.0.0.1 nas\n"));
    // The file can be written but not read. Taking the failed read for an empty file would write
    // the block alone and lose the user's nas line.
    ASSERT_NO_FATAL_FAILURE(changeMode(hostsPath(), 0222));
    std::optional<HostsFileError> error;
    {
        test::WithoutFileOverride asUser;
        error = m_shell.applyHosts({QStringLiteral("a.com")});
    }
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, HostsFileError::Kind::WriteFailed);
    // The error comes back before a prompt is tried, since the new text cannot be built without
    // the old one.
    EXPECT_EQ(m_prompt->promptCount(), 0);
    ASSERT_NO_FATAL_FAILURE(changeMode(hostsPath(), 0644));
    EXPECT_EQ(readBytes(hostsPath()), "10.0.0.1 nas\n");
}

TEST_F(PrivilegedShellTest, ReachableHelperWritesWithoutAnyPrompt)
{
    auto helper = std::make_shared<FakeHelper>();
    m_shell.setHelper(helper);
    // A prompt would now fail the call, so success can come from the helper alone.
    m_prompt->answer(Outcome::Cancelled);
    ASSERT_FALSE(m_shell.applyHosts({QStringLiteral("a.com")}));
    ASSERT_EQ(helper->calls.size(), 1u);
    EXPECT_EQ(helper->calls[0], QStringList{QStringLiteral("a.com")});
    // The fake helper writes nothing, so a file here would mean that the shell had written as
    // well.
    EXPECT_FALSE(QFile::exists(hostsPath()));
    EXPECT_EQ(m_prompt->promptCount(), 0);
    EXPECT_EQ(m_shell.lastError(), std::nullopt);
}

TEST_F(PrivilegedShellTest, FailingOrUnreachableHelperFallsBackToTheDirectWrite)
{
    auto helper = std::make_shared<FakeHelper>();
    m_shell.setHelper(helper);
    // An error reported by the helper is not passed on; the shell goes on to write the file
    // itself.
    helper->failure = QStringLiteral("无效的主机名：x");
    ASSERT_FALSE(m_shell.applyHosts({QStringLiteral("a.com")}));
    EXPECT_EQ(helper->calls.size(), 1u);
    EXPECT_EQ(HostsFile(hostsPath()).blockedHosts(), QStringList{QStringLiteral("a.com")});

    helper->reachable = false;
    ASSERT_FALSE(m_shell.applyHosts({QStringLiteral("b.com")}));
    // The count stays at one because an unreachable helper is not asked to write at all.
    EXPECT_EQ(helper->calls.size(), 1u);
    EXPECT_EQ(HostsFile(hostsPath()).blockedHosts(), QStringList{QStringLiteral("b.com")});
}

// A helper the client stopped waiting for may have written the file all the same: a block that stands whole as
// it would be written is taken, with no password asked and no error; one cut short, of other names or not
// written at all is written through the prompt.
TEST_F(PrivilegedShellTest, AHelperWriteThatCameLateIsTakenWithoutAPrompt)
{
    const QByteArray system = "127.0.0.1 localhost\n";
    const QStringList hosts{QStringLiteral("a.com"), QStringLiteral("www.a.com")};
    const QByteArray whole = HostsFile::render(system, hosts);
    struct Case {
        const char* name;
        QByteArray left;
        bool prompted;
    };
    // In the second row the 12 bytes cut off are "Radeved Udi" and its line feed. The last line
    // keeps its address and both names but loses the marker, so the block no longer counts as
    // whole.
    const Case cases[] = {
        {"written whole", whole, false},
        {"its last line cut short", whole.left(whole.size() - 12), true},
        {"other names", HostsFile::render(system, {QStringLiteral("b.com")}), true},
        {"not written", system, true},
    };
    auto helper = std::make_shared<FakeHelper>();
    m_shell.setHelper(helper);
    helper->failure = QStringLiteral("特权助手无响应");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // What the daemon left in the file by the time the call failed.
        ASSERT_NO_FATAL_FAILURE(writeBytes(hostsPath(), c.left));
        // Read-only for the shell, so a write it still has to make shows up as one prompt. Reading
        // stays possible, which the check for a late write needs.
        ASSERT_NO_FATAL_FAILURE(changeMode(hostsPath(), 0444));
        ASSERT_NO_FATAL_FAILURE(giveToNobodyWhenRoot(hostsPath()));
        // The count runs on across the rows, so each row looks at the difference.
        const int promptsBefore = m_prompt->promptCount();
        std::optional<HostsFileError> error;
        {
            test::WithoutFileOverride asUser;
            error = m_shell.applyHosts(hosts);
        }
        EXPECT_EQ(error, std::nullopt);
        EXPECT_EQ(m_prompt->promptCount() - promptsBefore, c.prompted ? 1 : 0);
        EXPECT_TRUE(HostsFile(hostsPath()).holdsBlock(hosts));
        EXPECT_EQ(m_shell.lastError(), std::nullopt);
        // The next row writes the file anew, and an ordinary user could not open the read-only one
        // for that.
        QFile::remove(hostsPath());
    }
}

// The daemon's shell asks just before the written file replaces the old one whether the request is still
// wanted: a refusal leaves the file as it was, and nothing beside it.
TEST_F(PrivilegedShellTest, TheDaemonsWriteGivenUpBeforeTheReplaceLeavesTheFile)
{
    ASSERT_NO_FATAL_FAILURE(writeBytes(hostsPath(), "127.0.0.1 localhost\n"));
    RootShell shell(hostsPath());
    int asked = 0;
    bool wanted = false;
    // The check captures by reference, so setting wanted further down changes its answer without
    // installing it again.
    shell.setReplaceCheck([&] {
        ++asked;
        return wanted;
    });
    const std::optional<HostsFileError> error = HostsFile::apply({QStringLiteral("a.com")}, shell);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind, HostsFileError::Kind::WriteFailed);
    // One write asks once. The temporary file has been written by then and is removed on a
    // refusal, as the listing below shows.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(readBytes(hostsPath()), QByteArray("127.0.0.1 localhost\n"));
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("hosts")});

    wanted = true;
    EXPECT_EQ(HostsFile::apply({QStringLiteral("a.com")}, shell), std::nullopt);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(HostsFile(hostsPath()).blockedHosts(), QStringList{QStringLiteral("a.com")});
}

TEST_F(PrivilegedShellTest, WriteScriptQuotesEveryPath)
{
    const QString script = PrivilegedShell::authorizedWriteScript(QStringLiteral("/tmp/a b/it's"));
    // A quote inside a quoted string is written as four characters: close, backslash, quote, open.
    // So it's becomes 'it'\''s'. The -- keeps mv from reading a path that starts with a dash as an
    // option.
    EXPECT_TRUE(script.contains(QStringLiteral("/bin/mv -f -- \"$t\" '/tmp/a b/it'\\''s'\n")));
    EXPECT_EQ(PrivilegedShell::shellQuote(QStringLiteral("a'b")), QStringLiteral("'a'\\''b'"));
}
