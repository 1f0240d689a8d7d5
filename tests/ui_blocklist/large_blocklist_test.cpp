// The screen with as many rules as the application accepts, in a scroll area as the window shows it: rows
// exist only for what is in view, and the search, the switches, deletion, the keyboard and the names a
// screen reader hears work as they do for a few rules. Timings are bench_blocklist's.
#include "blocklist_window.h"
#include "ui/blocklist/blocklist_row.h"
#include "ui/blocklist/elided_label.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/reading_order.h"
#include "ui/kit/text_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/toggle_switch.h"

#include <QAccessible>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

using namespace tolvane;

namespace {

constexpr int manyRules = 100000;

class LargeBlocklistTest : public test::BlocklistWindowTest {
protected:
    // Made once: the cases share the rules' texts, as copies of a state do.
    static const AppState& manyRulesState()
    {
        static const AppState state = [] {
            AppState made;
            made.blocklist.websites.reserve(manyRules);
            for (int i = 0; i < manyRules; ++i) {
                const QString number = QString::number(i);
                made.blocklist.websites.push_back(
                    {u'w' + number,
                     QStringLiteral("site") + QString(6 - number.size(), u'0') + number + QStringLiteral(".example"),
                     RuleType::Domain,
                     {},
                     true,
                     0,
                     {}});
            }
            return made;
        }();
        return state;
    }

    void SetUp() override
    {
        makeStore(manyRulesState());
        root = std::make_unique<QWidget>();
        root->resize(1000, 720);
        context = new PaletteContext(root.get(), Palette::of(AppTheme::Dark));
        auto* layout = new QVBoxLayout(root.get());
        layout->setContentsMargins(0, 0, 0, 0);
        scroll = new QScrollArea(root.get());
        scroll->setWidgetResizable(true);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(Metrics::mainGutter, Metrics::mainTop, Metrics::mainGutter, Metrics::mainBottom);
        view = new BlocklistView(*store, content);
        column->addWidget(view);
        column->addStretch(1);
        scroll->setWidget(content);
        layout->addWidget(scroll);
        host = new ModalHost(root.get());
        root->show();
        QApplication::setActiveWindow(root.get());
        test::settle(root.get());
    }

    QList<BlocklistRow*> builtRows() const { return view->findChildren<BlocklistRow*>(); }
    BlocklistRow* row(int rule) const { return find<BlocklistRow>(QStringLiteral("rule-w%1").arg(rule)); }
    QString count() const { return find<TextLabel>(QStringLiteral("ruleCount"))->text(); }

    bool inView(QWidget* widget) const
    {
        const QRect at(widget->mapTo(scroll->viewport(), QPoint(0, 0)), widget->size());
        return widget->isVisible() && scroll->viewport()->rect().contains(at);
    }

