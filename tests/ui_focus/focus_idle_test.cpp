#include "focus_view_fixture.h"

#include "ui/focus/duration_option_list.h"
#include "ui/focus/focus_settings_card.h"
#include "ui/focus/idle_panel.h"
#include "ui/kit/chip.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/number_field.h"
#include "ui/kit/settings_row.h"
#include "ui/kit/text_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/toggle_switch.h"
#include "ui_support/announcements.h"
#include "ui_support/widget_probe.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

using namespace tolvane;

namespace {

class FocusIdleTest : public test::FocusViewTest {
protected:
    DurationOptionList* breaks() { return view->idlePanel()->breakPresets(); }
    DurationOptionList* oneoffs() { return view->idlePanel()->oneoffPresets(); }
    const FocusConfig& cfg() { return store->state().focusConfig; }
};

} // namespace

TEST_F(FocusIdleTest, PomodoroLengthChips)
{
    makeView();
    const QList<Chip*> chips = view->idlePanel()->pomodoroChips();
    ASSERT_EQ(chips.size(), 3);
    EXPECT_EQ(chips[0]->title(), QStringLiteral("25 分钟"));
    EXPECT_EQ(chips[2]->title(), QStringLiteral("90 分钟"));
    EXPECT_TRUE(chips[0]->isSelected());
    click(chips[1]);
    EXPECT_EQ(cfg().pomodoroMinutes, 45);
    EXPECT_TRUE(chips[1]->isSelected());
    EXPECT_FALSE(chips[0]->isSelected());
}

TEST_F(FocusIdleTest, BreakPresetsSelectRemoveAndAdd)
{
    makeView();
    ASSERT_EQ(breaks()->options().size(), 3);
    click(breaks()->options()[2]);
    EXPECT_EQ(cfg().pomodoroBreakMinutes, 15);

    click(breaks()->options()[2]->removeButton()); // the chosen one: the selection moves to the first
    EXPECT_EQ(cfg().pomodoroBreaks, (std::vector<qint64>{5, 10}));
    EXPECT_EQ(cfg().pomodoroBreakMinutes, 5);
    ASSERT_EQ(breaks()->options().size(), 2);

    for (int i = 0; i < 3; ++i)
        click(breaks()->addButton());
    EXPECT_EQ(cfg().pomodoroBreaks, (std::vector<qint64>{5, 10, 5, 5, 5}));
    EXPECT_FALSE(shown(breaks()->addButton())); // five: gone, not disabled
    // Every chip equal to the chosen value is marked.
    EXPECT_TRUE(breaks()->options()[0]->isSelected());
    EXPECT_TRUE(breaks()->options()[3]->isSelected());
    EXPECT_FALSE(breaks()->options()[1]->isSelected());
    click(breaks()->options()[1]->removeButton());
    EXPECT_TRUE(shown(breaks()->addButton()));

    // The last remaining preset cannot be removed.
    store->setFocusConfig([](FocusConfig& c) { c.pomodoroBreaks = {7}; });
    click(breaks()->options()[0]->removeButton());
    EXPECT_EQ(cfg().pomodoroBreaks, (std::vector<qint64>{7}));
}

