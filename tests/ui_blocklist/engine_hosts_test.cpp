/*
 * Follows one website from the add dialog of the blocklist screen through the store into the hosts
 * file while a focus session is running. Changes reach the file some time after their cause, so
 * each is waited for before the contents are checked.
 */
#include "store/state_store.h"
#include "support/environment_fixture.h"
#include "support/wait.h"
#include "ui/blocklist/blocklist_view.h"
#include "ui/kit/modal_host.h"
#include "ui/kit/palette_context.h"
#include "ui_support/widget_probe.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace tolvane;

namespace {

class EngineHostsTest : public test::EnvironmentFixture {};

} // namespace

TEST_F(EngineHostsTest, AWebsiteAddedDuringASessionReachesTheHostsFile)
{
    AppState state;
    state.blocklist.websites = {
        {QStringLiteral("w1"), QStringLiteral("old.example"), RuleType::Domain, {}, true, 0, {}}};
    StateStore& store = start(state);
    store.startFocus(1500, FocusMode::Oneoff, QStringLiteral("学习"), ProtectionLevel::Regret);
    // Once the first rule is in the file the session's blocking is in force, so new.example has to
    // arrive by a later write.
    ASSERT_TRUE(test::waitUntil([&] { return hosts().contains("old.example"); }));

    // Owns the view and the host. As a local it goes before the fixture's store, which the view
    // refers to.
    QWidget root;
    root.resize(1000, 720);
    new PaletteContext(&root, Palette::dark());
    auto* layout = new QVBoxLayout(&root);
    layout->addWidget(new BlocklistView(store, &root));
    auto* host = new ModalHost(&root);
    root.show();
    test::settle(&root);

    test::click(root.findChild<QWidget*>(QStringLiteral("addButton")));
    test::settle(&root);
    ASSERT_NE(host->currentContent(), nullptr);
    QTest::keyClicks(root.findChild<QLineEdit*>(QStringLiteral("patternFieldEdit")),
                     QStringLiteral("https://new.example/x"));
    test::click(root.findChild<QWidget*>(QStringLiteral("submitButton")));
    test::settle(&root);

    ASSERT_TRUE(test::waitUntil([&] { return hosts().contains("new.example"); }));
    const QByteArray written = hosts();
    EXPECT_TRUE(written.contains("127.0.0.1 new.example"));
    EXPECT_TRUE(written.contains("127.0.0.1 www.new.example"));
    EXPECT_TRUE(written.contains("old.example"));
    EXPECT_TRUE(written.startsWith("127.0.0.1 localhost\n")); // unmarked lines stay
    EXPECT_FALSE(written.contains("/x"));
}
