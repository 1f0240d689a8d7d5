/*
 * Tests how the text of the hosts file is rendered and read back, first on byte arrays alone and
 * then on a real file in a temporary folder. The render tests feed the output back in: a second
 * pass must change nothing, and a pass without hosts must give the user's bytes back. The file
 * tests go through a PrivilegedShell with a fake prompt, whose count tells a direct write from one
 * that asked for a password. Expected blocks come from a shared helper, while a few tests spell
 * the lines out to pin the format itself.
 */
#include "enforcement/hosts_file.h"
#include "enforcement/privileged_shell.h"
#include "fake_admin_prompt.h"
#include "log/log.h"
#include "support/hosts_lines.h"
#include "support/qt_printers.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>

using namespace tolvane;
using tolvane::test::readBytes;
using tolvane::test::writeBytes;

namespace {

// The lines expected for one host. A render of several hosts is these pieces one after another, in
// the order the hosts were given.
QByteArray marked(const QString& host)
{
    return test::blockLines(host);
}

// The one line an older build wrote.
QByteArray olderLine(const QString& host)
{
    return "127.0.0.1 " + host.toUtf8() + " # Radeved Udi\n";
}

// One row: the text before, the hosts to block and the exact bytes after. The name becomes part of
// the gtest test name, so it must be unique and hold nothing but letters, digits and underscores.
struct RenderCase {
    const char* name;
    QByteArray existing;
    QStringList hosts;
    QByteArray expected;
};

// gtest finds this by argument-dependent lookup and prints the row's name instead of a dump of its
// bytes.
void PrintTo(const RenderCase& c, std::ostream* out)
{
    *out << c.name;
}

class HostsRender : public testing::TestWithParam<RenderCase> {};

} // namespace

TEST_P(HostsRender, RendersAndIsIdempotent)
{
    const RenderCase& c = GetParam();
    const QByteArray once = HostsFile::render(c.existing, c.hosts);
    EXPECT_EQ(once, c.expected);
    // The output must be a fixed point. If the old block were not taken out before the new one
    // goes in, the file would grow at every write.
    EXPECT_EQ(HostsFile::render(once, c.hosts), once);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostsRender,
    testing::Values(
        RenderCase{"empty_without_hosts", QByteArray(), {}, QByteArray()},
        RenderCase{"empty_with_hosts", QByteArray(), {QStringLiteral("a.com")}, marked(QStringLiteral("a.com"))},
        RenderCase{"no_final_line_feed",
                   QByteArray("127.0.0.1 localhost"),
                   {QStringLiteral("a.com")},
                   QByteArray("127.0.0.1 localhost\n") + marked(QStringLiteral("a.com"))},
        RenderCase{"blank_lines_around_an_old_block_kept",
                   QByteArray("\n  \t\n") + marked(QStringLiteral("old.com")) + QByteArray("\n\n"),
                   {QStringLiteral("b.com"), QStringLiteral("a.com")},
                   QByteArray("\n  \t\n\n\n") + marked(QStringLiteral("b.com")) + marked(QStringLiteral("a.com"))},
        RenderCase{"only_marked_lines_cleared", marked(QStringLiteral("old.com")), {}, QByteArray()},
        RenderCase{"blank_lines_kept", QByteArray("a\n\n  \nb\n\n \t\n"), {}, QByteArray("a\n\n  \nb\n\n \t\n")},
        RenderCase{"marker_inside_a_user_comment",
                   QByteArray("10.0.0.1 nas # Radeved Udi was here\n10.0.0.2 printer\n"),
                   {},
                   QByteArray("10.0.0.2 printer\n")},
        RenderCase{"crlf_lines_kept_byte_for_byte",
                   QByteArray("a\r\n\r\nb\r\n"),
                   {QStringLiteral("x.org")},
                   QByteArray("a\r\n\r\nb\r\n") + marked(QStringLiteral("x.org"))},
        RenderCase{"latin1_comment_kept_byte_for_byte",
                   QByteArray("127.0.0.1 localhost\n# caf\xe9 \xff\xfe\n") + marked(QStringLiteral("old.com")),
                   {QStringLiteral("a.com")},
                   QByteArray("127.0.0.1 localhost\n# caf\xe9 \xff\xfe\n") + marked(QStringLiteral("a.com"))},
        RenderCase{"an_older_builds_lines_go",
                   QByteArray("127.0.0.1 localhost\n") + olderLine(QStringLiteral("a.com")) +
                       olderLine(QStringLiteral("www.a.com")),
                   {QStringLiteral("a.com")},
                   QByteArray("127.0.0.1 localhost\n") + marked(QStringLiteral("a.com"))},
        RenderCase{"old_block_in_the_middle_moves_to_the_end",
                   QByteArray("a\n") + marked(QStringLiteral("old.com")) + QByteArray("b\n"),
                   {QStringLiteral("new.com")},
                   QByteArray("a\nb\n") + marked(QStringLiteral("new.com"))},
        // What the validation would refuse is written as given, in UTF-8.
        RenderCase{"a_name_beyond_ascii_in_utf8",
                   QByteArray("a\n"),
                   {QStringLiteral("m\u00fcller.at"), QStringLiteral("b.com")},
                   QByteArray("a\n") + marked(QStringLiteral("m\u00fcller.at")) + marked(QStringLiteral("b.com"))}),
    [](const testing::TestParamInfo<RenderCase>& info) { return std::string(info.param.name); });

