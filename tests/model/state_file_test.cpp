#include "log/log.h"
#include "model/state_file.h"
#include "platform/app_paths.h"
#include "support/qt_printers.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <QDir>
#include <QFile>

using namespace tolvane;

namespace {

class StateFileTest : public ::testing::Test {
protected:
    void writeRaw(const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QStringList keptCopies() const
    {
        return QDir(QFileInfo(m_path).absolutePath())
            .entryList({QStringLiteral("state.json.broken-*")}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }

    QByteArray readKept() const
    {
        QFile file(QFileInfo(m_path).absolutePath() + u'/' + keptCopies().value(0));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    test::TempHome m_home;
    QString m_path = AppPaths::stateFile();
    Log m_log{std::nullopt};
};

} // namespace

TEST_F(StateFileTest, MissingFileGivesTheSeededStateQuietly)
{
    EXPECT_TRUE(StateFile::load(m_path, m_log) == AppState::seeded());
    EXPECT_TRUE(keptCopies().isEmpty());
    EXPECT_TRUE(m_log.recent().empty());
}

TEST_F(StateFileTest, EmptyObjectGivesThePlainDefaults)
{
    writeRaw("{}");
    const AppState state = StateFile::load(m_path, m_log);
    EXPECT_TRUE(state.blocklist == Blocklist());
    EXPECT_TRUE(state.focusSchedules.empty());
    EXPECT_TRUE(keptCopies().isEmpty());
}

TEST_F(StateFileTest, UnusableFilesAreKeptAsideAndSeeded)
{
    const std::pair<const char*, QByteArray> cases[] = {
        {"empty", QByteArray()},
        {"array", QByteArray("[]")},
        {"truncated", StateFile::encode(AppState::seeded()).left(200)},
        {"not UTF-8", QByteArray("{\"themes\": [\"\xff\xfe\"]}")},
        {"a number", QByteArray("42")},
        {"deep nesting", QByteArray(100000, '[')},
    };
    for (const auto& [name, bytes] : cases) {
        test::TempHome home;
        const QString path = AppPaths::stateFile();
        m_path = path;
        writeRaw(bytes);
        Log log(std::nullopt);
        EXPECT_TRUE(StateFile::load(path, log) == AppState::seeded()) << name;
        ASSERT_EQ(keptCopies().size(), 1) << name;
        EXPECT_EQ(readKept(), bytes) << name;
        EXPECT_FALSE(QFile::exists(path)) << name;
        ASSERT_FALSE(log.recent().empty()) << name;
        EXPECT_EQ(log.recent().front().level, LogLevel::Warn);
        EXPECT_TRUE(log.recent().front().detail->contains(keptCopies().value(0))) << name;
    }
}

TEST_F(StateFileTest, UnreadableFileIsKeptAside)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads files whatever their mode";
    writeRaw(StateFile::encode(AppState()));
    QFile::setPermissions(m_path, QFileDevice::WriteOwner);
    EXPECT_TRUE(StateFile::load(m_path, m_log) == AppState::seeded());
    EXPECT_EQ(keptCopies().size(), 1);
}

TEST_F(StateFileTest, FolderInPlaceOfTheFileIsKeptAside)
{
    QDir().mkpath(m_path);
    EXPECT_TRUE(StateFile::load(m_path, m_log) == AppState::seeded());
    EXPECT_EQ(keptCopies().size(), 1);
}

TEST_F(StateFileTest, HugeFileIsNotReadButKept)
{
    QByteArray huge = "{\"themes\": [\"";
    huge += QByteArray(100 * 1024 * 1024, 'a');
    huge += "\"]}";
    writeRaw(huge);
    huge.clear();
    EXPECT_TRUE(StateFile::load(m_path, m_log) == AppState::seeded());
    ASSERT_EQ(keptCopies().size(), 1);
    EXPECT_GT(QFileInfo(QFileInfo(m_path).absolutePath() + u'/' + keptCopies().value(0)).size(), StateFile::maxBytes);
}

TEST_F(StateFileTest, TwoBrokenFilesInTheSameSecondAreBothKept)
{
    writeRaw("garbage one");
    StateFile::load(m_path, m_log);
    writeRaw("garbage two");
    StateFile::load(m_path, m_log);
    EXPECT_EQ(keptCopies().size(), 2);
}

TEST_F(StateFileTest, SaveThenLoadGivesTheSameState)
{
    AppState state = AppState::seeded();
    state.settings.notifyPolicy = state.settings.notifyPolicy.normalized();
    state.view = ViewID::Stats;
    ASSERT_EQ(StateFile::save(m_path, state, m_log), std::nullopt);
    EXPECT_TRUE(StateFile::load(m_path, m_log) == state);
    const QFileInfo folder(AppPaths::supportDirectory());
    EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), 0);
}

TEST_F(StateFileTest, FailedSaveIsLoggedAndKeepsTheOldFile)
{
    AppState old;
    old.settings.notifyPolicy = old.settings.notifyPolicy.normalized();
    ASSERT_EQ(StateFile::save(m_path, old, m_log), std::nullopt);
    const QString blocked = m_home.file(QStringLiteral("not-a-folder"));
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const auto error = StateFile::save(blocked + QStringLiteral("/state.json"), AppState(), m_log);
    EXPECT_TRUE(error.has_value());
    ASSERT_FALSE(m_log.recent().empty());
    EXPECT_EQ(m_log.recent().front().message, QStringLiteral("could not save the app state"));
    EXPECT_EQ(m_log.recent().front().level, LogLevel::Error);
    EXPECT_TRUE(StateFile::load(m_path, m_log) == old);
}
