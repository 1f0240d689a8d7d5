/*
 * Checks that a rule list too large for an indented state file survives being saved and read by a
 * later run. One test brings the list in through an import, the other lays it down as a compact
 * state file before the first start. Each run is a new environment made from the same world, so
 * the files in its home carry the rules from one run to the next.
 */
#include "environment_fixture.h"
#include "model/state_file.h"
#include "platform/app_paths.h"
#include "services/app_environment.h"
#include "store/state_store.h"
#include "support/test_files.h"
#include "transfer/transfer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

using namespace tolvane;

namespace {

constexpr std::size_t manyRules = 100000;

// So many website rules that the pretty state file would be larger than a start reads, while a compact
// export of them is under the import's cap.
Blocklist largeBlocklist()
{
    Blocklist blocklist;
    blocklist.websites.reserve(manyRules);
    for (std::size_t i = 0; i < manyRules; ++i) {
        const QString host = QStringLiteral("site%1.example.com").arg(i);
        blocklist.websites.push_back({QStringLiteral("w%1").arg(i), host, RuleType::Domain, std::nullopt, true, 0,
                                      QStringList{QStringLiteral("www.") + host}});
    }
    return blocklist;
}

QStringList keptCopies()
{
    // A folder that does not exist also gives an empty list, so an empty result means little
    // unless the loaded rules are checked as well.
    return QDir(QFileInfo(AppPaths::stateFile()).absolutePath()).entryList({QStringLiteral("state.json.broken-*")});
}

class ImportRestartTest : public ::testing::Test {
protected:
    test::ManualEnvironment world{QDateTime(QDate(2026, 3, 4), QTime(10, 0), QTimeZone("Europe/Berlin"))};
};

} // namespace

TEST_F(ImportRestartTest, AnImportedLargeBlocklistIsStillThereAfterTheNextStart)
{
    AppState source;
    source.blocklist = largeBlocklist();
    // Holds the premise: if the encoded state fitted the limit, the test would pass without
    // touching the large case.
    ASSERT_GT(StateFile::encode(source).size(), StateFile::maxBytes);
    const QString path = world.home.file(QStringLiteral("rules.tolvane"));
    // Written without indentation, as a file made by hand may be.
    const ExportBundle bundle = Transfer::make(source, nullptr, {TransferSection::Blocklist});
    ASSERT_NO_FATAL_FAILURE(test::writeBytes(path, QJsonDocument(bundle.toJson()).toJson(QJsonDocument::Compact)));
    ASSERT_LT(QFileInfo(path).size(), Transfer::maxFileBytes);

    std::unique_ptr<AppEnvironment> environment = world.make();
    environment->start();
    const Transfer::DecodeResult decoded = Transfer::decode(path);
    ASSERT_TRUE(std::holds_alternative<ExportBundle>(decoded));
    const auto applied = environment->store().importBundle(std::get<ExportBundle>(decoded));
    ASSERT_TRUE(std::holds_alternative<std::vector<TransferSection>>(applied));
    environment->shutdown();
    // The first environment is gone before the second is made, so the rules found later can only
    // have come from disk.
    environment.reset();
    EXPECT_LE(QFileInfo(AppPaths::stateFile()).size(), StateFile::maxBytes);

    environment = world.make();
    environment->start();
    EXPECT_TRUE(keptCopies().isEmpty());
    const Blocklist& loaded = environment->store().state().blocklist;
    // Fatal on purpose, because back() on an empty list is undefined.
    ASSERT_EQ(loaded.websites.size(), manyRules);
    EXPECT_EQ(loaded.websites.back().pattern, QStringLiteral("site99999.example.com"));
    environment->shutdown();
}

TEST_F(ImportRestartTest, ACompactStateFileThatLoadsIsSavedSoThatItLoadsAgain)
{
    AppState state = AppState::seeded();
    state.blocklist = largeBlocklist();
    QDir().mkpath(QFileInfo(AppPaths::stateFile()).absolutePath());
    ASSERT_NO_FATAL_FAILURE(
        test::writeBytes(AppPaths::stateFile(), QJsonDocument(state.toJson()).toJson(QJsonDocument::Compact)));
    // The first run reads the compact file written above, the second reads whatever the first one
    // left behind.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        std::unique_ptr<AppEnvironment> environment = world.make();
        environment->start();
        EXPECT_EQ(environment->store().state().blocklist.websites.size(), manyRules);
        // Changes the state, so that the run has something of its own to save.
        environment->store().navigate(ViewID::Stats);
        environment->shutdown();
        EXPECT_TRUE(keptCopies().isEmpty());
    }
}
