#include "log/log.h"
#include "platform/app_paths.h"
#include "support/qt_printers.h"
#include "support/temp_home.h"

#include <thread>

#include <gtest/gtest.h>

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
