/*
 * Checks the paths the application derives from the environment, and the making of its support
 * folder. Tests that depend on the environment make a TempHome first, then set or unset variables
 * and compare the answer with a path built by hand. The variables change between calls within one
 * test, so the paths must be worked out anew at each call and not kept from the first.
 */
#include "platform/app_paths.h"
#include "support/qt_printers.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

using namespace tolvane;

TEST(AppPaths, FilesLieInTheSupportFolder)
{
    test::TempHome home;
    const QString support = home.file(QStringLiteral("home/.local/share/Tolvane"));
    EXPECT_EQ(AppPaths::supportDirectory(), support);
    EXPECT_EQ(AppPaths::stateFile(), support + QStringLiteral("/state.json"));
    EXPECT_EQ(AppPaths::credentialsFile(), support + QStringLiteral("/credentials.json"));
    EXPECT_EQ(AppPaths::statsFile(), support + QStringLiteral("/stats.json"));
    EXPECT_EQ(AppPaths::scheduleOccurrencesFile(), support + QStringLiteral("/schedule-occurrences.json"));
    EXPECT_EQ(AppPaths::logFile(), support + QStringLiteral("/tolvane.log"));
}

TEST(AppPaths, DataHomeFallsBackToTheHomeFolder)
{
    test::TempHome home;
    const QString expected = home.file(QStringLiteral("home/.local/share/Tolvane"));
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(AppPaths::supportDirectory(), expected);
    qputenv("XDG_DATA_HOME", "relative/data"); // not absolute: ignored
    EXPECT_EQ(AppPaths::supportDirectory(), expected);
    qputenv("XDG_DATA_HOME", home.file(QStringLiteral("data")).toLocal8Bit());
    EXPECT_EQ(AppPaths::supportDirectory(), home.file(QStringLiteral("data/Tolvane")));
}

TEST(AppPaths, SocketPath)
{
    test::TempHome home;
    struct Case {
        const char* tmpdir;     // nullptr: unset
        const char* runtimeDir; // nullptr: unset
        const char* expected;
    };
    // TMPDIR wins over XDG_RUNTIME_DIR, and a trailing slash is not doubled: "/tmp/" and "/tmp"
    // give the same path, and "/" gives a socket directly in the root.
    const Case cases[] = {
        {"/tmp/", "/run/user/1", "/tmp/tolvane-blocker.sock"},
        {"/tmp", nullptr, "/tmp/tolvane-blocker.sock"},
        {"/", nullptr, "/tolvane-blocker.sock"},
        {"", "/run/user/1", "/run/user/1/tolvane-blocker.sock"}, // empty TMPDIR counts as absent
        {nullptr, "/run/user/1/", "/run/user/1/tolvane-blocker.sock"},
        {nullptr, nullptr, nullptr},
        // A relative folder counts as absent: the socket's path must not depend on the working folder.
        {"tmp", "/run/user/1", "/run/user/1/tolvane-blocker.sock"},
        {"./tmp", "run/user/1", "/tmp/tolvane-blocker.sock"},
        {nullptr, "run/user/1", "/tmp/tolvane-blocker.sock"},
    };
    for (const Case& c : cases) {
        // Both variables are set or unset for each row, so no value of the row before leaks into
        // the next.
        c.tmpdir ? qputenv("TMPDIR", c.tmpdir) : qunsetenv("TMPDIR");
        c.runtimeDir ? qputenv("XDG_RUNTIME_DIR", c.runtimeDir) : qunsetenv("XDG_RUNTIME_DIR");
        // A null expectation stands for Qt's own temporary folder. It is asked for after the
        // variables are set, because QDir::tempPath() reads TMPDIR on Unix.
        const QString expected =
            c.expected ? QString::fromLatin1(c.expected) : QDir::tempPath() + QStringLiteral("/tolvane-blocker.sock");
        EXPECT_EQ(AppPaths::socketPath(), expected) << (c.tmpdir ? c.tmpdir : "(unset)");
        EXPECT_TRUE(QDir::isAbsolutePath(AppPaths::socketPath()));
    }
}

TEST(AppPaths, EnsureSupportDirectoryCreatesAPrivateFolder)
{
    test::TempHome home;
    // With .local gone, the call has to create several levels of folders and not just the last.
    QDir(home.file(QStringLiteral("home/.local"))).removeRecursively();
    AppPaths::ensureSupportDirectory();
    const QFileInfo info(AppPaths::supportDirectory());
    ASSERT_TRUE(info.isDir());
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // One group or other bit left on is enough to fail this.
    EXPECT_EQ(info.permissions() & others, QFile::Permissions());
    EXPECT_EQ(info.permissions() & QFile::ReadOwner, QFile::ReadOwner);
    AppPaths::ensureSupportDirectory(); // exists already: quiet

    // A folder that cannot be created is ignored quietly.
    qputenv("XDG_DATA_HOME", home.file(QStringLiteral("file-not-folder")).toLocal8Bit());
    // A plain file now stands where the data home should be, so no folder can be made beneath it,
    // whatever the rights of the user running the test.
    QFile blocker(home.file(QStringLiteral("file-not-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AppPaths::ensureSupportDirectory();
    EXPECT_FALSE(QFileInfo(AppPaths::supportDirectory()).isDir());
}

TEST(AppPaths, Identity)
{
    // Compared with its own lower-case form, so the test demands no capitals without fixing the
    // identifier itself.
    EXPECT_EQ(AppPaths::bundleIdentifier(), AppPaths::bundleIdentifier().toLower());
    EXPECT_EQ(AppPaths::appName(), QStringLiteral("Tolvane"));
    // An empty base adds no slash, which would turn a relative name into an absolute path;
    // trailing slashes of a base shrink to one.
    EXPECT_EQ(AppPaths::appendPathComponent(QString(), QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_EQ(AppPaths::appendPathComponent(QStringLiteral("/a//"), QStringLiteral("x")), QStringLiteral("/a/x"));
}
