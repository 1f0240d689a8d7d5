// Files replaced whole: the content, the mode they end with, links followed, and nothing left behind when
// a write cannot be made.
#include "base/atomic_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace tolvane;

namespace {

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

mode_t modeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : mode_t(-1);
}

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
    std::optional<mode_t> existing;
    std::optional<QFileDevice::Permissions> asked;
    mode_t expected;
};

class AtomicFileMode : public ::testing::TestWithParam<ModeCase> {};

} // namespace

TEST_P(AtomicFileMode, WritesTheContentWithTheModeItShouldHave)
{
    const ModeCase& c = GetParam();
    const Umask umask(022);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("state.json"));
    if (c.existing) {
        ASSERT_NO_FATAL_FAILURE(put(path, "old", *c.existing));
    }
    EXPECT_EQ(writeFileAtomically(path, "new", c.asked), std::nullopt);
    EXPECT_EQ(contentOf(path), "new");
    EXPECT_EQ(modeOf(path), c.expected);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("state.json")})
        << "a temporary file was left behind";
}

INSTANTIATE_TEST_SUITE_P(Files, AtomicFileMode,
                         ::testing::Values(ModeCase{"newAsked", std::nullopt, ownerOnly, 0600},
                                           ModeCase{"newUnasked", std::nullopt, std::nullopt, 0644},
                                           ModeCase{"existingKeepsItsMode", 0640, std::nullopt, 0640},
                                           ModeCase{"existingAsked", 0644, ownerOnly, 0600}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AtomicFile, CreatesTheMissingFolder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tolvane/state.json"));
    EXPECT_EQ(writeFileAtomically(path, "new", ownerOnly), std::nullopt);
    EXPECT_EQ(contentOf(path), "new");
}

TEST(AtomicFile, ALinkStaysALinkAndItsFileGetsTheContent)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.desktop"));
    const QString link = dir.filePath(QStringLiteral("link.desktop"));
    ASSERT_NO_FATAL_FAILURE(put(real, "old", 0640));
    ASSERT_TRUE(QFile::link(real, link));
    EXPECT_EQ(writeFileAtomically(link, "new"), std::nullopt);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(contentOf(real), "new");
    EXPECT_EQ(modeOf(real), mode_t(0640));
}

// What cannot be written is said, and leaves what was there as it was, with no temporary file beside it.
TEST(AtomicFile, AWriteThatCannotBeMadeChangesNothing)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("state.json"));
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_NO_FATAL_FAILURE(put(folder + QStringLiteral("/inside"), "kept", 0600));
    EXPECT_NE(writeFileAtomically(folder, "new", ownerOnly), std::nullopt);
    EXPECT_EQ(contentOf(folder + QStringLiteral("/inside")), "kept");

    const QString file = dir.filePath(QStringLiteral("plain"));
    ASSERT_NO_FATAL_FAILURE(put(file, "kept", 0600));
    EXPECT_NE(writeFileAtomically(file + QStringLiteral("/state.json"), "new", ownerOnly), std::nullopt);
    EXPECT_EQ(contentOf(file), "kept");

    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("plain"), QStringLiteral("state.json")}));
}
