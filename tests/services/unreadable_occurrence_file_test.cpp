#include "environment_fixture.h"
#include "log/log.h"
#include "log/log_entry.h"
#include "model/state_file.h"
#include "platform/app_paths.h"
#include "store/state_store.h"
#include "support/bounded_fifo.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <functional>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

using namespace tolvane;
using namespace std::chrono_literals;

namespace {

// Monday 10:00, inside a daily window from 09:00 to 17:00 that has started no session yet.
const QDateTime inWindow(QDate(2026, 3, 2), QTime(10, 0), QTimeZone("Europe/Berlin"));

class OccurrenceFileTest : public ::testing::Test {
protected:
    // The application starts inside the window after `prepare` has put something at the occurrence
    // file's path, and polls its schedules once.
    void launch(const std::function<void(const QString& path)>& prepare)
    {
        TearDown();
        // The old home goes first: it puts back the environment it found when it came.
        world.reset();
        world = std::make_unique<test::ManualEnvironment>(inWindow);
        AppState state;
        state.focusSchedules = {FocusSchedule{QStringLiteral("day"),
                                              {0, 1, 2, 3, 4, 5, 6},
                                              540,
                                              1020,
                                              QStringLiteral("day"),
                                              ProtectionLevel::None,
                                              true,
                                              std::nullopt}};
        ASSERT_EQ(StateFile::write(AppPaths::stateFile(), state), std::nullopt);
        ASSERT_NO_FATAL_FAILURE(prepare(path()));
        environment = world->make();
        environment->start();
        QCoreApplication::processEvents();
        world->timers.advance(3s);
        QCoreApplication::processEvents();
    }

    QString path() const { return AppPaths::scheduleOccurrencesFile(); }
    QString other() const { return world->home.file(QStringLiteral("notes.txt")); }

    QStringList keptCopies() const
    {
        return QDir(AppPaths::supportDirectory())
            .entryList({QStringLiteral("schedule-occurrences.json.broken-*")}, QDir::AllEntries | QDir::System);
    }

    // The newest warning of the run, or an empty text.
    QString warning() const
    {
        for (const LogEntry& entry : environment->log().recent()) {
            if (entry.level == LogLevel::Warn)
                return entry.message + QStringLiteral(" | ") + entry.detail.value_or(QString());
        }
        return QString();
    }

    void TearDown() override
    {
        if (environment)
            environment->shutdown();
        environment.reset();
    }

    std::unique_ptr<test::ManualEnvironment> world;
    std::unique_ptr<AppEnvironment> environment;
};

} // namespace

// A file that cannot be read as occurrences claims nothing, is kept aside with the reason in the log, and a
// fresh file takes its place; what a link led to is never written.
TEST_F(OccurrenceFileTest, WhatCannotBeReadIsKeptAsideAndAFreshFileTakesItsPlace)
{
    const QByteArray notes = "shopping: bread, milk\n";
    const QByteArray claims = R"({"claimed": []})";
    struct Case {
        const char* name;
        std::function<void(const QString& path, const QString& other)> make;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"a link to a text file",
         [&](const QString& p, const QString& o) {
             ASSERT_NO_FATAL_FAILURE(test::writeBytes(o, notes));
             QFile::link(o, p);
         },
         "not a regular file"},
        {"a link to /dev/zero", [](const QString& p, const QString&) { QFile::link("/dev/zero", p); },
         "not a regular file"},
        {"cut-off JSON",
         [](const QString& p, const QString&) {
             ASSERT_NO_FATAL_FAILURE(test::writeBytes(p, R"({"claimed": [{"sch)"));
         },
         "not a schedule occurrences file"},
        {"an array", [](const QString& p, const QString&) { ASSERT_NO_FATAL_FAILURE(test::writeBytes(p, "[]")); },
         "not a schedule occurrences file"},
        {"past 1 MiB",
         [&](const QString& p, const QString&) {
             ASSERT_NO_FATAL_FAILURE(test::writeBytes(p, claims + QByteArray(1024 * 1024, ' ')));
         },
         "larger than"},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(
            launch([&](const QString& p) { c.make(p, world->home.file(QStringLiteral("notes.txt"))); }));
        ASSERT_TRUE(environment->store().state().focusSession.isActive()) << c.name;
        ASSERT_EQ(keptCopies().size(), 1) << c.name;
        EXPECT_TRUE(warning().startsWith("the finished schedule occurrences could not be read; starting with none | "))
            << c.name << ": " << warning().toStdString();
        EXPECT_TRUE(warning().contains(QString::fromLatin1(c.reason))) << c.name << ": " << warning().toStdString();
        EXPECT_TRUE(warning().contains(keptCopies().value(0))) << c.name;
        const QFileInfo fresh(path());
        EXPECT_TRUE(fresh.isFile() && !fresh.isSymLink()) << c.name;
        EXPECT_TRUE(QJsonDocument::fromJson(test::readBytes(path())).isObject()) << c.name;
        if (QFileInfo::exists(other())) {
            EXPECT_EQ(test::readBytes(other()), notes) << c.name;
        }
    }
}

TEST_F(OccurrenceFileTest, APipeDoesNotHoldUpTheStart)
{
    std::unique_ptr<test::BoundedFifo> fifo;
    ASSERT_NO_FATAL_FAILURE(launch([&](const QString& p) { fifo = std::make_unique<test::BoundedFifo>(p); }));
    ASSERT_TRUE(fifo->made());
    EXPECT_FALSE(fifo->hung());
    EXPECT_EQ(keptCopies().size(), 1);
    EXPECT_TRUE(environment->store().state().focusSession.isActive());
}
