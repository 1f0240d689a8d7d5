#include "log/log.h"
#include "platform/app_paths.h"
#include "support/file_lock_holder.h"
#include "support/process_wait.h"
#include "support/qt_printers.h"
#include "support/temp_home.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <numeric>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace tolvane;

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QList<QByteArray> lines(const QString& path)
{
    QList<QByteArray> result = readFile(path).split('\n');
    if (!result.isEmpty() && result.last().isEmpty())
        result.removeLast();
    return result;
}

} // namespace

TEST(Log, KeepsTheNewestFiveHundredNewestFirst)
{
    Log log(std::nullopt);
    for (int i = 0; i < 501; ++i)
        log.info(QString::number(i));
    const auto recent = log.recent();
    ASSERT_EQ(recent.size(), 500u);
    EXPECT_EQ(recent.front().message, QStringLiteral("500"));
    EXPECT_EQ(recent.back().message, QStringLiteral("1"));
}

TEST(Log, FileLineForm)
{
    test::TempHome home;
    Log log;
    log.warn(QStringLiteral("disk is slow"), QStringLiteral("detail"));
    log.info(QStringLiteral("empty detail"), QString());
    log.error(QStringLiteral("no detail"));
    log.debug(QStringLiteral("中文消息"));
    const auto written = lines(AppPaths::logFile());
    ASSERT_EQ(written.size(), 4);
    const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ \\[warn\\] disk is slow — detail$"));
    EXPECT_TRUE(form.match(QString::fromUtf8(written[0])).hasMatch()) << written[0].toStdString();
    EXPECT_TRUE(written[1].endsWith("] empty detail — ")) << written[1].toStdString();
    EXPECT_TRUE(written[2].endsWith("[error] no detail")) << written[2].toStdString();
    EXPECT_TRUE(written[3].endsWith(QStringLiteral("[debug] 中文消息").toUtf8()));
    const auto entries = log.recent();
    EXPECT_EQ(entries[3].detail, std::optional<QString>(QStringLiteral("detail")));
    EXPECT_FALSE(entries[1].detail.has_value());
    EXPECT_EQ(entries[0].id.size(), 36);
}

TEST(Log, ControlCharactersCannotForgeLines)
{
    test::TempHome home;
    Log log;
    log.error(QStringLiteral("bad host\n2026-01-01T00:00:00Z [info] forged"), QStringLiteral("a\rb\x1b"));
    const auto written = lines(AppPaths::logFile());
    ASSERT_EQ(written.size(), 1);
    EXPECT_TRUE(written[0].endsWith("bad host\\n2026-01-01T00:00:00Z [info] forged — a\\rb\\u001B"));
    EXPECT_EQ(log.recent().front().message, QStringLiteral("bad host\n2026-01-01T00:00:00Z [info] forged"));
}

TEST(Log, AppendsToAnExistingFileAndRecreatesARemovedOne)
{
    test::TempHome home;
    const QString path = AppPaths::logFile();
    Log log;
    log.info(QStringLiteral("first")); // creates the support folder and the file
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
    {
        QFile other(path);
        ASSERT_TRUE(other.open(QIODevice::Append));
        other.write("written by another process\n");
    }
    log.info(QStringLiteral("second"));
    auto written = lines(path);
    ASSERT_EQ(written.size(), 3);
    EXPECT_EQ(written[1], QByteArray("written by another process"));

    QFile::remove(path);
    log.info(QStringLiteral("third"));
    written = lines(path);
    ASSERT_EQ(written.size(), 1);
    EXPECT_TRUE(written[0].endsWith("third"));
}

