// Files replaced whole: the content, the mode they end with, links replaced or followed, a folder that
// cannot be flushed after the rename, and nothing left behind when a write cannot be made.
#include "base/atomic_file.h"
#include "log/log.h"
#include "platform/private_file.h"
#include "support/file_override.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace tolvane;

namespace {

// A file that cannot be opened gives a marker, so it is not mistaken for an empty one.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The mask drops the file type and keeps the permission, set-id and sticky bits. On failure the
// result is -1, which matches no mode expected here. stat follows links, so for a link this is the
// mode of what it names.
mode_t modeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : mode_t(-1);
}

// The mode is set by chmod after the file exists, as a mode given at creation would be cut by the
// umask. A failed ASSERT leaves only this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE
// to stop as well.
void put(const QString& path, const QByteArray& bytes, mode_t mode)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// The umask a test sets, and the one before it back afterwards.
class Umask {
public:
    // The umask belongs to the whole process and can only be read by setting it, so the
    // constructor does both in one call.
    explicit Umask(mode_t mask)
        : m_before(::umask(mask))
    {
    }
    ~Umask() { ::umask(m_before); }

private:
    mode_t m_before;
};

constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

struct ModeCase {
    const char* name;
    // Mode of the file already in place; nullopt means there is none.
    std::optional<mode_t> existing;
    // Permissions passed to the write; nullopt leaves the choice to it.
    std::optional<QFileDevice::Permissions> asked;
    mode_t expected;
};

class AtomicFileMode : public ::testing::TestWithParam<ModeCase> {};

} // namespace

TEST_P(AtomicFileMode, WritesTheContentWithTheModeItShouldHave)
{
    const ModeCase& c = GetParam();
    // Fixed so that the default mode does not depend on who runs the test: 0666 without the bits
    // of 022 is 0644.
    const Umask umask(022);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("state.json"));
    if (c.existing) {
        ASSERT_NO_FATAL_FAILURE(put(path, "old", *c.existing));
    }
    EXPECT_EQ(writeFileAtomically(path, "new", c.asked), std::nullopt);
    EXPECT_EQ(contentOf(path), "new");
    EXPECT_EQ(modeOf(path), c.expected);
    // Hidden entries are listed too, as a temporary file may have a name starting with a dot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("state.json")})
        << "a temporary file was left behind";
}

// Permissions asked for win over the mode of the existing file, 0644 becoming 0600; without them
// an existing 0640 is kept. The names become part of the test names, where GoogleTest allows no
// spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Files, AtomicFileMode,
                         ::testing::Values(ModeCase{"newAsked", std::nullopt, ownerOnly, 0600},
                                           ModeCase{"newUnasked", std::nullopt, std::nullopt, 0644},
                                           ModeCase{"existingKeepsItsMode", 0640, std::nullopt, 0640},
                                           ModeCase{"existingAsked", 0644, ownerOnly, 0600}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AtomicFile, CreatesTheMissingFolder)
{
    // Only the temporary folder exists; the write itself has to make "Tolvane" inside it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tolvane/state.json"));
    EXPECT_EQ(writeFileAtomically(path, "new", ownerOnly), std::nullopt);
    EXPECT_EQ(contentOf(path), "new");
}

TEST(AtomicFile, AFollowedLinkStaysALinkAndItsFileGetsTheContent)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.desktop"));
    const QString link = dir.filePath(QStringLiteral("link.desktop"));
    // 0640 is not what a new file gets under the common umask of 022, so the check at the end
    // shows that the mode was carried over from the linked file.
    ASSERT_NO_FATAL_FAILURE(put(real, "old", 0640));
    ASSERT_TRUE(QFile::link(real, link));
    EXPECT_EQ(writeFileAtomically(link, "new", std::nullopt, FileReplace::Links::Follow), std::nullopt);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(contentOf(real), "new");
    EXPECT_EQ(modeOf(real), mode_t(0640));
}

namespace {

// Gives both writers one signature, so that the tests below can put each through the same cases.
struct PrivateWriter {
    const char* name;
    std::function<std::optional<QString>(const QString&, const QByteArray&)> write;
};

// The two ways a data file of the user's is saved: the state, statistics and occurrence files, and the
// credentials file.
const PrivateWriter privateWriters[] = {
    {"atomic file",
     [](const QString& path, const QByteArray& bytes) { return writeFileAtomically(path, bytes, ownerOnly); }},
    {"private file", [](const QString& path, const QByteArray& bytes) { return PrivateFile::write(path, bytes); }},
};

// QDir::System is needed for links whose target is missing, which Qt leaves out of a listing
// otherwise.
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
}

} // namespace