// Blank lines at the end of the file had been dropped at every write: they are the user's as much as any other
// line. The block follows them; clearing it gives the tail back as it was.
TEST(HostsFile, TheTailOfTheFileIsKeptByteForByte)
{
    // The kept text equals the tail except in two cases: a missing final line feed is added, also
    // when there are no hosts to write, and an old block is taken out. So "\n\n", the block and
    // "\n" leave three line feeds.
    struct Tail {
        const char* name;
        QByteArray tail;
        QByteArray kept;
    };
    const std::vector<Tail> tails{
        {"a line feed", "\n", "\n"},
        {"blank lines and spaces", "\n\n\n   \n", "\n\n\n   \n"},
        {"a tab", "\n\t\n", "\n\t\n"},
        {"carriage returns", "\r\n\r\n", "\r\n\r\n"},
        {"spaces without a final line feed", "\n   ", "\n   \n"},
        {"no final line feed", "", "\n"},
        {"blank lines beside the old block", "\n\n" + marked(QStringLiteral("old.com")) + "\n", "\n\n\n"},
    };
    for (const Tail& row : tails) {
        SCOPED_TRACE(row.name);
        const QByteArray existing = "127.0.0.1 localhost" + row.tail;
        const QByteArray kept = "127.0.0.1 localhost" + row.kept;
        EXPECT_EQ(HostsFile::render(existing, {}), kept);
        const QByteArray blocked = HostsFile::render(existing, {QStringLiteral("a.com")});
        EXPECT_EQ(blocked, kept + marked(QStringLiteral("a.com")));
        EXPECT_EQ(HostsFile::render(blocked, {QStringLiteral("a.com")}), blocked);
        // Clearing gives back the kept text, not the existing one: a line feed that was added
        // stays.
        EXPECT_EQ(HostsFile::render(blocked, {}), kept);
    }
}

TEST(HostsFile, RenderKeepsAMegabyteOfUserLines)
{
    QByteArray existing;
    // The counter makes each host name different, so a lost or swapped line shows in the
    // comparison. The Chinese comment takes more bytes than characters, which would expose a
    // render that mixed up the two lengths.
    for (int i = 0; existing.size() < 1024 * 1024; ++i)
        existing += QStringLiteral("10.%1.%2.%3 host-%4.lan  # 用户的注释\n")
                        .arg(i % 250)
                        .arg(i % 7)
                        .arg(i % 5)
                        .arg(i)
                        .toUtf8();
    const QByteArray rendered = HostsFile::render(existing, {QStringLiteral("a.com")});
    EXPECT_EQ(rendered, existing + marked(QStringLiteral("a.com")));
    // The text ends with a line feed, so nothing had to be added and clearing returns it exactly.
    EXPECT_EQ(HostsFile::render(rendered, {}), existing);
}

