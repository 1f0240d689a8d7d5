/*
 * Checks how a process's "stat", "status", command line and executable link become one row, and
 * how a read of the live system gathers such rows. The helpers feed a made-up process 42 to
 * rowFrom and build the row it should give, so the naming rules are checked without real
 * processes. The other tests start real children and compare what is read with ps, with a process
 * handle and with the filter's rules. Rows are compared whole in the made-up cases, while the live
 * tests look one up by its pid and check single fields.
 */
#include "platform/process_table.h"

#include "enforcement/process_monitor.h"
#include "platform/child_process.h"
#include "platform/process_control.h"
#include "probe_process.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using namespace tolvane;
using ProcessTable::Row;

namespace {

// The four ids on the Uid line differ on purpose: a row must take the first, the real user 1000,
// and a parser that took the effective 1001 would fail each case that expects a row.
const QByteArray status = "Name:\tsleep\nUmask:\t0022\nState:\tS (sleeping)\nTgid:\t42\nPid:\t42\nPPid:\t1\n"
                          "Uid:\t1000\t1001\t1002\t1003\nGid:\t1000\t1000\t1000\t1000\n";

// The start time is the 22nd field of "stat", counted with the pid as the first and the bracketed
// name as the second. It is passed as text so that a case can put something there that is no
// number.
QByteArray statLine(const QByteArray& name, char state, const QByteArray& startTime)
{
    return "42 (" + name + ") " + state + " 1 42 42 0 -1 4194560 100 0 0 0 0 0 0 0 20 0 1 0 " + startTime +
           " 8704000 200 18446744073709551615 1 1 0 0 0 0 0 0 0 0 0 0 17 3 0 0 0 0 0\n";
}

// Without an executable the row's file is expected to stay empty; where there is a command line,
// the name from "stat" is then expected as the task name instead.
std::optional<Row> row(const QByteArray& name, char state, const QByteArray& cmdline,
                       const QByteArray& startTime = "123456", const QByteArray& executable = {})
{
    return ProcessTable::rowFrom(42, statLine(name, state, startTime), status, cmdline, executable);
}

Row expected(const QString& command, std::optional<QString> program, const QString& file = {},
             const QString& taskName = {}, const QString& script = {})
{
    Row wanted;
    // Assigns the base part in one go, in the order of its members: script comes before the task
    // name there, but after it in this function's parameters. All of these are strings, so a swap
    // would still compile.
    static_cast<ProcessTable::Names&>(wanted) = {command, std::move(program), file, script, taskName, {}};
    wanted.pid = 42;
    wanted.uid = 1000;
    wanted.startTime = 123456;
    return wanted;
}

// Goes through the whole list without relying on its order, which is itself under test. No value
// means that the pid has no row.
std::optional<Row> find(const std::vector<Row>& rows, qint64 pid)
{
    for (const Row& each : rows) {
        if (each.pid == pid)
            return each;
    }
    return std::nullopt;
}

QString psCommand(qint64 pid)
{
    // The empty title in "command=" leaves out the header line. The wide COLUMNS keeps ps from
    // cutting the line, and the UTF-8 locale lets it print non-ASCII text as it is.
    const ChildResult ps =
        runChild(QStringLiteral("/bin/ps"),
                 {QStringLiteral("-o"), QStringLiteral("command="), QStringLiteral("-p"), QString::number(pid)},
                 {.channels = ChildOutput::OutputOnly,
                  .input = {},
                  .environment = {QStringLiteral("LC_ALL=C.UTF-8"), QStringLiteral("COLUMNS=100000")},
                  .started = {}});
    // Drops the line end ps adds; spaces at the ends of a command line would go with it.
    return QString::fromUtf8(ps.output).trimmed();
}

} // namespace