TEST(Log, TwoInstancesOnOneFileFromManyThreads)
{
    test::TempHome home;
    Log a;
    Log b;
    constexpr int perThread = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            Log& log = t % 2 ? a : b;
            for (int i = 0; i < perThread; ++i)
                log.info(QStringLiteral("t%1-%2").arg(t).arg(i), QStringLiteral("x").repeated(100));
        });
    }
    for (auto& thread : threads)
        thread.join();
    const auto written = lines(AppPaths::logFile());
    ASSERT_EQ(written.size(), 4 * perThread);
    QSet<QByteArray> seen;
    for (const QByteArray& line : written) {
        EXPECT_TRUE(line.endsWith(QByteArray(100, 'x'))) << line.toStdString();
        seen.insert(line.mid(line.indexOf("] ") + 2, line.indexOf(" — ") - line.indexOf("] ") - 2));
    }
    EXPECT_EQ(seen.size(), 4 * perThread);
    EXPECT_EQ(a.recent().size(), 2u * perThread);
    for (const LogEntry& entry : a.recent())
        EXPECT_TRUE(entry.message.startsWith(u"t1") || entry.message.startsWith(u"t3"));
}

TEST(Log, ClearAndFilelessInstances)
{
    test::TempHome home;
    Log fileless(std::nullopt);
    fileless.info(QStringLiteral("memory only"));
    EXPECT_FALSE(QFileInfo::exists(AppPaths::supportDirectory()));
    fileless.clear();
    EXPECT_TRUE(fileless.recent().empty());

    Log log;
    log.info(QStringLiteral("x"));
    ASSERT_TRUE(QFileInfo::exists(AppPaths::logFile()));
    log.clear();
    EXPECT_TRUE(log.recent().empty());
    EXPECT_FALSE(QFileInfo::exists(AppPaths::logFile()));
}

namespace {

// The numbers of the lines "n<number> " in a file, in order; fails the test on a line that is not whole.
std::vector<int> numbersIn(const QString& path, qsizetype lineLength)
{
    std::vector<int> numbers;
    for (const QByteArray& line : lines(path)) {
        EXPECT_EQ(line.size() + 1, lineLength) << line.left(80).toStdString();
        EXPECT_TRUE(line.endsWith('x')) << line.left(80).toStdString();
        const qsizetype start = line.indexOf("] n") + 3;
        numbers.push_back(line.mid(start, line.indexOf(' ', start) - start).toInt());
    }
    return numbers;
}

QString padded(int number)
{
    return QStringLiteral("n%1 ").arg(number, 6, 10, QLatin1Char('0')) + QStringLiteral("x").repeated(1000);
}

// Lines from several processes at once (their numbers from `first` on), each process logging `perProcess`.
void logFromProcesses(int processes, int perProcess, int first = 0)
{
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Log log;
            for (int i = 0; i < perProcess; ++i)
                log.info(padded(first + p * perProcess + i));
            std::_Exit(0);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

} // namespace

// About 2.5 MiB of lines: the log and its older file stay within their bound, and the older file ends
// with the line just before the log's first.
TEST(Log, KeepsTwoFilesOfBoundedSize)
{
    test::TempHome home;
    const QString path = AppPaths::logFile();
    Log log;
    log.info(padded(0));
    const qsizetype lineLength = QFileInfo(path).size();
    const int count = int(2.5 * Log::maxFileBytes / lineLength);
    for (int i = 1; i < count; ++i)
        log.info(padded(i));

    const QString older = path + QStringLiteral(".1");
    constexpr qint64 mebibyte = 1024 * 1024;
    EXPECT_LE(QFileInfo(path).size(), mebibyte);
    EXPECT_LE(QFileInfo(older).size(), mebibyte);
    EXPECT_GT(QFileInfo(older).size(), mebibyte - lineLength);
    const std::vector<int> kept = numbersIn(path, lineLength);
    const std::vector<int> before = numbersIn(older, lineLength);
    ASSERT_FALSE(kept.empty());
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(kept.back(), count - 1);
    EXPECT_EQ(before.back() + 1, kept.front());
    for (std::size_t i = 1; i < before.size(); ++i)
        EXPECT_EQ(before[i], before[i - 1] + 1);
    EXPECT_GT(before.front(), 0); // the first file was dropped
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".2")));
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);

    log.clear();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(older));
}