TEST(HostsFile, RenderWritesBothFamiliesAndTheFullyQualifiedName)
{
    // The lines are spelled out instead of taken from marked(): if the shared helper and the
    // renderer changed alike, the tests that use the helper would still agree, and this one would
    // not.
    EXPECT_EQ(HostsFile::render("127.0.0.1 localhost\n", {QStringLiteral("a.com"), QStringLiteral("www.a.com")}),
              "127.0.0.1 localhost\n"
              "127.0.0.1 a.com a.com. # Radeved Udi\n"
              "::1 a.com a.com. # Radeved Udi\n"
              "127.0.0.1 www.a.com www.a.com. # Radeved Udi\n"
              "::1 www.a.com www.a.com. # Radeved Udi\n");
}

// A name counts as blocked only where both its lines stand whole; what an older build wrote, or a line cut short
// by hand, is no block, so the engine writes it again.
TEST(HostsFile, BlockedHostsListsTheNamesWhoseLinesStandWhole)
{
    struct Case {
        const char* what;
        QByteArray text;
        QStringList hosts;
    };
    // The two halves of one name's block. The rows below swap them, drop one, or put an altered
    // line in the place of one.
    const QByteArray v4 = "127.0.0.1 a.com a.com. # Radeved Udi\n";
    const QByteArray v6 = "::1 a.com a.com. # Radeved Udi\n";
    // Reading is lenient about the order of the two lines, runs of spaces and a carriage return,
    // but strict about the address, the dotted alias and the marker. In the last row the replace
    // changes name and alias alike, so the pair still matches; the byte that is not UTF-8 is read
    // as U+FFFD, and the name is listed all the same.
    const Case cases[] = {
        {"both lines", "127.0.0.1 localhost\n" + v4 + v6, {"a.com"}},
        {"the IPv6 line first", v6 + v4, {"a.com"}},
        {"spaces between the pieces and a carriage return",
         "127.0.0.1   a.com   a.com.   # Radeved Udi\r\n::1  a.com a.com. # Radeved Udi\n",
         {"a.com"}},
        {"an older build's line", olderLine(QStringLiteral("a.com")), {}},
        {"an older build's line beside the IPv6 one", olderLine(QStringLiteral("a.com")) + v6, {}},
        {"the IPv6 line missing", v4, {}},
        {"the IPv4 line missing", v6, {}},
        {"the alias missing on one line", "127.0.0.1 a.com # Radeved Udi a.com.\n" + v6, {}},
        {"the alias of another name", "127.0.0.1 a.com b.com. # Radeved Udi\n" + v6, {}},
        {"another address", "0.0.0.0 a.com a.com. # Radeved Udi\n" + v6, {}},
        {"the same lines without the marker", "127.0.0.1 a.com a.com.\n::1 a.com a.com.\n", {}},
        {"a marker alone", "# Radeved Udi\n", {}},
        {"duplicates kept, in file order",
         marked(QStringLiteral("b.com")) + v4 + v6 + marked(QStringLiteral("b.com")),
         {"b.com", "a.com", "b.com"}},
        {"a name that is not UTF-8",
         marked(QStringLiteral("a.com")).replace("a.com", "caf\xe9.lan"),
         {QStringLiteral("caf\ufffd.lan")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HostsFile::blockedHosts(c.text), c.hosts) << c.what;
}

TEST(HostsFile, EntriesIntactIsExactAndIgnoresExtraLines)
{
    const QByteArray text = marked(QStringLiteral("a.com")) + marked(QStringLiteral("www.a.com"));
    // With no hosts wanted there is nothing to miss, so even an empty text counts as intact.
    EXPECT_TRUE(HostsFile::entriesIntact({}, QByteArray()));
    EXPECT_TRUE(HostsFile::entriesIntact({QStringLiteral("a.com")}, text));
    // The comparison is case sensitive; lower-casing is done by hostsForDomain, not here.
    EXPECT_FALSE(HostsFile::entriesIntact({QStringLiteral("A.com")}, text));
    EXPECT_FALSE(HostsFile::entriesIntact({QStringLiteral("a.com"), QStringLiteral("b.com")}, text));
    // A line of both removed, or its alias, walks around the block for one family or the dotted name.
    QByteArray withoutIpv6 = text;
    // If the line were not found, replace would change nothing, the block would still be whole and
    // the check below would fail, so a change of format cannot slip through here.
    withoutIpv6.replace("::1 a.com a.com. # Radeved Udi\n", "");
    EXPECT_FALSE(HostsFile::entriesIntact({QStringLiteral("a.com")}, withoutIpv6));
    QByteArray withoutAlias = text;
    withoutAlias.replace("127.0.0.1 a.com a.com. #", "127.0.0.1 a.com #");
    EXPECT_FALSE(HostsFile::entriesIntact({QStringLiteral("a.com")}, withoutAlias));
}

TEST(HostsFile, HostsForDomain)
{
    EXPECT_EQ(HostsFile::hostsForDomain(QStringLiteral(" \tExample.COM  ")),
              (QStringList{QStringLiteral("example.com"), QStringLiteral("www.example.com")}));
    EXPECT_EQ(HostsFile::hostsForDomain(QStringLiteral("WWW.example.com")),
              QStringList{QStringLiteral("www.example.com")});
    EXPECT_EQ(HostsFile::hostsForDomain(QStringLiteral(" \t ")), QStringList());
    EXPECT_EQ(HostsFile::hostsForDomain(QStringLiteral("10.0.0.1")), QStringList{QStringLiteral("10.0.0.1")});
    EXPECT_EQ(HostsFile::hostsForDomain(QStringLiteral("COM")), QStringList{QStringLiteral("com")});
}

TEST(HostsFile, ConfiguredPathFollowsTheEnvironment)
{
    qputenv("TOLVANE_HOSTS_FILE", "/tmp/somewhere/hosts");
    EXPECT_EQ(HostsFile::configuredPath(), QStringLiteral("/tmp/somewhere/hosts"));
    // A variable that is set but empty counts the same as one that is not set.
    qputenv("TOLVANE_HOSTS_FILE", "");
    EXPECT_EQ(HostsFile::configuredPath(), QStringLiteral("/etc/hosts"));
    // The environment belongs to the whole process, so a value left behind would reach the tests
    // that run after this one.
    qunsetenv("TOLVANE_HOSTS_FILE");
    EXPECT_EQ(HostsFile::configuredPath(), QStringLiteral("/etc/hosts"));
}

namespace {

// Gives each test a folder of its own, in which no hosts file exists yet, and a shell that writes
// there with the fake prompt behind it.
class HostsFileWrite : public testing::Test {
protected:
    // Tests never flush the machine's real DNS cache.
    HostsFileWrite() { m_shell.setDnsFlushCommand(std::nullopt); }

    QString path() const { return m_dir.filePath(QStringLiteral("hosts")); }
    QString folder() const { return m_dir.path(); }
    PrivilegedShell& shell() { return m_shell; }
    test::FakeAdminPrompt& prompt() { return *m_prompt; }

private:
    // Members are built from top to bottom and destroyed in reverse. The folder, the log and the
    // prompt must stay above the shell: it is built from all three, and the log it was given by
    // pointer has to outlive it.
    QTemporaryDir m_dir;
    Log m_log{std::nullopt};
    std::shared_ptr<test::FakeAdminPrompt> m_prompt = std::make_shared<test::FakeAdminPrompt>();
    PrivilegedShell m_shell{&m_log, path(), m_prompt};
};

} // namespace

TEST_F(HostsFileWrite, MissingFileGetsOnlyTheMarkedLines)
{
    // apply returns an optional error, so ASSERT_FALSE here means that the write succeeded. A
    // missing hosts file is created rather than reported.
    ASSERT_FALSE(HostsFile::apply({QStringLiteral("a.com")}, shell()));
    EXPECT_EQ(readBytes(path()), marked(QStringLiteral("a.com")));
    EXPECT_EQ(HostsFile(path()).blockedHosts(), QStringList{QStringLiteral("a.com")});
}

TEST_F(HostsFileWrite, UserLinesSurviveApplyAndClearByteForByte)
{
    // One text with a tab, CR LF endings, a blank line, a comment beyond ASCII and no final line
    // feed. The line feed is the one byte that a write and a clear may add to it.
    const QByteArray user = "127.0.0.1\tlocalhost\r\n::1 ip6-localhost # 本机\r\n\r\n10.0.0.5 nas";
    ASSERT_NO_FATAL_FAILURE(writeBytes(path(), user));
    ASSERT_FALSE(HostsFile::apply({QStringLiteral("a.com"), QStringLiteral("www.a.com")}, shell()));
    EXPECT_EQ(readBytes(path()), user + "\n" + marked(QStringLiteral("a.com")) + marked(QStringLiteral("www.a.com")));
    ASSERT_FALSE(HostsFile::clear(shell()));
    EXPECT_EQ(readBytes(path()), user + "\n");
    // The file and its folder belong to the test's own user, so both writes go directly.
    EXPECT_EQ(prompt().promptCount(), 0);
}

TEST_F(HostsFileWrite, LinesThatAreNotUtf8AreKeptByteForByte)
{
    // The byte \xe9 is not valid UTF-8 here. Decoding the file to a QString and encoding it again
    // would turn it into U+FFFD, so user lines have to stay bytes all the way to the disk.
    const QByteArray latin1 = "10.0.0.1 caf\xe9.lan\n# caf\xe9\n";
    ASSERT_NO_FATAL_FAILURE(writeBytes(path(), latin1));
    ASSERT_FALSE(HostsFile::apply({QStringLiteral("a.com")}, shell()));
    EXPECT_EQ(readBytes(path()), latin1 + marked(QStringLiteral("a.com")));
    EXPECT_EQ(HostsFile(path()).blockedHosts(), QStringList{QStringLiteral("a.com")});
    ASSERT_FALSE(HostsFile::clear(shell()));
    EXPECT_EQ(readBytes(path()), latin1);
    EXPECT_EQ(prompt().promptCount(), 0);
}

TEST_F(HostsFileWrite, AMountedFileIsNotReplacedAndTheUserIsToldWhy)
{
    // Containers bind-mount their hosts file; a private mount namespace of this process does the same.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "this process may not mount";
    const QString source = folder() + QStringLiteral("/hosts.source");
    ASSERT_NO_FATAL_FAILURE(writeBytes(source, "127.0.0.1 localhost\n"));
    // A bind mount needs an existing target, so an empty file is made first; the source then shows
    // in its place.
    ASSERT_NO_FATAL_FAILURE(writeBytes(path(), ""));
    // From here on the path is a mount point, and a rename over a mount point fails with EBUSY,
    // for root as well.
    ASSERT_EQ(::mount(QFile::encodeName(source).constData(), QFile::encodeName(path()).constData(), nullptr, MS_BIND,
                      nullptr),
              0);
    const std::optional<HostsFileError> error = HostsFile::apply({QStringLiteral("a.com")}, shell());
    // The contents are read through the mount, and the mount is taken off, before an assertion can
    // end the test; a file still mounted there could not be removed with the temporary folder.
    const QByteArray seen = readBytes(path());
    ::umount(QFile::encodeName(path()).constData());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->userMessage,
              QStringLiteral("无法写入 %1：它是单独挂载的文件（容器中常见），不能被整体替换").arg(path()));
    EXPECT_EQ(seen, "127.0.0.1 localhost\n");
    // Root could not replace the file either, so asking for a password would gain nothing.
    EXPECT_EQ(prompt().promptCount(), 0);
}

namespace {

// Sets an inode flag of a file for the life of the object, and takes it off again.
class InodeFlag {
public:
    // When the file cannot be opened or its flags cannot be read or set, m_set stays false. The
    // caller must ask set() before it relies on the flag, since Linux lets only a privileged
    // process set these two.
    InodeFlag(const QString& path, int flag)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC))
    {
        int flags = 0;
        if (m_fd < 0 || ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) != 0)
            return;
        // The old flags are kept as a whole, so the destructor puts back what was there before and
        // does not clear a flag the file already had.
        m_flags = flags;
        flags |= flag;
        m_set = ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ~InodeFlag()
    {
        // The descriptor stands for the inode, not the path, so the flag comes off the same file
        // even if another had taken its name. An immutable or append-only file left behind could
        // not be deleted with the folder.
        if (m_set)
            ::ioctl(m_fd, FS_IOC_SETFLAGS, &m_flags);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would restore the flags and close the same descriptor a second time.
    InodeFlag(const InodeFlag&) = delete;
    InodeFlag& operator=(const InodeFlag&) = delete;
    bool set() const { return m_set; }

private:
    int m_fd;
    int m_flags = 0;
    bool m_set = false;
};

} // namespace