TEST(ProcessTable, RowsFromTheProcessFiles)
{
    struct Case {
        const char* name;
        std::optional<Row> row;
        // No value where the files must be refused. That differs from a row whose program has no
        // value (a kernel thread, a zombie) and from one whose program is an empty string (an
        // empty first argument, a title naming no file it runs).
        std::optional<Row> wanted;
    };
    // Byte arrays holding NULs are given their length, as they would otherwise end at the first
    // one: "/bin/sleep", NUL, "60", NUL makes 10 + 1 + 2 + 1 = 14. That literal is split because
    // "\060" in one piece would be a single octal escape, the character '0'.
    const std::vector<Case> cases{
        {"arguments joined by spaces",
         row("sleep", 'S',
             QByteArray("/bin/sleep\0"
                        "60\0",
                        14)),
         expected(QStringLiteral("/bin/sleep 60"), QStringLiteral("/bin/sleep"), {}, QStringLiteral("sleep"))},
        {"a name with spaces and brackets", row("a) (b", 'S', QByteArray("/opt/x\0", 7)),
         expected(QStringLiteral("/opt/x"), QStringLiteral("/opt/x"), {}, QStringLiteral("a) (b"))},
        {"a path with a space",
         row("tool", 'S', QByteArray("/home/u/Telegram Desktop/tool") + '\0' + "100" + '\0', "123456",
             "/home/u/Telegram Desktop/tool"),
         expected(QStringLiteral("/home/u/Telegram Desktop/tool 100"), QStringLiteral("/home/u/Telegram Desktop/tool"),
                  QStringLiteral("tool"))},
        {"started by another name", row("procsvic", 'S', QByteArray("innocent\0", 9), "123456", "/opt/bin/procsvic"),
         expected(QStringLiteral("innocent"), QStringLiteral("innocent"), QStringLiteral("procsvic"))},
        {"a file removed since", row("x", 'S', QByteArray("x\0", 2), "123456", "/tmp/a b/x.bin (deleted)"),
         expected(QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("x.bin"))},
        {"an empty first argument", row("x", 'S', QByteArray("\0-v\0", 4)),
         expected(QStringLiteral(" -v"), QString(), {}, QStringLiteral("x"))},
        {"a kernel thread", row("kworker/0:1-events", 'I', ""),
         expected(QStringLiteral("[kworker/0:1-events]"), std::nullopt)},
        {"a zombie", row("dead", 'Z', ""), expected(QStringLiteral("[dead] <defunct>"), std::nullopt)},
        {"control characters", row("x", 'S', QByteArray("/bin/echo\0a\nb\tc\x1b\0", 17)),
         expected(QStringLiteral("/bin/echo a?b?c?"), QStringLiteral("/bin/echo"), {}, QStringLiteral("x"))},
        {"control characters in the first argument", row("x", 'S', QByteArray("/bin/e\ncho\0a\0", 13)),
         expected(QStringLiteral("/bin/e?cho a"), QStringLiteral("/bin/e?cho"), {}, QStringLiteral("x"))},
        {"non-ASCII text", row("x", 'S', QByteArray("/opt/应用/编辑器") + '\0' + "笔记.txt" + '\0'),
         expected(QStringLiteral("/opt/应用/编辑器 笔记.txt"), QStringLiteral("/opt/应用/编辑器"), {},
                  QStringLiteral("x"))},
        {"a title set with spaces", row("chrome", 'S', "/opt/chrome/chrome --type=renderer   "),
         expected(QStringLiteral("/opt/chrome/chrome --type=renderer   "), QStringLiteral("/opt/chrome/chrome"), {},
                  QStringLiteral("chrome"))},
        {"a title naming no file it runs", row("perl", 'S', "editor --open /home/u/x.txt", "123456", "/usr/bin/perl"),
         expected(QStringLiteral("editor --open /home/u/x.txt"), QString(), QStringLiteral("perl"))},
        {"a path with a space and no arguments",
         row("hollow_knight.x", 'S', "/home/u/Hollow Knight/hollow_knight.x86_64", "123456",
             "/home/u/Hollow Knight/hollow_knight.x86_64"),
         expected(QStringLiteral("/home/u/Hollow Knight/hollow_knight.x86_64"),
                  QStringLiteral("/home/u/Hollow Knight/hollow_knight.x86_64"),
                  QStringLiteral("hollow_knight.x86_64"))},
        {"a script",
         row("blockme.sh", 'S', QByteArray("/bin/sh\0-e\0./blockme.sh\0a\0", 26), "123456", "/usr/bin/dash"),
         expected(QStringLiteral("/bin/sh -e ./blockme.sh a"), QStringLiteral("/bin/sh"), QStringLiteral("dash"), {},
                  QStringLiteral("blockme.sh"))},
        {"a start time that is no number", row("x", 'S', "/x", "12a"), std::nullopt},
        {"another pid", ProcessTable::rowFrom(43, statLine("x", 'S', "1"), status, "/x"), std::nullopt},
        {"a short stat", ProcessTable::rowFrom(42, "42 (x) S 1 2 3", status, "/x"), std::nullopt},
        {"no name", ProcessTable::rowFrom(42, "42 x S 1", status, "/x"), std::nullopt},
        {"no uid", ProcessTable::rowFrom(42, statLine("x", 'S', "1"), "Name:\tx\nPid:\t42\n", "/x"), std::nullopt},
        {"empty files", ProcessTable::rowFrom(42, "", "", ""), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares the optionals themselves, so a row given where none is wanted fails too, and
        // the remaining cases still run.
        EXPECT_EQ(c.row, c.wanted);
    }
}

TEST(ProcessTable, TheSameRowsAsPs)
{
    test::ProbeProcess probe;
    // One read serves all the lookups below, so the probe must be running before it.
    const std::optional<std::vector<Row>> rows = ProcessTable::read();
    ASSERT_TRUE(rows.has_value());
    const std::optional<Row> found = find(*rows, probe.pid());
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->command, probe.path() + QStringLiteral(" 60"));
    EXPECT_EQ(found->command, psCommand(probe.pid()));
    EXPECT_EQ(found->program, probe.path());
    EXPECT_EQ(found->file, probe.name());
    const std::shared_ptr<ProcessHandle> handle = ProcessHandle::open(probe.pid());
    ASSERT_TRUE(handle);
    // A row's user and start time must equal the handle's stamp for the same process, or the two
    // could not be matched to each other.
    EXPECT_EQ((ProcessStamp{found->uid, found->startTime}), handle->stamp());

    const std::optional<Row> own = find(*rows, QCoreApplication::applicationPid());
    ASSERT_TRUE(own.has_value());
    EXPECT_EQ(own->command, psCommand(QCoreApplication::applicationPid()));
    EXPECT_EQ(own->uid, ownUserId());
    // pid 1 belongs to root and is always there.
    const std::optional<Row> init = find(*rows, 1);
    ASSERT_TRUE(init.has_value());
    EXPECT_EQ(init->uid, 0u);
    // Rows come in ascending order of pid.
    EXPECT_TRUE(std::is_sorted(rows->begin(), rows->end(), [](const Row& a, const Row& b) { return a.pid < b.pid; }));
}