// Several processes on one log across a change of files: each line is whole, exactly once, in one of
// the two files (1.6 MiB in all, so nothing reaches a third file).
TEST(Log, ProcessesSharingTheLogLoseNoLineWhenItMovesAside)
{
    test::TempHome home;
    const QString path = AppPaths::logFile();
    constexpr int processes = 4;
    constexpr int perProcess = 400;
    ASSERT_NO_FATAL_FAILURE(logFromProcesses(processes, perProcess));
    const qsizetype lineLength = lines(path).value(0).size() + 1;
    std::vector<int> all = numbersIn(path + QStringLiteral(".1"), lineLength);
    const std::vector<int> newer = numbersIn(path, lineLength);
    EXPECT_FALSE(all.empty());
    all.insert(all.end(), newer.begin(), newer.end());
    std::sort(all.begin(), all.end());
    std::vector<int> expected(processes * perProcess);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(all, expected);
}

// Any program of the user may lock the log file or take a lease on it, and keep it: logging goes on in
// every thread meanwhile. Held for all the lines, so a logging call that waited for it would never return.
TEST(Log, AnotherProgramLockingTheFileNeverHoldsLoggingUp)
{
    for (const auto kind : {test::FileLockHolder::Kind::Exclusive, test::FileLockHolder::Kind::WriteLease}) {
        SCOPED_TRACE(int(kind));
        test::TempHome home;
        const QString path = AppPaths::logFile();
        Log log;
        log.info(padded(0));
        const qsizetype lineLength = QFileInfo(path).size();
        test::FileLockHolder holder(path, kind);
        ASSERT_TRUE(holder.holds());
        constexpr int threads = 3;
        constexpr int perThread = 20;
        std::atomic<int> done = 0;
        std::vector<std::thread> loggers;
        for (int t = 0; t < threads; ++t) {
            loggers.emplace_back([&, t] {
                for (int i = 1; i <= perThread; ++i)
                    log.info(padded(t * perThread + i));
                ++done;
            });
        }
        const bool returned = test::waitForProcess([&] { return done == threads; });
        // A thread still waiting goes on once the lock is let go.
        holder.release();
        for (std::thread& thread : loggers)
            thread.join();
        EXPECT_TRUE(returned);
        EXPECT_EQ(log.recent().size(), std::size_t(threads * perThread + 1));
        log.info(padded(threads * perThread + 1));
        std::vector<int> numbers = numbersIn(path, lineLength);
        ASSERT_FALSE(numbers.empty());
        EXPECT_EQ(numbers.back(), threads * perThread + 1);
        if (kind == test::FileLockHolder::Kind::Exclusive) {
            // Appended without the lock, whole and once each. A lease keeps the file from being opened:
            // its lines are in memory and in the system log only.
            std::sort(numbers.begin(), numbers.end());
            std::vector<int> expected(threads * perThread + 2);
            std::iota(expected.begin(), expected.end(), 0);
            EXPECT_EQ(numbers, expected);
        }
    }
}

// While another program holds the lock, lines of two processes are appended whole and the file is not
// moved aside (which only one process at a time may do); the first append with the lock again moves it.
TEST(Log, MovesTheFileAsideOnlyWithTheLock)
{
    test::TempHome home;
    const QString path = AppPaths::logFile();
    Log log;
    log.info(padded(0));
    const qsizetype lineLength = QFileInfo(path).size();
    const int perProcess = int(0.6 * Log::maxFileBytes / lineLength);
    {
        test::FileLockHolder holder(path);
        ASSERT_TRUE(holder.holds());
        ASSERT_NO_FATAL_FAILURE(logFromProcesses(2, perProcess, 1));
    }
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".1")));
    EXPECT_GT(QFileInfo(path).size(), Log::maxFileBytes);
    std::vector<int> held = numbersIn(path, lineLength);
    std::sort(held.begin(), held.end());
    std::vector<int> expected(2 * perProcess + 1);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(held, expected);

    log.info(padded(2 * perProcess + 1));
    EXPECT_EQ(numbersIn(path, lineLength), std::vector<int>{2 * perProcess + 1});
    std::vector<int> older = numbersIn(path + QStringLiteral(".1"), lineLength);
    std::sort(older.begin(), older.end());
    EXPECT_EQ(older, expected);
}