TEST_F(HostsFileWrite, AnImmutableOrAppendOnlyFileIsNotReplacedAndTheUserIsToldWhy)
{
    for (const int flag : {FS_IMMUTABLE_FL, FS_APPEND_FL}) {
        ASSERT_NO_FATAL_FAILURE(writeBytes(path(), "127.0.0.1 localhost\n"));
        // This object hides the function marked() inside the loop. It is declared in the loop body
        // so that the first flag is off again before the next pass writes the file, which an
        // immutable file would refuse.
        const InodeFlag marked(path(), flag);
        if (!marked.set())
            GTEST_SKIP() << "this file system or process may not set inode flags";
        const std::optional<HostsFileError> error = HostsFile::apply({QStringLiteral("a.com")}, shell());
        ASSERT_TRUE(error) << flag;
        EXPECT_EQ(error->userMessage,
                  QStringLiteral("无法写入 %1：它带有不可更改的属性（chattr +i 或 +a），不能被整体替换").arg(path()));
        EXPECT_EQ(readBytes(path()), "127.0.0.1 localhost\n");
        // The flag stops root's rename too, so the refusal comes without a prompt.
        EXPECT_EQ(prompt().promptCount(), 0);
    }
}

TEST_F(HostsFileWrite, ByteOrderMarkIsKept)
{
    // The literal is in two pieces because a hex escape takes in all hex digits that follow: \xbf
    // directly before 127 would be read as one longer escape. The mark must stay the very first
    // bytes of the file.
    const QByteArray user = "\xef\xbb\xbf"
                            "127.0.0.1 localhost\n";
    ASSERT_NO_FATAL_FAILURE(writeBytes(path(), user));
    ASSERT_FALSE(HostsFile::apply({QStringLiteral("a.com")}, shell()));
    EXPECT_EQ(readBytes(path()), user + marked(QStringLiteral("a.com")));
}

