/*
 * Checks which files removeTemporaries deletes from a folder, given the names of the files whose
 * temporaries it may take. Each test works in a temporary folder of its own and compares the
 * returned paths, and where files exist, what is left on disk.
 */
#include "platform/leftover_files.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

using namespace tolvane;

namespace {

const QStringList ownNames{QStringLiteral("state.json"), QStringLiteral("stats.json")};

QStringList entries(const QString& folder)
{
    // Hidden is needed because the temporaries start with a dot; sorting by name allows comparison
    // with a fixed list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(LeftoverFiles, RemovesOnlyTheTemporaryFilesOfTheNamedFiles)
{
    QTemporaryDir dir;
    // Suffixes of one, six and seven letters or digits go. An empty suffix, one of eight
    // characters, and those with a dash or a dot stay.
    const char* const files[] = {// Left by a kill mid-write: both ways of naming the temporary file.
                                 ".state.json.1z141z3", ".stats.json.aB3xY9", ".state.json.k",
                                 // Not theirs.
                                 "state.json", ".state.json", ".state.json.", ".state.json.12345678",
                                 ".state.json.abc-12", ".state.json.abc12.bak", ".notes.txt.abc123",
                                 "state.json.abc123", ".tolvane.log.abc123", "target"};
    for (const char* name : files)
        ASSERT_NO_FATAL_FAILURE(test::writeBytes(dir.filePath(name), "half a save"));
    // The folder and the link below have names that would match, so it is their kind that keeps
    // them.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(".state.json.folder")));
    ASSERT_TRUE(QFile::link(dir.filePath("target"), dir.filePath(".stats.json.link")));

    const QStringList removed = LeftoverFiles::removeTemporaries(dir.path(), ownNames);

    // Compared as sets, so the order of removal does not matter.
    EXPECT_EQ(QSet<QString>(removed.begin(), removed.end()),
              QSet<QString>({dir.filePath(".state.json.1z141z3"), dir.filePath(".stats.json.aB3xY9"),
                             dir.filePath(".state.json.k")}));
    EXPECT_EQ(entries(dir.path()),
              QStringList({".notes.txt.abc123", ".state.json", ".state.json.", ".state.json.12345678",
                           ".state.json.abc-12", ".state.json.abc12.bak", ".state.json.folder", ".stats.json.link",
                           ".tolvane.log.abc123", "state.json", "state.json.abc123", "target"}));
    // The link's target must not be changed through the link either.
    EXPECT_EQ(test::readBytes(dir.filePath("target")), "half a save");
}

TEST(LeftoverFiles, AMissingFolderRemovesNothing)
{
    QTemporaryDir dir;
    EXPECT_TRUE(LeftoverFiles::removeTemporaries(dir.filePath("absent"), ownNames).isEmpty());
}

TEST(LeftoverFiles, KeepsAnotherUsersFile)
{
    // Giving a file away needs root, so other users skip the test instead of failing it.
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    QTemporaryDir dir;
    // This name matches the pattern, which leaves the owner as the reason to keep the file.
    const QString path = dir.filePath(".state.json.abc123");
    ASSERT_NO_FATAL_FAILURE(test::writeBytes(path, "someone else's"));
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    EXPECT_TRUE(LeftoverFiles::removeTemporaries(dir.path(), ownNames).isEmpty());
    EXPECT_TRUE(QFile::exists(path));
}
