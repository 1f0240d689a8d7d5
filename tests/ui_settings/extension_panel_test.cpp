/*
 * Drives ExtensionPanel with a real ExtensionInstaller, so installing and removing change real
 * manifest files under a temporary home, while the file manager is a fake that records paths. The
 * installer reaches the panel through the store: panelFor sets it there and then builds the panel.
 * Results are read in two places, the panel's statuses for what is on disk and the store's toast
 * for what the user is told. Failures are provoked by putting a file where a folder belongs, or
 * the reverse.
 */
#include "extension/extension_installer.h"
#include "fakes.h"
#include "store/store_fixture.h"
#include "support/test_files.h"
#include "ui/settings/extension_panel.h"

#include <QDir>
#include <QFile>

using namespace tolvane;

namespace {

// The real manifest installer in the temporary home, with a native host the test creates.
class ExtensionPanelTest : public test::StoreTest {
protected:
    // Each test starts with an executable host in place, because a manifest whose host is gone is
    // reported as stale.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(test::writeBytes(hostPath, "#!/bin/sh\n"));
        QFile::setPermissions(hostPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The store is given a pointer to the fixture's installer, which the fixture goes on owning.
    // Without a `folder` argument the panel gets an empty lookup, which is enough for tests that
    // never reveal a folder.
    ExtensionPanel panelFor(StateStore& store, ExtensionPanel::FolderLookup folder = {})
    {
        store.setExtensionInstaller(&installer);
        return ExtensionPanel(store, fileManager, std::move(folder));
    }

    // Reduces the statuses to (installed, stale) pairs in the panel's order, Chrome before
    // Firefox. For example, {{false, false}, {true, true}} means that Chrome has no manifest and
    // Firefox has a stale one.
    static std::vector<std::pair<bool, bool>> shown(const ExtensionPanel& panel)
    {
        std::vector<std::pair<bool, bool>> result;
        for (const ExtensionStatus& status : panel.statuses())
            result.push_back({status.installed, status.stale});
        return result;
    }

    // Must stay declared before `installer`: members are initialized in declaration order, and the
    // installer is built from this path.
    QString hostPath = home.file("tolvane-native-host");
    ExtensionInstaller installer = ExtensionInstaller::companion(hostPath, home.path());
    std::shared_ptr<test::FakeFileManager> fileManager = std::make_shared<test::FakeFileManager>();
};

TEST_F(ExtensionPanelTest, InstallRepairAndRemove)
{
    auto store = makeStore();
    ExtensionPanel panel = panelFor(*store);
    // Building the panel reads nothing; the list is empty until the first refresh.
    EXPECT_TRUE(panel.statuses().empty());
    panel.refresh();
    ASSERT_EQ(panel.statuses().size(), 2u);
    EXPECT_EQ(panel.statuses()[0].browser, BrowserKind::Chrome);
    EXPECT_EQ(panel.statuses()[1].browser, BrowserKind::Firefox);
    EXPECT_EQ(shown(panel), (std::vector<std::pair<bool, bool>>{{false, false}, {false, false}}));

    // No refresh follows here: install reads the statuses again by itself, and so does remove
    // further down.
    panel.install(BrowserKind::Firefox);
    EXPECT_EQ(store->toast(),
              std::optional<QString>(QStringLiteral("已安装 · 扩展 ID ") + ExtensionInstaller::Companion::firefoxId()));
    EXPECT_EQ(shown(panel), (std::vector<std::pair<bool, bool>>{{false, false}, {true, false}}));

    // A host that went away makes the manifest stale; installing again repairs it.
    QFile::remove(hostPath);
    panel.refresh();
    EXPECT_EQ(shown(panel), (std::vector<std::pair<bool, bool>>{{false, false}, {true, true}}));
    ASSERT_NO_FATAL_FAILURE(test::writeBytes(hostPath, "#!/bin/sh\n"));
    QFile::setPermissions(hostPath, QFile::ReadOwner | QFile::ExeOwner);
    panel.install(BrowserKind::Firefox);
    EXPECT_EQ(shown(panel), (std::vector<std::pair<bool, bool>>{{false, false}, {true, false}}));

    // Removing clears the installed flag and leaves no stale flag behind, which gives the same
    // pairs as before the first install.
    panel.remove(BrowserKind::Firefox);
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("已移除 Firefox 的本机消息清单")));
    EXPECT_EQ(shown(panel), (std::vector<std::pair<bool, bool>>{{false, false}, {false, false}}));
}