// ps cuts its lines to COLUMNS; the table does not depend on the environment.
TEST(ProcessTable, LongCommandLinesStayWhole)
{
    const QString argument(3000, u'a');
    QProcess holder;
    // The ":" after sleep keeps the shell from turning into sleep, so this pid keeps the long
    // argument on its command line.
    holder.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 60; :"), argument});
    ASSERT_TRUE(holder.waitForStarted());
    // A null value means the variable was not set, which is not the same as set but empty; the
    // restore below tells them apart. It is put back before the assertions, since a failed ASSERT
    // leaves the test at once.
    const QByteArray savedColumns = qgetenv("COLUMNS");
    qputenv("COLUMNS", "40");
    const std::vector<ProcessEntry> entries = ProcessMonitor().snapshot();
    if (savedColumns.isNull())
        qunsetenv("COLUMNS");
    else
        qputenv("COLUMNS", savedColumns);
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const ProcessEntry& e) { return e.pid == holder.processId(); });
    ASSERT_NE(found, entries.end());
    EXPECT_EQ(found->command, QStringLiteral("/bin/sh -c sleep 60; : ") + argument);
    holder.kill();
    holder.waitForFinished();
}

TEST(ProcessTable, AFilterKeepsOnlyWhatItAccepts)
{
    test::ProbeProcess probe;
    // A failed read comes out as an empty list, which the comparisons with probeOnly then report.
    const auto names = [](const std::optional<std::vector<Row>>& rows) {
        QStringList commands;
        for (const Row& each : rows.value_or(std::vector<Row>()))
            commands << each.command;
        return commands;
    };
    const auto mentionsProbe = [&](const ProcessTable::Names& names) { return names.command.contains(probe.name()); };
    const QStringList probeOnly{probe.path() + QStringLiteral(" 60")};
    // Both conditions must hold. The name test alone still finds just the probe, and a user id
    // that is not the probe's drops it although its name matches.
    EXPECT_EQ(names(ProcessTable::read({.user = ownUserId(), .names = mentionsProbe})), probeOnly);
    EXPECT_EQ(names(ProcessTable::read({.user = std::nullopt, .names = mentionsProbe})), probeOnly);
    EXPECT_EQ(names(ProcessTable::read({.user = ownUserId() + 4242, .names = mentionsProbe})), QStringList());
    // With no name test, the user alone decides.
    const std::optional<std::vector<Row>> own = ProcessTable::read({.user = ownUserId(), .names = {}});
    ASSERT_TRUE(own.has_value());
    // Finding the probe shows that the list is not empty; on an empty one the check of the owners
    // below would pass without testing anything.
    EXPECT_TRUE(find(*own, probe.pid()).has_value());
    EXPECT_TRUE(std::all_of(own->begin(), own->end(), [](const Row& each) { return each.uid == ownUserId(); }));
}
