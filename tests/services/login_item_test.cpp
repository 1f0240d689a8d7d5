/*
 * Checks how a login item writes, recognises and switches off its autostart entry, all inside a
 * temporary home. The fixture builds two folder trees: one has libexec/tolvane beside bin and
 * counts as installed, the other has only bin, and there registering is refused. No program file
 * is created, as the folders are enough. The tests call set and then judge the outcome both
 * through isEnabled or sync and through the entry file itself.
 */
#include "platform/login_item.h"

#include "model/app_info.h"
#include "support/qt_printers.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace tolvane;

namespace {

class LoginItemTest : public ::testing::Test {
protected:
    LoginItemTest()
    {
        // The space in the folder name makes the quotes around the Exec path matter.
        QDir().mkpath(home.file(QStringLiteral("prefix dir/bin")));
        QDir().mkpath(home.file(QStringLiteral("prefix dir/libexec/tolvane")));
        QDir().mkpath(home.file(QStringLiteral("build/bin")));
    }

    QString installed() const { return home.file(QStringLiteral("prefix dir/bin/tolvane")); }
    QString config() const { return home.file(QStringLiteral("config")); }

    QByteArray entryText(const LoginItem& item) const
    {
        QFile file(item.entryPath());
        // An entry that cannot be opened reads as empty text, so a check for its content fails
        // instead of crashing.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    test::TempHome home;
};

} // namespace

TEST_F(LoginItemTest, OutsideAnInstalledLayoutNothingIsRegistered)
{
    const LoginItem item(AppInfo::name(), home.file(QStringLiteral("build/bin/tolvane")), config());
    // The copy has the same entry path, so the checks on the const item also see what set did
    // through the copy.
    LoginItem writable = item;
    EXPECT_FALSE(item.isEnabled());
    EXPECT_FALSE(writable.set(true));
    EXPECT_FALSE(writable.set(false));
    EXPECT_EQ(item.sync(true), std::nullopt);
    EXPECT_EQ(item.sync(false), std::nullopt);
    EXPECT_FALSE(QFile::exists(item.entryPath()));
}

TEST_F(LoginItemTest, SwitchingOnAndOff)
{
    LoginItem item(AppInfo::name(), installed(), config());
    EXPECT_TRUE(item.entryPath().endsWith(QStringLiteral("/config/autostart/org.tolvane.app.desktop")));
    EXPECT_TRUE(item.set(false)); // not registered: nothing to do
    EXPECT_FALSE(QFile::exists(item.entryPath()));
    EXPECT_TRUE(item.set(true));
    EXPECT_TRUE(item.isEnabled());
    const QByteArray text = entryText(item);
    EXPECT_TRUE(text.contains("Exec=\"" + installed().toUtf8() + "\"")) << text.toStdString();
    EXPECT_EQ(item.sync(true), std::nullopt);
    // sync is given the remembered setting and answers only when the entry disagrees, with the
    // entry's own state: here the entry is on, so true yields nothing and false yields true.
    EXPECT_EQ(item.sync(false), std::optional<bool>(true));
    EXPECT_TRUE(item.set(false));
    EXPECT_FALSE(item.isEnabled());
    // Once an entry exists, switching off keeps the file and marks it hidden; the earlier
    // set(false) had no file and created none.
    EXPECT_TRUE(entryText(item).contains("Hidden=true"));
    EXPECT_EQ(item.sync(true), std::optional<bool>(false));
}

TEST_F(LoginItemTest, ADesktopsOwnSwitchCountsAsOff)
{
    LoginItem item(AppInfo::name(), installed(), config());
    ASSERT_TRUE(item.set(true));
    QFile file(item.entryPath());
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("X-KDE-Autostart-enabled=false\n");
    file.close();
    EXPECT_FALSE(item.isEnabled());
    EXPECT_TRUE(item.set(true)); // rewritten without the switch
    EXPECT_TRUE(item.isEnabled());
}

TEST_F(LoginItemTest, AnEntryForAnotherProgramIsNotOurs)
{
    // Name and config folder match the item below, so the program path alone decides whose entry
    // it is.
    LoginItem other(AppInfo::name(), home.file(QStringLiteral("prefix dir/bin/other")), config());
    ASSERT_TRUE(other.set(true));
    const LoginItem item(AppInfo::name(), installed(), config());
    EXPECT_FALSE(item.isEnabled());
}

// The desktop-entry rules quote the path twice: the argument quoting and the string escaping.
TEST_F(LoginItemTest, AwkwardPathsAreQuotedAsTheDesktopEntryRulesSay)
{
    // Each pair is a folder name and its form in the file. One backslash becomes two by argument
    // quoting and four by string escaping; a dollar sign first gains one backslash, which is then
    // doubled. A percent sign is doubled because it starts a field code, and with no backslash in
    // it the second step changes nothing.
    const std::pair<const char*, const char*> cases[] = {
        {"back\\slash", "back\\\\\\\\slash"}, {"dollar$sign", "dollar\\\\$sign"}, {"quote\"mark", "quote\\\\\"mark"},
        {"back`tick", "back\\\\`tick"},       {"per%cent", "per%%cent"},
    };
    for (const auto& [folder, quoted] : cases) {
        const QString prefix = home.file(QString::fromLatin1(folder));
        ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("/bin"))) << folder;
        ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("/libexec/tolvane"))) << folder;
        LoginItem item(AppInfo::name(), prefix + QStringLiteral("/bin/tolvane"), config());
        ASSERT_TRUE(item.set(true)) << folder;
        const QByteArray expected = "Exec=\"" + home.path().toUtf8() + "/" + quoted + "/bin/tolvane\"\n";
        EXPECT_TRUE(entryText(item).contains(expected)) << entryText(item).toStdString();
        EXPECT_TRUE(item.isEnabled()) << folder;
        // The config folder is shared by all cases, so the next round has to replace this
        // switched-off entry with one for its own path.
        EXPECT_TRUE(item.set(false)) << folder;
    }
}
