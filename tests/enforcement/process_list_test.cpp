/*
 * Checks how a process is told by name, working on made-up text and entries, so no process is
 * started and the tests share no state. ProcessList::parse turns a table of pids and commands into
 * entries, and ProcessList::matches decides whether an entry falls under a rule. An entry may hold
 * the command text alone, from which the executable must be worked out, or also the program and
 * file names known from a process's own files. The last tests check which names a TamperPolicy
 * puts on the watch list and how such a tool is recognised.
 */
#include "enforcement/process_list.h"
#include "enforcement/process_monitor.h"
#include "enforcement/tamper_watchlist.h"
#include "platform/process_names.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace tolvane;

// A line counts only with a positive pid that fits and a command after it. The heading, the blank
// line, 42 and 43 without a command, abc and -5 are dropped, and so is 12345678901234567890, which
// is above 9223372036854775807, the largest signed 64-bit value. A dropped line does not end the
// parse: 99 is still found, though no newline closes its line.
TEST(ProcessList, ParsesTheTableAndDropsOddLines)
{
    // Spaces and tabs may stand before the pid and between pid and command, as in the line of 77.
    // Spaces inside the command belong to it and stay.
    const QString table = QStringLiteral("  PID COMMAND\n"
                                         "    1 /sbin/init splash\n"
                                         "\n"
                                         "   42\n"
                                         "  43    \t\n"
                                         "abc /bin/fake\n"
                                         "-5 /bin/negative\n"
                                         " 4242 /usr/bin/top -d 1\r\n"
                                         "\t77 \t/opt/应用/编辑器 --文件 笔记.txt \n"
                                         "12345678901234567890 /too/large\n"
                                         "99 [kworker/0:1-events]");
    const std::vector<ProcessEntry> expected{
        {1, QStringLiteral("/sbin/init splash"), 0},
        {4242, QStringLiteral("/usr/bin/top -d 1\r"), 0},
        {77, QStringLiteral("/opt/应用/编辑器 --文件 笔记.txt"), 0},
        {99, QStringLiteral("[kworker/0:1-events]"), 0},
    };
    EXPECT_EQ(ProcessList::parse(table), expected);
    // A null string has no lines to read and gives an empty list.
    EXPECT_TRUE(ProcessList::parse(QString()).empty());
}

// Only the command text is known here, and nothing in it marks where the path ends and the
// arguments begin. A plain cut at the first space would leave /Applications/Visual of the Visual
// Studio Code case; expected are the whole bundle folder and the executable Code Helper. In "Tool
// /tmp/file" and "top -o cpu", on the other hand, the text after the space is an argument and must
// go.
TEST(ProcessEntry, ExecutableAndItsFolders)
{
    struct Case {
        QString command;
        QString executable;
        // From the root down, without the executable itself. The parts . and .. are left out but
        // not resolved, so ./run/../tool.sh still lists run. A bare name such as firefox-esr has
        // no folders.
        QStringList folders;
    };
    const Case cases[] = {
        {QStringLiteral("/Applications/Mail.app/Contents/MacOS/Mail -psn_0_1"),
         QStringLiteral("Mail"),
         {QStringLiteral("Applications"), QStringLiteral("Mail.app"), QStringLiteral("Contents"),
          QStringLiteral("MacOS")}},
        {QStringLiteral("/Applications/Visual Studio Code.app/Contents/MacOS/Code Helper"),
         QStringLiteral("Code Helper"),
         {QStringLiteral("Applications"), QStringLiteral("Visual Studio Code.app"), QStringLiteral("Contents"),
          QStringLiteral("MacOS")}},
        {QStringLiteral("/A.app/Contents/MacOS/Tool /tmp/file"),
         QStringLiteral("Tool"),
         {QStringLiteral("A.app"), QStringLiteral("Contents"), QStringLiteral("MacOS")}},
        {QStringLiteral("/usr/bin/top -o cpu"), QStringLiteral("top"), {QStringLiteral("usr"), QStringLiteral("bin")}},
        {QStringLiteral("  firefox-esr  "), QStringLiteral("firefox-esr"), {}},
        {QStringLiteral("./run/../tool.sh a/b/c"), QStringLiteral("tool.sh"), {QStringLiteral("run")}},
        {QString(), QString(), {}},
    };
    for (const Case& c : cases) {
        const ProcessEntry entry{1, c.command, 0};
        EXPECT_EQ(entry.executable(), c.executable) << c.command.toStdString();
        EXPECT_EQ(entry.executableFolders(), c.folders) << c.command.toStdString();
    }
}