TEST_F(ExtensionPanelTest, FailuresAreToldAsFailures)
{
    auto store = makeStore();
    ExtensionPanel panel = panelFor(*store);
    // A file where the manifest folder must go: the install cannot create it.
    const QString folder = manifestDirectory(BrowserKind::Chrome, home.path());
    // Creates just the parent, which leaves the folder's own name free for the plain file written
    // next.
    QDir().mkpath(QFileInfo(folder).path());
    ASSERT_NO_FATAL_FAILURE(test::writeBytes(folder, "not a folder"));
    panel.install(BrowserKind::Chrome);
    ASSERT_TRUE(store->toast().has_value());
    // Only the prefix is compared, since the text after it gives the reason for the failure.
    EXPECT_TRUE(store->toast()->startsWith(QStringLiteral("安装失败："))) << store->toast()->toStdString();
    // The panel was never refreshed in this test, so two entries here show that a failed install
    // reads the statuses as well.
    EXPECT_EQ(panel.statuses().size(), 2u);

    // A folder where the manifest file is: the removal cannot delete it.
    const QString manifest = installer.manifestPath(BrowserKind::Firefox);
    // This makes the manifest path itself a directory with something in it, which deleting a file
    // cannot remove.
    QDir().mkpath(manifest + QStringLiteral("/inside"));
    panel.remove(BrowserKind::Firefox);
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("未能移除 Firefox 的本机消息清单")));
}

TEST_F(ExtensionPanelTest, WithoutAnInstaller)
{
    auto store = makeStore();
    // Built without panelFor, so the store never receives an installer.
    ExtensionPanel panel(*store, fileManager, {});
    panel.refresh();
    EXPECT_TRUE(panel.statuses().empty());
    panel.install(BrowserKind::Chrome);
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("当前构建未包含浏览器扩展支持。")));
    // Both actions give the same message. Without clearing it, the second check would pass on the
    // toast left by install.
    store->clearToast();
    panel.remove(BrowserKind::Chrome);
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("当前构建未包含浏览器扩展支持。")));
}

TEST_F(ExtensionPanelTest, RevealShowsTheFirstShippedFolder)
{
    const QString resources = home.file("share");
    // Computes a path under `resources` whether or not the folder exists; the test creates the
    // folders step by step.
    auto lookup = [&](BrowserKind kind) { return ExtensionInstaller::Companion::directory(kind, resources); };
    auto store = makeStore();
    ExtensionPanel panel = panelFor(*store, lookup);

    panel.revealFolder();
    EXPECT_TRUE(fileManager->shown.empty());
    EXPECT_EQ(store->toast(),
              std::optional<QString>(QStringLiteral("当前构建未打包浏览器扩展：扩展不随本程序提供，安装后可放入 "
                                                    "share/tolvane/BrowserExtension 下对应浏览器的文件夹。")));

    QDir().mkpath(resources + QStringLiteral("/BrowserExtension/firefox"));
    // The same panel now finds a folder it missed before, so the disk is looked at on each call.
    // With just firefox present, firefox is shown.
    panel.revealFolder();
    EXPECT_EQ(fileManager->shown, std::vector<QString>{resources + QStringLiteral("/BrowserExtension/firefox")});

    QDir().mkpath(resources + QStringLiteral("/BrowserExtension/chrome"));
    // With both folders present chrome wins, so Chrome is tried before Firefox.
    panel.revealFolder();
    EXPECT_EQ(fileManager->shown.back(), resources + QStringLiteral("/BrowserExtension/chrome"));
}

} // namespace