// From the keyboard each change of the options is told in words, a refusal gives the limits, and the focus
// stays in the list: on the same control of the chip before a last one that went, and on the option just
// added once the add button goes.
TEST_F(FocusIdleTest, TheOptionsTellTheirChangesAndKeepTheFocus)
{
    makeView();
    const auto press = [&](QWidget* button) {
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
        test::settle(root.get());
    };
    test::Announcements announcements;
    // The chip removed goes itself: the focus lands on the next chip's remove button, another control that
    // a screen reader tells, not the pressed one renamed after the next length.
    IconButton* next = breaks()->options()[1]->removeButton();
    const QPoint first = breaks()->options()[0]->pos();
    press(breaks()->options()[0]->removeButton());
    EXPECT_EQ(QApplication::focusWidget(), next);
    EXPECT_EQ(breaks()->options()[0]->pos(), first); // the chips after it move up, leaving no gap
    EXPECT_EQ(breaks()->options()[0]->removeButton(), next);
    EXPECT_EQ(next->accessibleName(), QStringLiteral("删除 10 分钟"));
    click(breaks()->options()[1]); // the chips that moved ask by where they stand now
    EXPECT_EQ(cfg().pomodoroBreakMinutes, 15);
    press(breaks()->options()[1]->removeButton()); // the last chip: the one before it keeps the focus
    EXPECT_EQ(cfg().pomodoroBreaks, (std::vector<qint64>{10}));
    EXPECT_EQ(QApplication::focusWidget(), breaks()->options()[0]->removeButton());
    press(breaks()->options()[0]->removeButton());
    EXPECT_EQ(cfg().pomodoroBreaks, (std::vector<qint64>{10}));
    for (int i = 0; i < 4; ++i)
        press(breaks()->addButton());
    EXPECT_EQ(cfg().pomodoroBreaks, (std::vector<qint64>{10, 5, 5, 5, 5}));
    EXPECT_EQ(QApplication::focusWidget(), breaks()->options()[4]->editButton());
    EXPECT_EQ(announcements.heard(), (QStringList{"已删除 5 分钟", "已删除 15 分钟", "最多 5 个选项，至少保留 1 个。",
                                                  "已添加 5 分钟", "已添加 5 分钟", "已添加 5 分钟", "已添加 5 分钟"}));
}

TEST_F(FocusIdleTest, EditingAChosenPresetInPlaceClampsAndCarriesTheSelection)
{
    makeView();
    click(breaks()->options()[0]->editButton());
    EXPECT_EQ(view->idlePanel()->editingIndex(), std::optional<qsizetype>(0));
    NumberField* field = breaks()->options()[0]->field();
    ASSERT_TRUE(field);
    retype(field->lineEdit(), QString());
    EXPECT_EQ(cfg().pomodoroBreaks[0], 5); // an emptied field writes nothing
    type(field->lineEdit(), QStringLiteral("300"));
    EXPECT_EQ(cfg().pomodoroBreaks[0], 120);
    EXPECT_EQ(cfg().pomodoroBreakMinutes, 120);
    EXPECT_EQ(field, breaks()->options()[0]->field()); // the field survives the refreshes
    EXPECT_TRUE(field->lineEdit()->hasFocus());
    retype(field->lineEdit(), QStringLiteral("0"));
    EXPECT_EQ(cfg().pomodoroBreaks[0], 1);
    EXPECT_EQ(cfg().pomodoroBreakMinutes, 1);
    click(breaks()->options()[0]->editButton());
    EXPECT_FALSE(view->idlePanel()->editingIndex());
}

TEST_F(FocusIdleTest, TypingThroughTheChosenValueDoesNotCaptureTheSelection)
{
    AppState state;
    state.focusConfig.pomodoroBreaks = {5, 10};
    state.focusConfig.pomodoroBreakMinutes = 10;
    makeView(state);
    click(breaks()->options()[0]->editButton());
    NumberField* field = breaks()->options()[0]->field();
    retype(field->lineEdit(), QStringLiteral("100")); // passes 1, 10 and 100
    EXPECT_EQ(cfg().pomodoroBreaks, (std::vector<qint64>{100, 10}));
    EXPECT_EQ(cfg().pomodoroBreakMinutes, 10);
}

