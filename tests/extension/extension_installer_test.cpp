/*
 * Exercises installing, inspecting and removing the native messaging manifests that let browser
 * extensions start a local host program. Plain tests check the fixed values: folders, file name,
 * extension identifiers and resource lookup. Fixture tests run a real installer against a
 * temporary home, then read the written files, the reported status and the log back to confirm
 * that they agree. Status depends on two things on disk, the manifest and the host it names, so
 * several tests change one of them between calls and query again.
 */
#include "extension/extension_installer.h"

#include "extension/native_messaging.h"
#include "log/log.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

using namespace tolvane;

namespace {

// Gives an empty object when the file cannot be opened or does not hold a JSON object. A missing
// manifest therefore shows up as a failed comparison with the expected five members, not as a
// crash.
QJsonObject readObject(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Gives each test its own temporary home and a stub host file that exists before any installer is
// built. Installers are handed the address of m_log, so they must not outlive the fixture; locals
// in a test body meet that.
class ExtensionInstallerTest : public ::testing::Test {
protected:
    ExtensionInstallerTest()
        : m_log(std::nullopt)
    {
        m_host = m_home.file("host/tolvane-native-host");
        // QFile::open does not create parent folders, so the host folder has to exist first.
        QDir().mkpath(QFileInfo(m_host).absolutePath());
        QFile file(m_host);
        file.open(QIODevice::WriteOnly);
        file.write("#!/bin/sh\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    ExtensionInstaller installer() { return ExtensionInstaller::companion(m_host, homePath(), &m_log); }
    QString homePath() const { return m_home.file("home"); }

    test::TempHome m_home;
    Log m_log;
    QString m_host;
};

} // namespace

TEST(BrowserKind, CasesLabelsAndFolders)
{
    EXPECT_EQ(storedValue(BrowserKind::Chrome), "chrome");
    EXPECT_EQ(storedValue(BrowserKind::Firefox), "firefox");
    // The order matters as well as the content, since allStatuses is later indexed with Chrome
    // first. The extra parentheses stop the macro from splitting its arguments at the comma inside
    // the braces.
    EXPECT_EQ(allCases<BrowserKind>(), (std::array{BrowserKind::Chrome, BrowserKind::Firefox}));
    EXPECT_EQ(label(BrowserKind::Chrome), "Chrome / Edge / Brave");
    EXPECT_EQ(label(BrowserKind::Firefox), "Firefox");
    EXPECT_EQ(manifestDirectory(BrowserKind::Chrome, "/h"), "/h/.config/google-chrome/NativeMessagingHosts");
    // One Chrome kind stands for a family of four browser folders. The first entry is the same
    // folder that manifestDirectory returns alone.
    EXPECT_EQ(manifestDirectories(BrowserKind::Chrome, "/h"),
              QStringList({"/h/.config/google-chrome/NativeMessagingHosts", "/h/.config/chromium/NativeMessagingHosts",
                           "/h/.config/microsoft-edge/NativeMessagingHosts",
                           "/h/.config/BraveSoftware/Brave-Browser/NativeMessagingHosts"}));
    EXPECT_EQ(manifestDirectory(BrowserKind::Firefox, "/h"), "/h/.mozilla/native-messaging-hosts");
    EXPECT_EQ(manifestFileName(), "org.tolvane.app.json");
}

TEST(Companion, Identifiers)
{
    const QString chrome = ExtensionInstaller::Companion::chromeId();
    EXPECT_EQ(chrome.size(), 32);
    // Chrome writes a 128-bit extension id as 32 letters, with a to p in place of the hex digits 0
    // to f. A letter past p can therefore not occur in a valid id.
    EXPECT_TRUE(std::all_of(chrome.begin(), chrome.end(), [](QChar c) { return c >= u'a' && c <= u'p'; }));
    EXPECT_EQ(ExtensionInstaller::Companion::chromeOrigin(), "chrome-extension://" + chrome + "/");
    EXPECT_EQ(ExtensionInstaller::Companion::identifier(BrowserKind::Firefox), "focus@tolvane.org");
    EXPECT_EQ(ExtensionInstaller::Companion::identifier(BrowserKind::Chrome), chrome);
}

TEST(Companion, ResourceFolderOfAKind)
{
    test::TempHome home;
    const QString root = home.file("share");
    // The lookup depends on the folder being on disk: nothing is returned until it exists, and
    // creating the chrome folder does not make the Firefox one resolve.
    EXPECT_EQ(ExtensionInstaller::Companion::directory(BrowserKind::Chrome, root), std::nullopt);
    QDir().mkpath(root + "/BrowserExtension/chrome");
    EXPECT_EQ(ExtensionInstaller::Companion::directory(BrowserKind::Chrome, root), root + "/BrowserExtension/chrome");
    EXPECT_EQ(ExtensionInstaller::Companion::directory(BrowserKind::Firefox, root), std::nullopt);
}

TEST_F(ExtensionInstallerTest, InstallChromeWritesEveryChromiumFamilyFolder)
{
    ExtensionInstaller subject = installer();
    const ExtensionInstaller::InstallResult result = subject.install(BrowserKind::Chrome);
    // Must be an ASSERT, because the next check dereferences manifestPath, which needs a value.
    ASSERT_TRUE(result.succeeded()) << result.error.toStdString();
    // Four files are written, but the result names just the one in the family's first folder.
    EXPECT_EQ(*result.manifestPath, homePath() + "/.config/google-chrome/NativeMessagingHosts/org.tolvane.app.json");
    for (const QString& folder : manifestDirectories(BrowserKind::Chrome, homePath())) {
        const QJsonObject manifest = readObject(folder + "/org.tolvane.app.json");
        EXPECT_EQ(manifest, subject.manifest(BrowserKind::Chrome)) << folder.toStdString();
    }
    const ExtensionStatus status = subject.status(BrowserKind::Chrome);
    EXPECT_TRUE(status.installed);
    EXPECT_TRUE(status.hostExists);
    EXPECT_FALSE(status.stale);
    EXPECT_EQ(status.label(), "已安装");
    EXPECT_EQ(m_log.recent().front().message, "installed the native messaging manifest");
}

TEST_F(ExtensionInstallerTest, ManifestMembers)
{
    ExtensionInstaller subject = installer();
    const QJsonObject chrome = subject.manifest(BrowserKind::Chrome);
    const QJsonObject firefox = subject.manifest(BrowserKind::Firefox);
    for (const QJsonObject& manifest : {chrome, firefox}) {
        EXPECT_EQ(manifest.value("name").toString(), NativeMessaging::hostName());
        EXPECT_EQ(manifest.value("description").toString(), QStringLiteral("澄·境 浏览器扩展本机消息宿主"));
        EXPECT_EQ(manifest.value("path").toString(), m_host);
        EXPECT_EQ(manifest.value("type").toString(), "stdio");
    }
    // The two browser families name their allow list differently, so each manifest must carry its
    // own key and lack the other's. With the four shared members that makes the five counted
    // below.
    EXPECT_EQ(chrome.value("allowed_origins").toArray(), QJsonArray({ExtensionInstaller::Companion::chromeOrigin()}));
    EXPECT_FALSE(chrome.contains("allowed_extensions"));
    EXPECT_EQ(firefox.value("allowed_extensions").toArray(), QJsonArray({"focus@tolvane.org"}));
    EXPECT_FALSE(firefox.contains("allowed_origins"));
    EXPECT_EQ(chrome.size(), 5);
    EXPECT_EQ(firefox.size(), 5);

    // The setters replace the default list instead of adding to it, and manifest() reflects the
    // change at once without another install.
    subject.setAllowedOrigins({"chrome-extension://other/"});
    subject.setAllowedExtensions({"a@b", "c@d"});
    EXPECT_EQ(subject.manifest(BrowserKind::Chrome).value("allowed_origins").toArray(),
              QJsonArray({"chrome-extension://other/"}));
    EXPECT_EQ(subject.manifest(BrowserKind::Firefox).value("allowed_extensions").toArray(), QJsonArray({"a@b", "c@d"}));
}

TEST_F(ExtensionInstallerTest, ManifestFileIsPrettySortedJson)
{
    ExtensionInstaller subject = installer();
    ASSERT_TRUE(subject.install(BrowserKind::Firefox).succeeded());
    QFile file(subject.manifestPath(BrowserKind::Firefox));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The match needs exactly two spaces of indent. Qt's own indented JSON output uses four, so
    // writing that directly would fail here.
    EXPECT_TRUE(text.contains("\n  \"allowed_extensions\""));
    EXPECT_LT(text.indexOf("\"description\""), text.indexOf("\"name\""));
    EXPECT_LT(text.indexOf("\"path\""), text.indexOf("\"type\""));
    EXPECT_EQ(subject.manifestPath(BrowserKind::Firefox),
              homePath() + "/.mozilla/native-messaging-hosts/org.tolvane.app.json");
}

TEST_F(ExtensionInstallerTest, StatusOfMissingHostAndUnreadableManifest)
{
    ExtensionInstaller subject = installer();
    ASSERT_TRUE(subject.install(BrowserKind::Chrome).succeeded());
    const QString moved = m_home.file("moved-host");
    // Moving the host leaves the manifest in place but pointing at a path that no longer exists,
    // which is what makes an installation stale.
    ASSERT_TRUE(QFile::rename(m_host, moved));
    ExtensionStatus status = subject.status(BrowserKind::Chrome);
    EXPECT_TRUE(status.installed);
    EXPECT_FALSE(status.hostExists);
    EXPECT_TRUE(status.stale);
    EXPECT_EQ(status.label(), "需修复");

    // The manifest's own "path" wins over the installer's.
    ExtensionInstaller elsewhere = ExtensionInstaller::companion(moved, homePath());
    // This installer's own host does exist at the new place, yet the status follows the path
    // stored in the manifest, so it is still stale.
    status = elsewhere.status(BrowserKind::Chrome);
    EXPECT_EQ(status.hostPath, m_host);
    EXPECT_TRUE(status.stale);

    QFile broken(subject.manifestPath(BrowserKind::Chrome));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("not json");
    broken.close();
    // A manifest that cannot be parsed still counts as installed, and the host path falls back to
    // the installer's own. Just one copy was overwritten; the other family folders still name
    // m_host, so getting the moved path shows that they are not consulted for it.
    status = elsewhere.status(BrowserKind::Chrome);
    EXPECT_TRUE(status.installed);
    EXPECT_EQ(status.hostPath, moved);
    EXPECT_TRUE(status.hostExists);
    EXPECT_FALSE(status.stale);
}

// Here the host is missing too, but staleness needs an installed manifest, so the label stays at
// not installed instead of asking for a repair.
TEST_F(ExtensionInstallerTest, NothingInstalledIsNeverStale)
{
    ExtensionInstaller missingHost = ExtensionInstaller::companion(m_home.file("nowhere"), homePath());
    const std::vector<ExtensionStatus> statuses = missingHost.allStatuses();
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_EQ(statuses[0].browser, BrowserKind::Chrome);
    EXPECT_EQ(statuses[1].browser, BrowserKind::Firefox);
    for (const ExtensionStatus& status : statuses) {
        EXPECT_FALSE(status.installed);
        EXPECT_FALSE(status.stale);
        EXPECT_EQ(status.label(), "未安装");
    }
}

TEST_F(ExtensionInstallerTest, UninstallRemovesEveryCopyAndKeepsFolders)
{
    ExtensionInstaller subject = installer();
    // Removing a manifest that was never there counts as success, so uninstall can be repeated.
    EXPECT_TRUE(subject.uninstall(BrowserKind::Chrome));
    const std::map<BrowserKind, ExtensionInstaller::InstallResult> results = subject.installAll();
    ASSERT_EQ(results.size(), 2u);
    for (const auto& [kind, result] : results)
        EXPECT_TRUE(result.succeeded());
    subject.uninstallAll();
    for (BrowserKind kind : allCases<BrowserKind>()) {
        EXPECT_FALSE(subject.status(kind).installed);
        for (const QString& folder : manifestDirectories(kind, homePath())) {
            // The folders stay because other applications register their own hosts in them.
            EXPECT_TRUE(QFileInfo(folder).isDir());
            EXPECT_FALSE(QFileInfo::exists(folder + "/org.tolvane.app.json"));
        }
    }
}

TEST_F(ExtensionInstallerTest, FailureIsReportedAndLogged)
{
    // A file where a manifest folder belongs.
    QDir().mkpath(homePath() + "/.config/microsoft-edge");
    QFile blocker(homePath() + "/.config/microsoft-edge/NativeMessagingHosts");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ExtensionInstaller subject = installer();
    // The blocked folder is the third of four, so its failure makes the whole result fail even
    // though other copies are written. A failed result does not mean that the disk is unchanged.
    const ExtensionInstaller::InstallResult result = subject.install(BrowserKind::Chrome);
    EXPECT_FALSE(result.succeeded());
    EXPECT_FALSE(result.error.isEmpty());
    // Searches all recent entries, so the check does not depend on where the failure lands among
    // the messages for the other folders.
    bool logged = false;
    for (const LogEntry& entry : m_log.recent())
        logged = logged || entry.message == "could not install the native messaging manifest";
    EXPECT_TRUE(logged);
    // The other browsers of the family still got theirs.
    EXPECT_TRUE(subject.status(BrowserKind::Chrome).installed);
}

TEST_F(ExtensionInstallerTest, UninstallReportsARemovalThatFails)
{
    ExtensionInstaller subject = installer();
    // A folder with content where the manifest belongs cannot be removed as a file, not even by root.
    const QString path = subject.manifestPath(BrowserKind::Firefox);
    // Creates a folder at the manifest's own path, with a child inside so that it is not empty.
    QDir().mkpath(path + "/inside");
    EXPECT_FALSE(subject.uninstall(BrowserKind::Firefox));
    EXPECT_EQ(m_log.recent().front().message, "could not remove the native messaging manifest");
    // A failure for one browser does not carry over: Chrome has nothing to remove and still
    // reports success.
    EXPECT_TRUE(subject.uninstall(BrowserKind::Chrome));
}