TEST_F(HostsFileWrite, DnsCacheIsFlushedAfterAWriteAndAFailedFlushStillCounts)
{
    const QString flag = folder() + QStringLiteral("/flushed");
    // The command appends, so a single "yes" shows that the flush ran exactly once for one write.
    shell().setDnsFlushCommand(QStringLiteral("/bin/sh -c 'echo yes >> %1'").arg(flag));
    ASSERT_FALSE(HostsFile::apply({QStringLiteral("a.com")}, shell()));
    EXPECT_EQ(readBytes(flag), "yes\n");
    EXPECT_EQ(prompt().promptCount(), 0);

    shell().setDnsFlushCommand(QStringLiteral("/bin/sh -c 'echo no cache >&2; exit 4'"));
    // The block is already in the file when the flush fails, so apply reports success; the failure
    // can be seen in lastError() alone.
    EXPECT_FALSE(HostsFile::apply({QStringLiteral("b.com")}, shell()));
    EXPECT_EQ(HostsFile(path()).blockedHosts(), QStringList{QStringLiteral("b.com")});
    // The flush failed directly and then through the prompt; the user may see why.
    EXPECT_EQ(prompt().promptCount(), 1);
    EXPECT_EQ(shell().lastError(), QStringLiteral("no cache"));
}