// A preset chosen, or the preset list shortened, while a chip is being edited: the edits carry the
// selection exactly when the edited chip is the chosen one now.
TEST_F(FocusIdleTest, ChoosingOrRemovingDuringAnEditDecidesAgainWhetherTheSelectionFollows)
{
    makeView(); // breaks 5 10 15, 5 chosen
    click(breaks()->options()[1]->editButton());
    // A press on the chip's own surface, beside its number field, chooses it.
    QTest::mouseClick(breaks()->options()[1], Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(cfg().pomodoroBreakMinutes, 10);
    retype(breaks()->options()[1]->field()->lineEdit(), QStringLiteral("20"));
    EXPECT_EQ(cfg().pomodoroBreaks, (std::vector<qint64>{5, 20, 15}));
    EXPECT_EQ(cfg().pomodoroBreakMinutes, 20);
    EXPECT_TRUE(breaks()->options()[1]->isSelected());

    // 20 chosen and edited; removing the first preset puts 15 at the edited position: it is not chosen.
    click(breaks()->options()[0]->removeButton());
    EXPECT_EQ(cfg().pomodoroBreaks, (std::vector<qint64>{20, 15}));
    ASSERT_TRUE(breaks()->options()[1]->field());
    retype(breaks()->options()[1]->field()->lineEdit(), QStringLiteral("30"));
    EXPECT_EQ(cfg().pomodoroBreaks, (std::vector<qint64>{20, 30}));
    EXPECT_EQ(cfg().pomodoroBreakMinutes, 20);
}

TEST_F(FocusIdleTest, TheOneoffLengthTypedDuringAnEditStopsTheEditedPresetCarryingIt)
{
    AppState state;
    state.focusConfig.mode = FocusMode::Oneoff;
    state.focusConfig.oneoffMinutes = 60; // presets 30 60 90 120
    makeView(state);
    click(oneoffs()->options()[1]->editButton());
    retype(view->idlePanel()->oneoffField()->lineEdit(), QStringLiteral("50"));
    retype(oneoffs()->options()[1]->field()->lineEdit(), QStringLiteral("70"));
    EXPECT_EQ(cfg().oneoffPresets, (std::vector<qint64>{30, 70, 90, 120}));
    EXPECT_EQ(cfg().oneoffMinutes, 50);

    QTest::mouseClick(oneoffs()->options()[1], Qt::LeftButton, {}, QPoint(3, 3));
    retype(oneoffs()->options()[1]->field()->lineEdit(), QStringLiteral("80"));
    EXPECT_EQ(cfg().oneoffMinutes, 80);
}

TEST_F(FocusIdleTest, OneoffFieldAndPresets)
{
    AppState state;
    state.focusConfig.mode = FocusMode::Oneoff;
    makeView(state);
    QLineEdit* minutes = view->idlePanel()->oneoffField()->lineEdit();
    retype(minutes, QStringLiteral("50"));
    EXPECT_EQ(cfg().oneoffMinutes, 50);
    for (DurationOption* option : oneoffs()->options())
        EXPECT_FALSE(option->isSelected());
    click(oneoffs()->options()[1]->removeButton());
    EXPECT_EQ(cfg().oneoffMinutes, 50);
    EXPECT_EQ(cfg().oneoffPresets, (std::vector<qint64>{30, 90, 120}));
    retype(minutes, QStringLiteral("5000"));
    EXPECT_EQ(cfg().oneoffMinutes, 1440);
    retype(minutes, QStringLiteral("0"));
    EXPECT_EQ(cfg().oneoffMinutes, 0);
    EXPECT_FALSE(view->startButton()->isEnabled());
    click(oneoffs()->options()[0]);
    EXPECT_EQ(cfg().oneoffMinutes, 30);
    click(oneoffs()->addButton());
    EXPECT_EQ(cfg().oneoffPresets.back(), 60);
}

TEST_F(FocusIdleTest, EditingIndexSurvivesAModeChange)
{
    makeView();
    click(breaks()->options()[1]->editButton());
    store->setFocusConfig([](FocusConfig& c) { c.mode = FocusMode::Oneoff; });
    test::settle(root.get());
    EXPECT_TRUE(oneoffs()->options()[1]->isEditing());
    EXPECT_FALSE(breaks()->options()[1]->isEditing());
}

TEST_F(FocusIdleTest, NextScheduleBanner)
{
    AppState state;
    FocusSchedule s;
    s.id = QStringLiteral("s1");
    s.label = QStringLiteral("夜读");
    s.days = {2}; // Tuesday; the fixture's clock stands on Monday 2 March 2026, 09:00 UTC
    s.startMin = 1320;
    s.endMin = 120;
    state.focusSchedules = {s};
    makeView(state);
    EXPECT_TRUE(shown(find(QStringLiteral("nextScheduleBanner"))));
    EXPECT_EQ(find<TextLabel>(QStringLiteral("nextSchedule"))->sourceText(), QStringLiteral("「夜读」 周二 22:00"));
    EXPECT_EQ(find<TextLabel>(QStringLiteral("nextScheduleRange"))->sourceText(), QStringLiteral("22:00 – 次日 02:00"));
    store->toggleSchedule(QStringLiteral("s1"));
    EXPECT_FALSE(shown(find(QStringLiteral("nextScheduleBanner"))));
}

// Berlin's clock jumps from 02:00 to 03:00 on Sunday 29 March 2026; the banner is read the day before.
TEST_F(FocusIdleTest, NextScheduleBannerOnTheDayTheClockSkipsAnHour)
{
    struct Case {
        const char* name;
        std::vector<std::tuple<const char*, qint64, qint64>> schedules; // label, start, end; all on Sundays
        const char* schedule;
        const char* range;
    };
    const Case cases[] = {
        {"a start in the skipped hour", {{"晨读", 150, 240}}, "「晨读」 周日 03:00", "02:30 – 04:00"},
        {"a window the skip removes whole",
         {{"夜读", 135, 165}, {"午读", 600, 660}},
         "「午读」 周日 10:00",
         "10:00 – 11:00"},
        {"an all-day window", {{"全天", 150, 150}}, "「全天」 周日 02:30", "02:30"},
        {"an ordinary start after the skip", {{"早读", 420, 480}}, "「早读」 周日 07:00", "07:00 – 08:00"},
    };
    zone = QTimeZone("Europe/Berlin");
    ASSERT_TRUE(zone.isValid());
    const QDateTime saturdayNoon(QDate(2026, 3, 28), QTime(12, 0), zone);
    timers.jump(std::chrono::milliseconds(timers.now().msecsTo(saturdayNoon)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppState state;
        for (const auto& [label, start, end] : c.schedules) {
            FocusSchedule s;
            s.id = QString::fromUtf8(label);
            s.label = QString::fromUtf8(label);
            s.days = {0};
            s.startMin = start;
            s.endMin = end;
            state.focusSchedules.push_back(s);
        }
        root.reset(); // the screen goes before the store it was made for
        makeView(state);
        ASSERT_TRUE(shown(find(QStringLiteral("nextScheduleBanner"))));
        EXPECT_EQ(find<TextLabel>(QStringLiteral("nextSchedule"))->sourceText(), QString::fromUtf8(c.schedule));
        EXPECT_EQ(find<TextLabel>(QStringLiteral("nextScheduleRange"))->sourceText(), QString::fromUtf8(c.range));
    }
}

TEST_F(FocusIdleTest, ThemesAndTheProtectionSwitch)
{
    AppState state;
    state.themes = {QStringLiteral("学习"), QStringLiteral("工作"), QStringLiteral("阅读"), QStringLiteral("英语")};
    state.focusConfig.theme = QStringLiteral("学习");
    state.focusConfig.protection = ProtectionLevel::Strict;
    makeView(state);
    FocusSettingsCard* card = view->idlePanel()->settingsCard();
    ASSERT_EQ(card->themeChips().size(), 4);
    EXPECT_TRUE(card->themeChips()[0]->isSelected());
    click(card->themeChips()[2]);
    EXPECT_EQ(cfg().theme, QStringLiteral("阅读"));

    EXPECT_FALSE(card->protectionSwitch()->isOn());
    EXPECT_EQ(card->protectionRow()->subtitleLabel()->sourceText(),
              QStringLiteral("已关闭 · 可随时终止（需二次确认）"));
    click(card->protectionSwitch());
    EXPECT_EQ(cfg().protection, ProtectionLevel::Regret);
    EXPECT_EQ(card->protectionRow()->subtitleLabel()->sourceText(),
              QStringLiteral("开启中 · 开始 60 秒内无法终止，之后终止需二次确认"));
    click(card->protectionSwitch());
    EXPECT_EQ(cfg().protection, ProtectionLevel::None);

    // Adding: blank is ignored with the row open; a new label is chosen at once; a duplicate closes quietly.
    click(card->addChip());
    ASSERT_TRUE(shown(card->themeInput()));
    type(card->themeInput(), QStringLiteral("\u3000 "));
    card->commitTheme();
    EXPECT_TRUE(card->isAddingTheme());
    card->themeInput()->clear();
    type(card->themeInput(), QStringLiteral(" 深度 "));
    QTest::keyClick(card->themeInput(), Qt::Key_Return);
    EXPECT_FALSE(card->isAddingTheme());
    EXPECT_EQ(cfg().theme, QStringLiteral("深度"));
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("已添加主题")));
    EXPECT_TRUE(card->themeChips()[4]->isSelected());
    click(card->addChip());
    EXPECT_TRUE(card->themeInput()->text().isEmpty());
    type(card->themeInput(), QStringLiteral("学习\u3000"));
    click(find(QStringLiteral("themeCommit")));
    EXPECT_FALSE(card->isAddingTheme());
    EXPECT_EQ(store->state().themes.size(), 5);
    EXPECT_EQ(cfg().theme, QStringLiteral("深度"));
}