// For an entry with command text alone, the executable's name or the name of a bundle around it
// must equal the rule, apart from letter case, outer blanks and an extension: firefox.real falls
// under firefox, and wechat under WeChat.exe. Equal means the whole name, so top does not catch
// topgrade.
TEST(ProcessList, MatchesNamesBundlesAndExtensionsButNeverArgumentsOrPlainFolders)
{
    struct Case {
        QString command;
        QString name;
        bool matches;
    };
    // Some pairs lie close to the border. Mail.app.d does not end in .app, so it is a plain
    // folder. The dot that begins .hidden starts no extension, so hidden is a different name. A
    // rule that is empty or all blanks matches nothing. Fetch has its own Fetch.xpc around it and
    // still counts through the outer Mail.app.
    const Case cases[] = {
        {QStringLiteral("/Applications/Mail.app/Contents/MacOS/Mail -psn"), QStringLiteral("Mail.app"), true},
        {QStringLiteral("/Applications/Mail.app/Contents/XPCServices/Fetch.xpc/Contents/MacOS/Fetch"),
         QStringLiteral("mail.app"), true},
        {QStringLiteral("/Applications/Mail.app/Contents/MacOS/Mail"), QStringLiteral("MAIL"), true},
        {QStringLiteral("/usr/lib/firefox/firefox -contentproc"), QStringLiteral("firefox"), true},
        {QStringLiteral("/usr/lib/firefox/firefox.real"), QStringLiteral("firefox"), true},
        {QStringLiteral("C:/Games/game.exe"), QStringLiteral("game"), true},
        {QStringLiteral("/opt/wechat/wechat"), QStringLiteral("WeChat.exe"), true}, // the sample rule
        {QStringLiteral("/Applications/Mail.app/Contents/MacOS/Mail"), QStringLiteral("mail"), true},
        {QStringLiteral("/Applications/Visual Studio Code.app/Contents/MacOS/Code Helper"),
         QStringLiteral("visual studio code"), true},
        {QStringLiteral("/Applications/MAIL.APP/Contents/MacOS/Fetch"), QStringLiteral("Mail.app"), true},
        // A folder that is no application bundle never counts.
        {QStringLiteral("/opt/game/bin/launcher"), QStringLiteral("game.exe"), false},
        {QStringLiteral("/opt/game/bin/launcher"), QStringLiteral("game"), false},
        {QStringLiteral("/usr/bin/gnome-shell"), QStringLiteral("usr"), false},
        {QStringLiteral("/usr/bin/gnome-shell"), QStringLiteral("bin"), false},
        {QStringLiteral("/usr/lib/firefox/firefox"), QStringLiteral("lib"), false},
        {QStringLiteral("/usr/share/code/code --type=zygote"), QStringLiteral("share"), false},
        {QStringLiteral("/usr/local/bin/tool"), QStringLiteral("local"), false},
        {QStringLiteral("/opt/Mail.app.d/mail-sync"), QStringLiteral("mail.app"), false},
        {QStringLiteral("  /usr/bin/top "), QStringLiteral("  top\t"), true},
        {QStringLiteral("/usr/bin/gedit /home/u/mail-notes.txt"), QStringLiteral("mail"), false},
        {QStringLiteral("/usr/bin/gedit --title mail"), QStringLiteral("mail"), false},
        {QStringLiteral("/usr/bin/python3 /opt/mail/mail.py"), QStringLiteral("mail"), false},
        {QStringLiteral("/usr/bin/topgrade"), QStringLiteral("top"), false},
        {QStringLiteral("/usr/bin/top"), QStringLiteral(""), false},
        {QStringLiteral("/usr/bin/top"), QStringLiteral(" \t"), false},
        {QStringLiteral("/usr/bin/.hidden"), QStringLiteral(".hidden"), true},
        {QStringLiteral("/usr/bin/.hidden"), QStringLiteral("hidden"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProcessList::matches({1, c.command, 0}, c.name), c.matches)
            << c.command.toStdString() << " / " << c.name.toStdString();
    }
}

// From /proc the name a process was started by is told apart from its arguments, and the file it runs is
// known too: either name matches, no folder but a bundle does, and a space is part of a path.
TEST(ProcessList, MatchesTheNameItWasStartedByWholeOrTheFileItRuns)
{
    struct Case {
        // One whole path, never to be cut at a space: the last part of "procsvic dir/innocent" is
        // innocent, while a cut would leave procsvic and a false match.
        QString program;
        // The name of the running file without its folders. When it is empty, program decides
        // alone, as with hollow_knight, and when program is empty, this one does. With both empty
        // nothing matches, even though the command text still mentions the rule.
        QString file;
        QString name;
        bool matches;
    };
    const Case cases[] = {
        {QStringLiteral("/home/u/.steam/steamapps/common/Hollow Knight/hollow_knight.x86_64"),
         QStringLiteral("hollow_knight.x86_64"), QStringLiteral("hollow_knight.x86_64"), true},
        {QStringLiteral("/home/u/Games/Hollow Knight/hollow_knight.x86_64"), QString(), QStringLiteral("hollow_knight"),
         true},
        {QStringLiteral("/home/u/Downloads/Telegram Desktop/tool"), QStringLiteral("tool"), QStringLiteral("telegram"),
         false},
        {QStringLiteral("procsvic dir/innocent"), QStringLiteral("innocent"), QStringLiteral("procsvic"), false},
        {QStringLiteral("links/other"), QStringLiteral("procsvic"), QStringLiteral("procsvic"), true},
        {QStringLiteral("innocent"), QStringLiteral("procsvic"), QStringLiteral("PROCSVIC"), true},
        {QStringLiteral("innocent"), QStringLiteral("procsvic.bin"), QStringLiteral("procsvic"), true},
        {QStringLiteral("innocent"), QStringLiteral("procsvic"), QStringLiteral("procsvic.exe"), true},
        {QStringLiteral("procsvic"), QStringLiteral("bash"), QStringLiteral("procsvic"), true},
        {QStringLiteral("/opt/My Apps/Mail.app/Contents/MacOS/Mail Helper"), QStringLiteral("Mail Helper"),
         QStringLiteral("mail.app"), true},
        {QStringLiteral("/opt/procsvic/run"), QStringLiteral("run"), QStringLiteral("procsvic"), false},
        {QStringLiteral("innocent"), QString(), QStringLiteral("procsvic"), false},
        {QString(), QStringLiteral("procsvic"), QStringLiteral("procsvic"), true},
        {QString(), QString(), QStringLiteral("procsvic"), false},
    };
    for (const Case& c : cases) {
        // The arguments hold the rule too: they never count.
        const ProcessEntry entry{1, c.program + QStringLiteral(" --for procsvic"), 0, c.program, c.file};
        EXPECT_EQ(ProcessList::matches(entry, c.name), c.matches)
            << c.program.toStdString() << " / " << c.file.toStdString() << " / " << c.name.toStdString();
    }
}

// From the process's own files: its arguments as "cmdline" holds them (NUL-separated, or one title written
// over them), the kernel's name of it ("comm") and its executable link (empty: it cannot be read).
TEST(ProcessList, MatchesWhatTheProcessFilesTell)
{
    // Scripts are the hard part. The file that runs is the interpreter, and the script is one
    // argument among others, so its path alone proves nothing. The kernel sets comm from the
    // script's file name, and that singles the script out: with comm innocent.sh, the argument
    // /tmp/blockme stays an argument. A script handed to python3 by hand leaves comm at python3
    // and is not recognised.
    struct Case {
        const char* what;
        // The first element is the name the process was started by. A title is a single element
        // with spaces, which looks much like a path with a space: "editor --open ..." names
        // editor, but "/home/u/blockme dir/innocent" names innocent. Cutting "/opt/Blockme
        // App/blockme-app --type=renderer" at its first space would leave Blockme and a false
        // match. No elements at all give an empty cmdline, one empty element gives a single NUL,
        // and the two cases expect opposite results.
        QByteArrayList argv;
        // Holds at most 15 bytes, the kernel's limit, so blockme-long-script-name.py becomes
        // blockme-long-sc. A name of full length may have been cut and is compared by those bytes:
        // blockme-long-na fits the rule blockme-long-name-app, but not the shorter rule blockme. A
        // comm of 7 bytes, such as blockme, is complete and fits no longer rule.
        QByteArray comm;
        // When this is empty the file is unknown and comm steps in for it. When it can be read, a
        // different comm does not count by itself: /usr/bin/innocent with comm blockme is no
        // match. For a program run from memory, the leading "memfd:" and the trailing "(deleted)"
        // are not part of the name, so the rule blockmem fits.
        QByteArray exe;
        const char* rule;
        bool matches;
    };
    // The link names the interpreter's real file, while argv holds the path it was started by:
    // /usr/bin/python3 here leads to python3.11, and /bin/sh to dash.
    const QByteArray python = "/usr/bin/python3.11";
    const QByteArray dash = "/usr/bin/dash";
    // How far along a script may stand follows from how the kernel builds the arguments: every
    // interpreter in a chain adds itself and at most one option. Five interpreters with an option
    // each fill positions 0 to 9, so ./blockme at 10 still counts as a script, and at 11 it does
    // not. "-o 3" is one argument, because the kernel does not split the text after the
    // interpreter. An argument of 256 bytes cannot come from a "#!" line, since the kernel reads
    // no more than 256 bytes of the line, "#!" included.
    const Case cases[] = {
        {"a script started by its path",
         {"/usr/bin/python3", "/home/u/apps/blockme"},
         "blockme",
         python,
         "blockme",
         true},
        {"a script by its name without extension",
         {"/bin/sh", "./blockme.sh", "a"},
         "blockme.sh",
         dash,
         "blockme",
         true},
        {"a script with the interpreter's option",
         {"/bin/sh", "-e", "/opt/x/blockme.sh"},
         "blockme.sh",
         dash,
         "BlockMe.SH",
         true},
        {"a script with a long name",
         {"/usr/bin/python3", "/opt/blockme-long-script-name.py"},
         "blockme-long-sc",
         python,
         "blockme-long-script-name",
         true},
        {"a script is not its folder", {"/bin/sh", "/opt/blockme/run.sh"}, "run.sh", dash, "blockme", false},
        // An interpreter that is a script is started through its own "#!" line in turn.
        {"a script through a chain of interpreters",
         {"/bin/sh", "/opt/i/interp2", "/opt/i/interp1", "./blockme", "a"},
         "blockme",
         dash,
         "blockme",
         true},
        {"a script after an interpreter's option",
         {"/bin/sh", "/opt/i/interpx", "-x", "/opt/x/blockme"},
         "blockme",
         dash,
         "blockme",
         true},
        {"a script after the longest chain the kernel follows",
         {"/bin/sh", "-e", "/i/4", "-o4", "/i/3", "-o 3", "/i/2", "-o2", "/i/1", "-o1", "./blockme"},
         "blockme",
         dash,
         "blockme",
         true},
        {"a path past the longest chain",
         {"/bin/sh", "-a", "-b", "-c", "-d", "-e", "-f", "-g", "-h", "-i", "-j", "./blockme"},
         "blockme",
         dash,
         "blockme",
         false},
        {"a chain's script given a file named like the rule",
         {"/bin/sh", "/opt/i/interp2", "/opt/i/interp1", "./innocent", "/tmp/blockme"},
         "innocent",
         dash,
         "blockme",
         false},
        {"an argument no \"#!\" line holds before the path",
         {"/bin/sh", QByteArray(256, 'x'), "./blockme"},
         "blockme",
         dash,
         "blockme",
         false},
        {"an empty argument before the path", {"/bin/sh", "", "./blockme"}, "blockme", dash, "blockme", false},
        // A program that takes the name of the file it is given, as Wine takes a Windows program's, cannot
        // be told from a script through interpreters: it is taken for that file (here through a link of
        // the file's name, the name it was started by hidden with exec -a).
        {"a program named after the file it is given",
         {"innocent", "-f", "data/blockme"},
         "blockme",
         "/usr/bin/tail",
         "blockme",
         true},
        {"a script run by naming its interpreter", {"python3", "blockme.py"}, "python3", python, "blockme", false},
        {"a script started through env", {"python3", "./blockme"}, "python3", python, "blockme", false},
        {"a script's argument", {"/bin/sh", "./innocent.sh", "/tmp/blockme"}, "innocent.sh", dash, "blockme", false},
        {"an argument after an option",
         {"/usr/bin/gedit", "-s", "/tmp/blockme"},
         "gedit",
         "/usr/bin/gedit",
         "blockme",
         false},
        // Started through a link of another name, so the kernel's name is not its file's either.
        {"a program through a link given a file named like the rule",
         {"vi", "/home/u/notes/blockme"},
         "vi",
         "/usr/bin/vim.basic",
         "blockme",
         false},
        {"a title's argument",
         {"editor --open /home/u/notes/blockme.txt"},
         "editor",
         "/usr/bin/editor",
         "blockme",
         false},
        {"a title's program", {"editor --open /home/u/notes/blockme.txt"}, "editor", "/usr/bin/editor", "editor", true},
        {"a title also written into the name",
         {"editor --open /home/u/notes/blockme.txt"},
         "editor --open /",
         "/usr/bin/perl",
         "blockme",
         false},
        {"a title's option", {"worker --profile=/home/u/.config/blockme"}, "worker", "/opt/w/worker", "blockme", false},
        {"a helper's title",
         {"/usr/lib/chromium/chromium --type=renderer --user-data-dir=/home/u/blockme"},
         "chromium",
         "/usr/lib/chromium/chromium",
         "chromium",
         true},
        {"a helper's title's argument",
         {"/usr/lib/chromium/chromium --type=renderer --user-data-dir=/home/u/blockme"},
         "chromium",
         "/usr/lib/chromium/chromium",
         "blockme",
         false},
        {"a title in a folder named like the rule",
         {"/opt/Blockme App/blockme-app --type=renderer"},
         "blockme-app",
         "/opt/Blockme App/blockme-app",
         "blockme",
         false},
        {"a title in a folder with a space",
         {"/opt/Blockme App/blockme-app --type=renderer"},
         "blockme-app",
         "/opt/Blockme App/blockme-app",
         "blockme-app",
         true},
        {"a folder with a space",
         {"/home/u/Games/Hollow Knight/hollow_knight.x86_64", "-force"},
         "hollow_knight.x",
         "/home/u/Games/Hollow Knight/hollow_knight.x86_64",
         "hollow_knight",
         true},
        {"a folder with a space, no arguments",
         {"/home/u/Games/Hollow Knight/hollow_knight.x86_64"},
         "hollow_knight.x",
         "/home/u/Games/Hollow Knight/hollow_knight.x86_64",
         "hollow_knight",
         true},
        {"a link with a space, no arguments",
         {"/home/u/My Links/blockme"},
         "blockme",
         "/opt/real/innocent",
         "blockme",
         true},
        {"a folder named like the rule, no arguments",
         {"/home/u/blockme dir/innocent"},
         "innocent",
         "/home/u/blockme dir/innocent",
         "blockme",
         false},
        {"exec -a, a file that cannot be read", {"other", "60"}, "blockme", "", "blockme", true},
        {"exec -a, a title, a file that cannot be read", {"other --for x"}, "blockme", "", "blockme.exe", true},
        {"exec -a, a long name cut by the kernel", {"other"}, "blockme-long-na", "", "blockme-long-name-app", true},
        {"exec -a, a long name without extension", {"other"}, "blockme-long-na", "", "blockme-long-name.exe", true},
        {"exec -a, a cut name is no shorter rule", {"other"}, "blockme-long-na", "", "blockme", false},
        {"a short name is not cut", {"other"}, "blockme", "", "blockme-long-name-app", false},
        {"the name counts only where the file is unknown",
         {"innocent", "60"},
         "blockme",
         "/usr/bin/innocent",
         "blockme",
         false},
        {"a link of another name to a file that cannot be read", {"/tmp/links/other"}, "other", "", "blockme", false},
        {"no arguments, a file that cannot be read", {""}, "blockme", "", "blockme", true},
        {"an empty name, a file that cannot be read", {"", "60"}, "blockme", "", "blockme", true},
        {"a zombie", {}, "blockme", "", "blockme", false},
        // The kernel cuts a long name to the 15 bytes that a file among the arguments may share: a program
        // named after its own file runs no script.
        {"a long-named program given a file of the same first bytes",
         {"./longprogramname_a", "data/longprogramname_b.txt"},
         "longprogramname",
         "/home/u/longprogramname_a",
         "longprogramname_b",
         false},
        {"the same file as its second argument",
         {"./longprogramname_a", "-f", "data/longprogramname_b.txt"},
         "longprogramname",
         "/home/u/longprogramname_a",
         "longprogramname_b",
         false},
        {"run from memory under another name",
         {"other", "60"},
         "memfd:blockmem",
         "/memfd:blockmem (deleted)",
         "blockmem",
         true},
        {"run from memory, a file that cannot be read", {"other", "60"}, "memfd:blockmem", "", "blockmem", true},
        {"a title run from memory",
         {"blockmem --type=worker"},
         "memfd:blockmem",
         "/memfd:blockmem (deleted)",
         "blockmem",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray cmdline;
        // The kernel ends every argument with a NUL, the last one too, so the bytes are joined in
        // the same way.
        for (const QByteArray& argument : c.argv)
            cmdline += argument + '\0';
        // A zombie has given up its memory and its arguments with it, so its cmdline is empty. Its
        // comm still says blockme, and yet it must not match, because there is nothing left
        // running.
        const char state = c.argv.isEmpty() ? 'Z' : 'S';
        // The entry is not filled in by hand: namesOf works out the names from the raw bytes and
        // entryOf makes the entry from them. A failing case can therefore lie in either of these
        // or in matches.
        const ProcessEntry entry =
            ProcessMonitor::entryOf(ProcessTable::Naming::namesOf(cmdline, c.comm, state, c.exe), 1, 0);
        EXPECT_EQ(ProcessList::matches(entry, QString::fromUtf8(c.rule)), c.matches);
    }
}

// The place in the list decides, not how closely a rule fits: SLACK at 1 wins over slack at 2,
// though slack has the very letters of the executable. In the second list Slack.app wins at 0. The
// entry lies in no bundle, but the rule without its extension equals the executable's name.
TEST(ProcessList, FirstMatchFollowsTheWatchListOrder)
{
    const ProcessEntry entry{5, QStringLiteral("/opt/Slack/slack --type=renderer"), 0};
    const ProcessList::Matcher matcher({QStringLiteral("zoom"), QStringLiteral("SLACK"), QStringLiteral("slack")});
    EXPECT_EQ(matcher.firstMatch(entry), qsizetype(1));
    EXPECT_EQ(ProcessList::Matcher({QStringLiteral("Slack.app"), QStringLiteral("slack")}).firstMatch(entry),
              qsizetype(0));
    // Without rules the result is empty and not 0, which would point at a first rule.
    EXPECT_EQ(ProcessList::Matcher({}).firstMatch(entry), std::nullopt);

    const std::vector<ProcessEntry> table{
        entry,
        {6, QStringLiteral("/usr/bin/zoom"), 0},
        {7, QStringLiteral("/opt/Slack/chrome_crashpad_handler"), 0},
        {8, QStringLiteral("/Applications/Slack.app/Contents/Frameworks/Helper.app/Contents/MacOS/Helper"), 0}};
    // The crash handler only lives in a folder called Slack; the helper lives inside the bundle.
    const std::vector<ProcessEntry> expected{entry, table[3]};
    // The result holds whole entries in the order of the table. Helper has its own Helper.app
    // around it, and the outer Slack.app is enough for a match.
    EXPECT_EQ(ProcessList::matching(table, QStringLiteral("slack")), expected);
}

// The watch list joins three groups in a fixed order. The tails checked below also give their
// sizes: 8 + 6 = 14 task managers, 6 + 2 = 8 time settings and 5 + 3 = 8 installers, together 30.
// A name added to a group changes this total, and one added before a tail also shifts the mid()
// offset.
TEST(TamperWatchlist, GroupsFollowThePolicy)
{
    // A policy left at its defaults watches nothing.
    EXPECT_TRUE(TamperWatchlist::watchlist(TamperPolicy{}).isEmpty());
    // Five switches lead to three groups. With all of them on, each group appears once and none is
    // repeated.
    const TamperPolicy all{true, true, true, true, true};
    const QStringList names = TamperWatchlist::watchlist(all);
    EXPECT_EQ(names, TamperWatchlist::taskManagers() + TamperWatchlist::timeSettings() + TamperWatchlist::installers());
    EXPECT_EQ(names.size(), 30);
    EXPECT_EQ(names.first(), QStringLiteral("Activity Monitor"));
    // Only the names from the ninth on are spelled out. Of the eight before them, the first is
    // checked by names.first() above, and the others only through the total.
    EXPECT_EQ(TamperWatchlist::taskManagers().mid(8),
              (QStringList{QStringLiteral("gnome-system-monitor"), QStringLiteral("plasma-systemmonitor"),
                           QStringLiteral("ksysguard"), QStringLiteral("gnome-terminal-server"),
                           QStringLiteral("konsole"), QStringLiteral("xterm")}));
    EXPECT_EQ(TamperWatchlist::timeSettings().mid(6),
              (QStringList{QStringLiteral("gnome-control-center"), QStringLiteral("timedatectl")}));
    EXPECT_EQ(
        TamperWatchlist::installers().mid(5),
        (QStringList{QStringLiteral("gnome-software"), QStringLiteral("plasma-discover"), QStringLiteral("synaptic")}));
    // The fourth switch alone brings in the time settings and nothing from the other two groups.
    const TamperPolicy timeOnly{false, false, false, true, false};
    EXPECT_EQ(TamperWatchlist::watchlist(timeOnly), TamperWatchlist::timeSettings());
}

// Each of the 9 back ends is held against each of the 30 names, 270 checks in all, by the same
// matches that serves ordinary rules. A rule needs the whole name, so apt on the list would catch
// /usr/bin/apt but not apt-get or aptitude; related commands therefore need checks of their own.
TEST(TamperWatchlist, NeverListsAPackageManagerBackEnd)
{
    const TamperPolicy all{true, true, true, true, true};
    const QStringList names = TamperWatchlist::watchlist(all);
    for (const char* backEnd :
         {"dpkg", "apt", "apt-get", "aptitude", "rpm", "dnf", "yum", "packagekitd", "unattended-upgrade"}) {
        for (const QString& name : names) {
            EXPECT_FALSE(ProcessList::matches({1, QStringLiteral("/usr/bin/") + QLatin1StringView(backEnd), 0}, name))
                << backEnd << " caught by " << name.toStdString();
        }
    }
}

// isTool tests one name, while tool goes through a list and returns the name that fits, or nothing
// when none does. Both look at what the process runs, not at what it was given to work on.
TEST(TamperWatchlist, IsToolNeedsTheWholeExecutableName)
{
    const ProcessEntry terminal{1, QStringLiteral("/Applications/Utilities/Terminal.app/Contents/MacOS/Terminal"), 0};
    const ProcessEntry editor{2, QStringLiteral("/usr/bin/vim Terminal"), 0};
    const ProcessEntry konsole{3, QStringLiteral("/usr/bin/konsole --new-tab"), 0};
    // Outer blanks and letter case do not matter. For vim, Terminal is only an argument, and an
    // empty name fits nothing instead of everything.
    EXPECT_TRUE(TamperWatchlist::isTool(terminal, QStringLiteral(" terminal ")));
    EXPECT_FALSE(TamperWatchlist::isTool(editor, QStringLiteral("Terminal")));
    EXPECT_FALSE(TamperWatchlist::isTool(terminal, QString()));
    EXPECT_EQ(TamperWatchlist::tool(konsole, TamperWatchlist::taskManagers()), QStringLiteral("konsole"));
    EXPECT_EQ(TamperWatchlist::tool(editor, TamperWatchlist::taskManagers()), std::nullopt);

    // From /proc: the name it was started by, whole, or the file it runs.
    const ProcessEntry renamed{4, QStringLiteral("innocent -e top"), 0, QStringLiteral("innocent"),
                               QStringLiteral("xterm")};
    // Started as top but running htop, so each of the two names must be accepted: top through the
    // program, htop through the file.
    const ProcessEntry linked{5, QStringLiteral("/opt/My Tools/top -d 1"), 0, QStringLiteral("/opt/My Tools/top"),
                              QStringLiteral("htop")};
    // Cut at its space, this path would end in top; taken whole, it ends in tool.
    const ProcessEntry inFolder{6, QStringLiteral("/opt/top dir/tool"), 0, QStringLiteral("/opt/top dir/tool"),
                                QStringLiteral("tool")};
    // Starting xterm as innocent does not hide it, because the file still gives its name. The top
    // after -e is an argument and does not count.
    EXPECT_TRUE(TamperWatchlist::isTool(renamed, QStringLiteral("XTerm")));
    EXPECT_FALSE(TamperWatchlist::isTool(renamed, QStringLiteral("top")));
    EXPECT_TRUE(TamperWatchlist::isTool(linked, QStringLiteral("top")));
    EXPECT_TRUE(TamperWatchlist::isTool(linked, QStringLiteral("htop")));
    EXPECT_FALSE(TamperWatchlist::isTool(inFolder, QStringLiteral("top")));
    EXPECT_EQ(TamperWatchlist::tool(renamed, TamperWatchlist::taskManagers()), QStringLiteral("xterm"));

    // Not const, because the script name is set between the two checks. The command text holds the
    // path of timedatectl from the start, but there it is only an argument of python3; once the
    // script field names it, the process counts as that tool.
    ProcessEntry script{7, QStringLiteral("/usr/bin/python3 /opt/tools/timedatectl"), 0,
                        QStringLiteral("/usr/bin/python3"), QStringLiteral("python3.11")};
    EXPECT_FALSE(TamperWatchlist::isTool(script, QStringLiteral("timedatectl")));
    script.script = QStringLiteral("timedatectl");
    EXPECT_TRUE(TamperWatchlist::isTool(script, QStringLiteral("timedatectl")));
}