// A link put in a data file's place while the application runs: the save replaces the link with a file of
// its own and never writes, creates or changes the mode of what the link names.
TEST(AtomicFile, ASaveReplacesALinkInThePlaceOfADataFile)
{
    struct Case {
        const char* name;
        // Puts a link at `path` that leads into the folder `other`, which already holds "notes".
        std::function<void(const QString& path, const QString& other)> make;
    };
    const std::vector<Case> cases = {
        {"a link to a file", [](const QString& path, const QString& other) { QFile::link(other + "/notes", path); }},
        {"a link to a link to a file",
         [](const QString& path, const QString& other) {
             QFile::link(other + "/notes", other + "/hop");
             QFile::link(other + "/hop", path);
         }},
        {"a link to nothing", [](const QString& path, const QString& other) { QFile::link(other + "/gone", path); }},
        {"a link to the folder", [](const QString& path, const QString& other) { QFile::link(other, path); }},
    };
    const Umask umask(022);
    for (const PrivateWriter& writer : privateWriters) {
        for (const Case& c : cases) {
            const std::string name = std::string(writer.name) + ", " + c.name;
            QTemporaryDir data;
            QTemporaryDir other;
            ASSERT_NO_FATAL_FAILURE(put(other.filePath(QStringLiteral("notes")), "mine", 0644));
            const QString path = data.filePath(QStringLiteral("state.json"));
            c.make(path, other.path());
            // Listed only after the link is made, because one case adds "hop" to this folder
            // itself.
            const QStringList before = entriesOf(other.path());
            // Without this a link that could not be created would let the case pass on a plain new
            // file.
            ASSERT_TRUE(QFileInfo(path).isSymLink()) << name;

            EXPECT_EQ(writer.write(path, "new"), std::nullopt) << name;
            EXPECT_FALSE(QFileInfo(path).isSymLink()) << name;
            EXPECT_TRUE(QFileInfo(path).isFile()) << name;
            EXPECT_EQ(contentOf(path), "new") << name;
            EXPECT_EQ(modeOf(path), mode_t(0600)) << name;
            EXPECT_EQ(contentOf(other.filePath(QStringLiteral("notes"))), "mine") << name;
            EXPECT_EQ(modeOf(other.filePath(QStringLiteral("notes"))), mode_t(0644)) << name;
            // Shows above all that "gone" was not created by writing through the link to nothing.
            EXPECT_EQ(entriesOf(other.path()), before) << name;
            EXPECT_EQ(entriesOf(data.path()), QStringList{QStringLiteral("state.json")}) << name;
        }
    }
}

// Once the new file is renamed into place the write is done: a folder that cannot be flushed afterwards
// (here one that cannot be opened for reading, though files can be renamed into it) is only a warning.
TEST(AtomicFile, AFolderThatCannotBeFlushedAfterTheRenameIsAWarning)
{
    Log::takePlatformWarnings();
    const test::TempHome home;
    for (const PrivateWriter& writer : privateWriters) {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Tolvane"));
        ASSERT_TRUE(QDir().mkdir(folder));
        const QString path = folder + QStringLiteral("/state.json");
        ASSERT_NO_FATAL_FAILURE(put(path, "old", 0600));
        // 0300 gives the owner write and search but no read: names can be added and replaced,
        // while opening the folder itself for reading fails.
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0300), 0);
        std::optional<QString> failure;
        {
            // A process that may override file permissions, as root can, would open the folder
            // despite its mode. The object lives for the write alone.
            const test::WithoutFileOverride asUser;
            failure = writer.write(path, "new");
        }
        // Reading rights come back before anything is checked: listing the folder needs them, and
        // so does removing the temporary directory at the end.
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
        EXPECT_EQ(failure, std::nullopt) << writer.name;
        EXPECT_EQ(contentOf(path), "new") << writer.name;
        EXPECT_EQ(entriesOf(folder), QStringList{QStringLiteral("state.json")}) << writer.name;
        const std::vector<LogEntry> logged = Log::shared().recent();
        ASSERT_FALSE(logged.empty()) << writer.name;
        EXPECT_EQ(logged.front().level, LogLevel::Warn) << writer.name;
        EXPECT_EQ(logged.front().message, QStringLiteral("the folder of a replaced file could not be flushed"))
            << writer.name;
        // The path belongs to this pass's own temporary folder, so a warning left by the writer
        // before cannot satisfy the check.
        EXPECT_TRUE(logged.front().detail.value_or(QString()).contains(path)) << writer.name;
    }
}

// What cannot be written is said, and leaves what was there as it was, with no temporary file beside it.
TEST(AtomicFile, AWriteThatCannotBeMadeChangesNothing)
{
    QTemporaryDir dir;
    // First obstacle: a folder that is not empty has the target's name, and a file cannot be
    // renamed over a folder.
    const QString folder = dir.filePath(QStringLiteral("state.json"));
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_NO_FATAL_FAILURE(put(folder + QStringLiteral("/inside"), "kept", 0600));
    EXPECT_NE(writeFileAtomically(folder, "new", ownerOnly), std::nullopt);
    EXPECT_EQ(contentOf(folder + QStringLiteral("/inside")), "kept");

    // Second obstacle: the parent of the target is a plain file, so neither a folder nor a
    // temporary file can be made there. Neither case relies on permission bits, so both hold for
    // root as well.
    const QString file = dir.filePath(QStringLiteral("plain"));
    ASSERT_NO_FATAL_FAILURE(put(file, "kept", 0600));
    EXPECT_NE(writeFileAtomically(file + QStringLiteral("/state.json"), "new", ownerOnly), std::nullopt);
    EXPECT_EQ(contentOf(file), "kept");

    // Temporary files of the first write would lie beside the target, in this folder. The listing
    // is sorted by name, hence "plain" first.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("plain"), QStringLiteral("state.json")}));
}