// From the keyboard: a theme added with Return leaves the focus on its chip, now the chosen one; Escape closes
// the row and goes back to the add chip.
TEST_F(FocusIdleTest, TheThemeRowKeepsTheFocusInTheThemesAndClosesWithEscape)
{
    AppState state;
    state.themes = {QStringLiteral("学习"), QStringLiteral("工作")};
    state.focusConfig.theme = QStringLiteral("学习");
    makeView(state);
    FocusSettingsCard* card = view->idlePanel()->settingsCard();
    card->addChip()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(card->addChip(), Qt::Key_Space);
    ASSERT_EQ(QApplication::focusWidget(), card->themeInput());
    type(card->themeInput(), QStringLiteral("深度"));
    QTest::keyClick(card->themeInput(), Qt::Key_Return);
    ASSERT_EQ(card->themeChips().size(), 3);
    EXPECT_EQ(QApplication::focusWidget(), card->themeChips()[2]);

    QTest::keyClick(card->addChip(), Qt::Key_Space);
    ASSERT_EQ(QApplication::focusWidget(), card->themeInput());
    type(card->themeInput(), QStringLiteral("草稿"));
    QTest::keyClick(card->themeInput(), Qt::Key_Escape);
    EXPECT_FALSE(card->isAddingTheme());
    EXPECT_FALSE(shown(card->themeInput()));
    EXPECT_EQ(QApplication::focusWidget(), card->addChip());
    EXPECT_EQ(store->state().themes.size(), 3);
}