// A symbolic link in the place of the log or its older file is never written through: the log takes
// its place and the file it points to stays as it was, also when that file does not exist.
TEST(Log, NeverWritesThroughASymbolicLink)
{
    test::TempHome home;
    const QString path = AppPaths::logFile();
    AppPaths::ensureSupportDirectory();
    const QString target = home.file(QStringLiteral("elsewhere"));
    const QString missing = home.file(QStringLiteral("not-there"));
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept\n");
    }
    for (const QString& pointee : {target, missing}) {
        QFile::remove(path);
        ASSERT_TRUE(QFile::link(pointee, path));
        Log log;
        log.info(QStringLiteral("written"));
        EXPECT_FALSE(QFileInfo(path).isSymLink());
        ASSERT_EQ(lines(path).size(), 1);
        EXPECT_TRUE(lines(path)[0].endsWith("written"));
        EXPECT_EQ(readFile(target), QByteArray("kept\n"));
        EXPECT_FALSE(QFileInfo::exists(missing));
    }

    // The older file's place: the link itself is replaced.
    const QString older = path + QStringLiteral(".1");
    ASSERT_TRUE(QFile::link(target, older));
    Log log;
    for (int i = 0; QFileInfo(older).isSymLink() && i < 2000; ++i)
        log.info(padded(i));
    EXPECT_FALSE(QFileInfo(older).isSymLink());
    EXPECT_EQ(readFile(target), QByteArray("kept\n"));
}

// A folder where the log or its older file belongs: nothing is written through it, logging goes on, and
// the bound holds.
TEST(Log, FoldersInThePlacesOfItsFiles)
{
    test::TempHome home;
    const QString path = AppPaths::logFile();
    ASSERT_TRUE(QDir().mkpath(path));
    Log log;
    log.info(QStringLiteral("nowhere"));
    EXPECT_EQ(log.recent().size(), 1u);
    EXPECT_TRUE(QFileInfo(path).isDir());

    ASSERT_TRUE(QDir().rmdir(path));
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral(".1")));
    for (int i = 0; i < 1500; ++i)
        log.info(padded(i));
    EXPECT_LE(QFileInfo(path).size(), Log::maxFileBytes);
    EXPECT_TRUE(lines(path).last().contains(padded(1499).toUtf8()));
}

TEST(LogEntry, StrictJson)
{
    const LogEntry entry = LogEntry::make(LogLevel::Warn, QStringLiteral("m"), QStringLiteral("d"));
    const auto back = LogEntry::fromJson(entry.toJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->level, LogLevel::Warn);
    EXPECT_EQ(back->detail, entry.detail);
    EXPECT_EQ(back->at.toSecsSinceEpoch(), entry.at.toSecsSinceEpoch());
    QJsonObject missing = entry.toJson();
    missing.remove("message");
    EXPECT_FALSE(LogEntry::fromJson(missing));
    QJsonObject badLevel = entry.toJson();
    badLevel.insert("level", "fatal");
    EXPECT_FALSE(LogEntry::fromJson(badLevel));
    QJsonObject noDetail = entry.toJson();
    noDetail.insert("detail", QJsonValue::Null);
    EXPECT_FALSE(LogEntry::fromJson(noDetail)->detail.has_value());
    EXPECT_FALSE(LogEntry::make(LogLevel::Info, QStringLiteral("m")).toJson().contains("detail"));
}
