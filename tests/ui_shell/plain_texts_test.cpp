// Texts from the user, a file or the browser reach tooltips and accessible texts as plain text: every
// one of them here looks like HTML, and nothing in the window may show it as markup.
#include "ui/shell/main_window.h"

#include "store/state_store.h"
#include "support/manual_store.h"
#include "support/manual_timers.h"
#include "support/qt_printers.h"
#include "support/temp_home.h"
#include "ui/blocklist/blocklist_row.h"
#include "ui/blocklist/elided_label.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/text_button.h"
#include "ui/kit/text_label.h"
#include "ui_support/widget_probe.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QTextDocument>

using namespace tolvane;

namespace {

const QString plainTextsMarkup = QStringLiteral("<img src=\"file:///tmp/tolvane-x.png\"><b>粗</b>&amp;");

AppState markupEverywhere()
{
    const QString m = plainTextsMarkup;
    AppState state;
    state.view = ViewID::Focus;
    state.focusConfig.theme = m;
    state.themes = {m, QStringLiteral("学习")};
    state.focusSchedules = {{QStringLiteral("s1"), {1, 2, 3}, 540, 600, m, ProtectionLevel::Regret, true, {}}};
    state.blocklist.groups.append(m);
    state.blocklist.websites = {
        {QStringLiteral("w1"), m, RuleType::Keyword, m, true, 3, {m, QStringLiteral("a.example")}},
    };
    state.blocklist.apps = {{QStringLiteral("a1"), m, m, m, true, 2}};
    state.stats.topSites = {{m, 4}};
    state.stats.topApps = {{m, 2}};
    state.recentBlocks = {RecentBlock::create(m, BlockKind::Website, QStringLiteral("09:30"))};
    state.settings.wallMessage = m;
    state.settings.wallSubtitle = m;
    return state;
}

// What Qt's tooltip shows for `tip`: rich text when it looks like HTML, else the text itself.
QString shownAsToolTip(const QString& tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

class PlainTextsTest : public ::testing::Test {
protected:
    PlainTextsTest()
    {
        store = std::make_unique<StateStore>(test::manualStoreOptions(timers, markupEverywhere()));
        RootView::Options options;
        options.timers = &timers;
        window = std::make_unique<MainWindow>(*store, options);
        window->show();
        test::settle(window.get());
    }

    // Every tooltip and accessible text of the shown window, from `where`.
    void checkShownTexts(const char* where)
    {
        test::settle(window.get());
        int tips = 0;
        for (QWidget* widget : QApplication::allWidgets()) {
            if (!widget->isVisible() || widget->window() != window.get())
                continue;
            const QString tip = widget->toolTip();
            if (!tip.isEmpty()) {
                ++tips;
                // Rich only as escaped text, which shows the user's text exactly; never the markup itself.
                EXPECT_TRUE(!Qt::mightBeRichText(tip) || shownAsToolTip(tip).contains(plainTextsMarkup))
                    << where << ": " << tip.toStdString();
            }
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
            if (!iface)
                continue;
            for (QAccessible::Text kind : {QAccessible::Name, QAccessible::Description}) {
                const QString text = iface->text(kind);
                EXPECT_FALSE(text.contains(QStringLiteral("&lt;")) || text.contains(QStringLiteral("<qt>")))
                    << where << ": " << text.toStdString();
            }
        }
        EXPECT_GT(tips, 0) << where;
    }

    test::TempHome home;
    test::ManualTimers timers;
    std::unique_ptr<StateStore> store;
    std::unique_ptr<MainWindow> window;
};

} // namespace

TEST_F(PlainTextsTest, NoTooltipOrAccessibleTextShowsUserTextAsMarkup)
{
    for (ViewID view : {ViewID::Focus, ViewID::Blocklist, ViewID::Stats, ViewID::Settings}) {
        store->navigate(view);
        checkShownTexts(storedValue(view).toUtf8().constData());
    }
    store->setFocusConfig([](FocusConfig& c) { c.mode = FocusMode::Schedule; });
    store->navigate(ViewID::Focus);
    checkShownTexts("schedules");

    store->navigate(ViewID::Blocklist);
    test::settle(window.get());
    auto* row = window->findChild<BlocklistRow*>(QStringLiteral("rule-w1"));
    ASSERT_NE(row, nullptr);
    test::click(row->exceptionsButton());
    checkShownTexts("exceptions");
    // The chip's remove button names the exception exactly, to the eye and to a screen reader.
    IconButton* remove = nullptr;
    for (QWidget* chip : window->findChildren<QWidget*>(QStringLiteral("exceptionChip"))) {
        auto* text = chip->findChild<ElidedLabel*>(QStringLiteral("exceptionText"));
        if (chip->isVisible() && text && text->text() == plainTextsMarkup)
            remove = chip->findChild<IconButton*>(QStringLiteral("removeException"));
    }
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(shownAsToolTip(remove->toolTip()), QStringLiteral("移除 ") + plainTextsMarkup);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(remove);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("移除 ") + plainTextsMarkup);

    store->openWall(plainTextsMarkup, BlockKind::Website);
    checkShownTexts("wall");
}