// Escape ends the editing of a break option, as its edit button does, and goes back to that button.
TEST_F(FocusIdleTest, EscapeEndsTheEditingOfAnOption)
{
    makeView();
    IconButton* edit = breaks()->options()[1]->editButton();
    edit->setFocus(Qt::TabFocusReason);
    QTest::keyClick(edit, Qt::Key_Space);
    NumberField* field = breaks()->options()[1]->field();
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), field->lineEdit());
    QTest::keyClick(field->lineEdit(), Qt::Key_Escape);
    test::settle(root.get());
    EXPECT_FALSE(breaks()->options()[1]->isEditing());
    EXPECT_EQ(view->idlePanel()->editingIndex(), std::nullopt);
    EXPECT_EQ(QApplication::focusWidget(), edit);
}

TEST_F(FocusIdleTest, ThemeRowKeepsItsTextWhenClosedByTheChipAndTheChipGoesAtTwenty)
{
    AppState state;
    state.themes.clear();
    for (int i = 0; i < 19; ++i)
        state.themes.append(QStringLiteral("t%1").arg(i));
    makeView(state);
    FocusSettingsCard* card = view->idlePanel()->settingsCard();
    click(card->addChip());
    type(card->themeInput(), QStringLiteral("草稿"));
    click(card->addChip());
    EXPECT_FALSE(shown(card->themeInput()));
    click(card->addChip());
    EXPECT_EQ(card->themeInput()->text(), QStringLiteral("草稿"));
    card->commitTheme();
    EXPECT_EQ(store->state().themes.size(), 20);
    EXPECT_FALSE(shown(card->addChip()));
}