    // Tab as the window takes it: the next control in reading order, scrolled into view.
    void tab(bool forward = true)
    {
        ReadingOrder::focus(ReadingOrder::next(root.get(), QApplication::focusWidget(), forward),
                            forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        test::settle(root.get());
    }

    QScrollArea* scroll = nullptr;
};

} // namespace

TEST_F(LargeBlocklistTest, OnlyTheRulesInViewHaveRowsAndTheListIsAsTallAsAllOfThem)
{
    EXPECT_EQ(count(), QStringLiteral("100000 项"));
    ASSERT_NE(row(0), nullptr);
    EXPECT_TRUE(inView(row(0)));
    EXPECT_EQ(row(0)->primaryLabel()->text(), QStringLiteral("site000000.example"));
    EXPECT_LT(builtRows().size(), 60);
    const int pitch = row(0)->height();
    QWidget* list = find(QStringLiteral("ruleList"));
    EXPECT_EQ(list->height(), pitch * (manyRules - 1) + pitch - 1); // the last row has no rule below it

    // Dragged to the end, and back into the middle: the rows there show, and no more of them exist.
    QScrollBar* bar = scroll->verticalScrollBar();
    bar->setValue(bar->maximum());
    test::settle(root.get());
    BlocklistRow* last = row(manyRules - 1);
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(inView(last));
    EXPECT_FALSE(last->showsBorder());
    EXPECT_EQ(last->primaryLabel()->text(), QStringLiteral("site099999.example"));
    bar->setValue(bar->maximum() / 2);
    test::settle(root.get());
    const int middle = (bar->value() - list->mapTo(scroll->widget(), QPoint(0, 0)).y()) / pitch + 2;
    ASSERT_NE(row(middle), nullptr);
    EXPECT_TRUE(inView(row(middle)));
    EXPECT_TRUE(row(middle)->showsBorder());
    EXPECT_EQ(row(middle)->y(), middle * pitch);
    EXPECT_LT(builtRows().size(), 60);
}

// Tab walks on from the last row in view to the next rule, and Shift+Tab back; the focused row stays
// while the list scrolls far away from it.
TEST_F(LargeBlocklistTest, TheKeyboardWalksEveryRuleInReadingOrder)
{
    int lastInView = 0;
    while (row(lastInView + 1) && inView(row(lastInView + 1)))
        ++lastInView;
    row(lastInView)->deleteButton()->setFocus(Qt::TabFocusReason);
    tab();
    BlocklistRow* next = row(lastInView + 1);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), next->exceptionsButton());
    EXPECT_TRUE(inView(next->exceptionsButton()));
    tab();
    tab();
    EXPECT_EQ(QApplication::focusWidget(), next->deleteButton());
    tab();
    ASSERT_NE(row(lastInView + 2), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), row(lastInView + 2)->exceptionsButton());
    tab(false);
    EXPECT_EQ(QApplication::focusWidget(), next->deleteButton());

    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    test::settle(root.get());
    EXPECT_EQ(QApplication::focusWidget(), next->deleteButton());
    EXPECT_EQ(next->objectName(), QStringLiteral("rule-w%1").arg(lastInView + 1));
    tab();
    EXPECT_EQ(QApplication::focusWidget(), row(lastInView + 2)->exceptionsButton());
    EXPECT_TRUE(inView(row(lastInView + 2)));

    // From the search field the next control is the first rule's, as for a short list.
    find(QStringLiteral("searchField"))->setFocus(Qt::TabFocusReason);
    tab();
    EXPECT_EQ(QApplication::focusWidget(), row(0)->exceptionsButton());
}

TEST_F(LargeBlocklistTest, SearchSwitchDeleteAndTheNamesHeard)
{
    type(find<QLineEdit>(QStringLiteral("searchField")), QStringLiteral("site09999"));
    test::settle(root.get());
    EXPECT_EQ(count(), QStringLiteral("10 项")); // site099990 … site099999
    ASSERT_NE(row(99999), nullptr);
    EXPECT_FALSE(row(99999)->showsBorder());
    find<QLineEdit>(QStringLiteral("searchField"))->clear();
    test::settle(root.get());
    EXPECT_EQ(count(), QStringLiteral("100000 项"));

    BlocklistRow* second = row(1);
    test::click(second->enableSwitch());
    test::settle(root.get());
    EXPECT_FALSE(store->state().blocklist.websites[1].enabled);
    EXPECT_EQ(row(1), second);
    EXPECT_FALSE(second->enableSwitch()->isOn());

    second->deleteButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(second->deleteButton(), Qt::Key_Space);
    test::settle(root.get());
    EXPECT_EQ(store->state().blocklist.websites.size(), std::size_t(manyRules - 1));
    EXPECT_EQ(count(), QStringLiteral("99999 项"));
    EXPECT_EQ(QApplication::focusWidget(), row(2)->deleteButton());
    EXPECT_EQ(row(2)->y(), second->height()); // where the deleted rule stood
    EXPECT_EQ(QAccessible::queryAccessibleInterface(row(2)->deleteButton())->text(QAccessible::Name),
              QStringLiteral("删除 site000002.example"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(row(2)->enableSwitch())->text(QAccessible::Name),
              QStringLiteral("启用 site000002.example"));
    EXPECT_EQ(row(2)->exceptionsButton()->accessibleText(), QStringLiteral("例外 site000002.example"));
    EXPECT_EQ(row(1), nullptr);
}