namespace {

// Each break option's buttons and the add buttons are told apart by what they act on; the texts shown stay.
TEST_F(FocusIdleTest, ButtonsThatLookAlikeAreNamedByWhatTheyActOn)
{
    makeView();
    ASSERT_EQ(breaks()->options().size(), 3);
    QStringList names;
    for (DurationOption* option : breaks()->options()) {
        names << QAccessible::queryAccessibleInterface(option->editButton())->text(QAccessible::Name)
              << QAccessible::queryAccessibleInterface(option->removeButton())->text(QAccessible::Name);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(option)->role(), QAccessible::RadioButton);
    }
    EXPECT_EQ(names, (QStringList{"编辑 5 分钟", "删除 5 分钟", "编辑 10 分钟", "删除 10 分钟", "编辑 15 分钟",
                                  "删除 15 分钟"}));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(breaks()->addButton())->text(QAccessible::Name),
              QStringLiteral("添加休息长度选项"));
    EXPECT_EQ(breaks()->addButton()->title(), QStringLiteral("添加"));
    click(breaks()->options()[1]->editButton());
    NumberField* field = breaks()->options()[1]->field();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->lineEdit()->accessibleName(), QStringLiteral("新时长（分钟）"));
    retype(field->lineEdit(), QStringLiteral("12"));
    EXPECT_EQ(field->lineEdit()->accessibleName(), QStringLiteral("新时长（分钟）")); // not stale
    FocusSettingsCard* card = view->idlePanel()->settingsCard();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(card->addChip())->text(QAccessible::Name),
              QStringLiteral("添加主题"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(card->addChip())->role(), QAccessible::Button);
}

// A screen reader reaching an option's 编辑 or 删除 finds no radio button around it, whose "not selected" it
// would read first: the buttons stand beside their option, just after it, in the order Tab takes them.
TEST_F(FocusIdleTest, AnOptionsButtonsStandBesideItsRadioButtonNotInsideIt)
{
    makeView();
    ASSERT_EQ(breaks()->options().size(), 3);
    QAccessibleInterface* container = QAccessible::queryAccessibleInterface(breaks()->options()[0]->parentWidget());
    ASSERT_NE(container, nullptr);
    QStringList order;
    for (int i = 0; i < container->childCount(); ++i) {
        QAccessibleInterface* child = container->child(i);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(container->indexOfChild(child), i);
        EXPECT_EQ(child->parent(), container);
        order << child->text(QAccessible::Name);
    }
    EXPECT_EQ(order, (QStringList{"5 分钟", "编辑 5 分钟", "删除 5 分钟", "10 分钟", "编辑 10 分钟", "删除 10 分钟",
                                  "15 分钟", "编辑 15 分钟", "删除 15 分钟"}));
    for (DurationOption* option : breaks()->options()) {
        QAccessibleInterface* radio = QAccessible::queryAccessibleInterface(option);
        for (int i = 0; i < radio->childCount(); ++i)
            EXPECT_NE(radio->child(i)->role(), QAccessible::Button)
                << radio->child(i)->text(QAccessible::Name).toStdString();
        for (QWidget* button :
             {static_cast<QWidget*>(option->editButton()), static_cast<QWidget*>(option->removeButton())}) {
            for (QAccessibleInterface* up = QAccessible::queryAccessibleInterface(button)->parent(); up;
                 up = up->parent())
                ASSERT_NE(up->role(), QAccessible::RadioButton);
        }
    }
}

// The lengths are one choice out of three: radio buttons, one Tab stop, moved by the arrows.
TEST_F(FocusIdleTest, LengthChipsAreRadioButtonsMovedByTheArrows)
{
    makeView();
    const QList<Chip*> chips = view->idlePanel()->pomodoroChips();
    ASSERT_EQ(chips.size(), 3);
    QAccessibleInterface* first = QAccessible::queryAccessibleInterface(chips[0]);
    EXPECT_EQ(first->role(), QAccessible::RadioButton);
    EXPECT_TRUE(first->state().checked);
    EXPECT_EQ(chips[1]->focusPolicy(), Qt::NoFocus);
    chips[0]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(chips[0], Qt::Key_Right);
    EXPECT_EQ(cfg().pomodoroMinutes, 45);
    EXPECT_TRUE(chips[1]->hasFocus());
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(chips[1])->state().checked);
    EXPECT_FALSE(first->state().checked);
    EXPECT_EQ(chips[1]->focusPolicy(), Qt::TabFocus);
    EXPECT_EQ(chips[0]->focusPolicy(), Qt::NoFocus);
    QTest::keyClick(chips[1], Qt::Key_Left);
    QTest::keyClick(chips[0], Qt::Key_Left); // wraps to the last
    EXPECT_EQ(cfg().pomodoroMinutes, 90);
    EXPECT_TRUE(chips[2]->hasFocus());
}

} // namespace
