/*
 * Checks the schedule mode of the focus screen from the row list to the stored rule and back. A
 * test fills the store with rules, drives the card or the drawer as a user would, and then reads
 * both the widgets and the store, so that a change must arrive on each side. The drawer holds its
 * edits until they are saved; cancelling leaves the store alone, and a refused save leaves a toast
 * and an open drawer. Times are minutes after midnight and days run from 0 for Sunday to 6 for
 * Saturday, which is also the order of the drawer's day chips. The clock is the fixture's, so what
 * is in effect and the ids of new rules come out the same on every run.
 */
#include "focus_view_fixture.h"

#include "transfer/transfer.h"
#include "ui/focus/idle_panel.h"
#include "ui/focus/schedule_card.h"
#include "ui/focus/schedule_drawer.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/input_chrome.h"
#include "ui/kit/keyboard_layer.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/modal_host.h"
#include "ui/kit/preview_box.h"
#include "ui/kit/settings_row.h"
#include "ui/kit/text_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/time_field.h"
#include "ui/kit/toggle_switch.h"
#include "ui_support/accessibility_walk.h"
#include "ui_support/announcements.h"
#include "ui_support/widget_probe.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace tolvane;

namespace {

// A rule for the given days and minutes, 480 to 600 being 08:00 to 10:00. What is not set here,
// such as protection, user and the enabled flag, keeps the default of FocusSchedule, so tests set
// those they depend on.
FocusSchedule schedule(const QString& id, std::vector<qint64> days, qint64 start, qint64 end)
{
    FocusSchedule s;
    s.id = id;
    // The id serves as the label too, so a test can recognise a row by the text it passed as id.
    s.label = id;
    s.days = std::move(days);
    s.startMin = start;
    s.endMin = end;
    return s;
}

// The accessors look their widget up at each call instead of keeping it, because a test may build
// the view again or open a second drawer.
class FocusScheduleTest : public test::FocusViewTest {
protected:
    // The schedule mode with these schedules; the fixture's clock stands on Monday 2 March 2026, 09:00 UTC.
    FocusView& scheduleView(std::vector<FocusSchedule> schedules)
    {
        AppState state;
        state.focusConfig.mode = FocusMode::Schedule;
        state.focusSchedules = std::move(schedules);
        return makeView(state);
    }
    ScheduleCard* card() { return view->idlePanel()->scheduleCard(); }
    // Null when no modal is open or when the open one is not a schedule drawer.
    ScheduleDrawer* drawer() { return qobject_cast<ScheduleDrawer*>(modals->currentContent()); }
    // EXPECT is used because the ASSERT macros return without a value and so do not fit a function
    // that returns the drawer; a failure here is recorded but does not stop the test.
    ScheduleDrawer* openNew()
    {
        click(card()->addButton());
        EXPECT_TRUE(drawer());
        return drawer();
    }
};

} // namespace

TEST_F(FocusScheduleTest, RowsShowRangeLengthProtectionDaysAndWhatIsInEffect)
{
    FocusSchedule morning = schedule(QStringLiteral("早间"), {1, 3}, 480, 600); // Monday 08:00–10:00: in effect
    morning.protection = ProtectionLevel::Strict;
    // Same Monday hours as the first rule, so the other user is what keeps this one out of effect.
    FocusSchedule other = schedule(QStringLiteral("别人"), {1}, 480, 600);
    other.user = QStringLiteral("bob");
    FocusSchedule off = schedule(QStringLiteral("关闭"), {1}, 480, 600);
    // Again the same hours, now with the rule switched off.
    off.enabled = false;
    off.protection = ProtectionLevel::None;
    scheduleView({morning, other, off});
    const QList<ScheduleRowView*> rows = card()->rows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[0]->isActive());
    EXPECT_FALSE(rows[1]->isActive()); // another user's is listed but never in effect here
    EXPECT_FALSE(rows[2]->isActive()); // a switched-off one neither
    EXPECT_TRUE(shown(rows[0]->findChild<QWidget*>(QStringLiteral("scheduleActive"))));
    // 600 less 480 is 120 minutes, shown as 2.0 hours.
    EXPECT_EQ(rows[0]->subtitleLabel()->sourceText(), QStringLiteral("08:00 – 10:00 · 2.0 小时 · 严格"));
    // Without protection the last part is left out together with its separator.
    EXPECT_EQ(rows[2]->subtitleLabel()->sourceText(), QStringLiteral("08:00 – 10:00 · 2.0 小时"));
    // Of the three rules with these hours the banner names the one in effect.
    EXPECT_EQ(card()->bannerLabel()->sourceText(),
              QStringLiteral("定时专注生效中 · 「早间」 08:00 – 10:00 · 已自动进入专注"));

    // The switch goes to the store; the row with its switch is kept.
    ToggleSwitch* toggle = rows[1]->toggle();
    click(toggle);
    EXPECT_FALSE(store->state().focusSchedules[1].enabled);
    // The pointers are compared on purpose: a row rebuilt on every store change would destroy the
    // switch while it is being used, and take the keyboard focus with it.
    EXPECT_EQ(card()->rows()[1]->toggle(), toggle);
    EXPECT_FALSE(toggle->isOn());
}

// A row's edit button and switch are described by what the row shows beside its name, so a screen reader
// tells it with them and not as a loose text of the card; it follows the stored schedule.
TEST_F(FocusScheduleTest, ARowsControlsAreDescribedByItsRangeLengthProtectionAndDays)
{
    FocusSchedule afternoon = schedule(QStringLiteral("下午深度工作"), {1, 2, 3, 4, 5}, 900, 1020);
    afternoon.protection = ProtectionLevel::Regret;
    scheduleView({afternoon});
    ScheduleRowView* row = card()->rows().at(0);
    const auto description = [](QWidget* control) {
        return QAccessible::queryAccessibleInterface(control)->text(QAccessible::Description);
    };
    // The description joins the row's subtitle and its days: 900 is 15:00, 1020 is 17:00, and the
    // 120 minutes between them make 2.0 hours.
    const QString told = QStringLiteral("15:00 – 17:00 · 2.0 小时 · 反悔 · 周一 周二 周三 周四 周五");
    EXPECT_EQ(description(row->editButton()), told);
    EXPECT_EQ(description(row->toggle()), told);
    // No label is left to be read on its own, although the subtitle is still visible on the
    // screen.
    EXPECT_EQ(test::looseLabels(row), QStringList());
    EXPECT_TRUE(shown(row->subtitleLabel()));

    afternoon.days = {0, 6};
    afternoon.protection = ProtectionLevel::None;
    // The copy keeps its id, so this changes the stored rule and the same row has to take up the
    // new text.
    store->updateSchedule(afternoon);
    EXPECT_EQ(card()->rows().at(0), row);
    // Sunday is told before Saturday, as 0 comes before 6, and the part for the protection is
    // gone.
    EXPECT_EQ(description(row->toggle()), QStringLiteral("15:00 – 17:00 · 2.0 小时 · 周日 周六"));
}

TEST_F(FocusScheduleTest, NoSchedulesLeaveOnlyTheAddButton)
{
    scheduleView({});
    EXPECT_TRUE(card()->rows().isEmpty());
    // With no rule in effect the banner is hidden, not shown empty.
    EXPECT_FALSE(shown(card()->bannerLabel()));
    EXPECT_TRUE(shown(card()->addButton()));
}

TEST_F(FocusScheduleTest, NewDrawerDefaultsAndSaving)
{
    scheduleView({});
    ScheduleDrawer* d = openNew();
    EXPECT_EQ(d->titleLabel()->sourceText(), QStringLiteral("添加定时"));
    EXPECT_EQ(d->startInput()->text(), QStringLiteral("15:00"));
    EXPECT_EQ(d->endInput()->text(), QStringLiteral("17:00"));
    EXPECT_TRUE(d->protectionSwitch()->isOn());
    EXPECT_TRUE(d->enabledSwitch()->isOn());
    // The preview is already filled from the defaults: 1020 less 900 is 120 minutes, told as 2
    // hours.
    EXPECT_EQ(d->preview()->shownText(), QStringLiteral("下次触发窗口：15:00 – 17:00，时长 2 小时"));
    EXPECT_TRUE(d->labelInput()->lineEdit()->hasFocus());

    // The weekdays are chosen by default, so the blank title alone causes this refusal, and the
    // drawer stays open for it to be filled in.
    click(d->saveButton()); // no title yet
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("请填写标题并选择生效星期")));
    EXPECT_TRUE(view->isScheduleDrawerOpen());

    // The blanks around the title are there to be trimmed when it is saved.
    retype(d->labelInput()->lineEdit(), QStringLiteral("  下午深度工作 "));
    // Monday to Friday are on from the start, so this click makes the stored days 1 to 6.
    click(d->dayChips()[6]); // add Saturday
    click(d->saveButton());
    EXPECT_FALSE(view->isScheduleDrawerOpen());
    ASSERT_EQ(store->state().focusSchedules.size(), 1u);
    const FocusSchedule& saved = store->state().focusSchedules[0];
    EXPECT_EQ(saved.label, QStringLiteral("下午深度工作"));
    EXPECT_EQ(saved.days, (std::vector<qint64>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(saved.startMin, 900);
    EXPECT_EQ(saved.endMin, 1020);
    // The letter s followed by the clock in milliseconds since 1970: Monday 2 March 2026, 09:00
    // UTC is 1772442000 seconds. A clock other than the fixture's would give another id on each
    // run.
    EXPECT_EQ(saved.id, QStringLiteral("s1772442000000"));
    EXPECT_FALSE(saved.user.has_value());
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("已添加定时专注规则")));
    EXPECT_EQ(card()->rows().size(), 1);
}

// The title takes the 24 characters an import keeps, and says so at the 25th: what the drawer saves comes
// back whole from its own export.
TEST_F(FocusScheduleTest, TheTitleTakesWhatTheImportKeeps)
{
    scheduleView({});
    ScheduleDrawer* d = openNew();
    test::Announcements announcements;
    const QString title = QStringLiteral("上午深度工作加上午后复盘与晚间阅读再加一点");
    // Guards the sums below: 21 and 4 typed characters make 25, one too many, so the last is
    // dropped and 21 and 3 make the 24 that stay.
    ASSERT_EQ(title.size(), 21);
    retype(d->labelInput()->lineEdit(), title + QStringLiteral("写作时间"));
    EXPECT_EQ(d->labelInput()->text(), title + QStringLiteral("写作时"));
    // The announcement may come after the typing, through the event loop, so it is waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return announcements.heard().contains(QStringLiteral("标题最多 24 个字符")); }));
    click(d->saveButton());
    ASSERT_EQ(store->state().focusSchedules.size(), 1u);
    EXPECT_EQ(store->state().focusSchedules[0].label, title + QStringLiteral("写作时"));

    // The round trip goes through the encoded bytes and not just the bundle, so a limit applied
    // while decoding would show as a shortened label.
    const std::optional<QByteArray> file =
        Transfer::encode(Transfer::make(store->state(), nullptr, {TransferSection::Schedules}));
    ASSERT_TRUE(file);
    const Transfer::DecodeResult decoded = Transfer::decode(*file);
    // The result holds either a bundle or something else; get_if gives null for the latter, and
    // the assertion stops before it is used.
    const ExportBundle* bundle = std::get_if<ExportBundle>(&decoded);
    ASSERT_NE(bundle, nullptr);
    // The import goes into a new state, so the label compared below has to come from the file and
    // not from the store.
    AppState back;
    Transfer::apply(*bundle, back);
    ASSERT_EQ(back.focusSchedules.size(), 1u);
    EXPECT_EQ(back.focusSchedules[0].label, store->state().focusSchedules[0].label);
}

// Heard by its title and its own subtitle: what explains a control inside is told with that control.
TEST_F(FocusScheduleTest, TheDrawerIsHeardByItsOwnSubtitle)
{
    scheduleView({});
    ScheduleDrawer* d = openNew();
    // The drawer is the content of a keyboard layer, and it is the layer that a screen reader
    // meets as the dialog.
    auto* layer = qobject_cast<KeyboardLayer*>(d->parentWidget());
    ASSERT_TRUE(layer);
    QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(layer);
    EXPECT_EQ(dialog->role(), QAccessible::Dialog);
    EXPECT_EQ(dialog->text(QAccessible::Name), QStringLiteral("添加定时"));
    EXPECT_EQ(dialog->text(QAccessible::Description), QStringLiteral("到点自动开始专注"));
    EXPECT_EQ(test::looseLabels(layer), QStringList());
    // This explanation belongs to the switch. Were it also part of the dialog's description, it
    // would be read on opening and again at the switch.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(d->protectionSwitch())->text(QAccessible::Description),
              QStringLiteral("开启后开始 60 秒内无法终止 · 关闭后可随时终止"));
    EXPECT_TRUE(d->findChild<SettingsRow*>()->subtitleLabel()->isVisible());
}

// The days are several of many: check boxes whose checked state Space flips, which a screen reader hears.
TEST_F(FocusScheduleTest, DaysAreCheckBoxesAndSpaceFlipsTheCheckedState)
{
    scheduleView({});
    ScheduleDrawer* d = openNew();
    QAbstractButton* saturday = d->dayChips()[6];
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(saturday);
    EXPECT_EQ(iface->role(), QAccessible::CheckBox);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("周六"));
    EXPECT_FALSE(iface->state().checked);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(d->dayChips()[1])->state().checked);
    // Counts the signals, so a key press that flipped the chip twice would be caught even where
    // the final state looked right.
    QSignalSpy toggled(saturday, &QAbstractButton::toggled);
    saturday->setFocus(Qt::TabFocusReason);
    QTest::keyClick(saturday, Qt::Key_Space);
    EXPECT_TRUE(iface->state().checked);
    EXPECT_EQ(toggled.size(), 1);
    QTest::keyClick(saturday, Qt::Key_Space);
    EXPECT_FALSE(iface->state().checked);
    EXPECT_EQ(toggled.size(), 2);
}

TEST_F(FocusScheduleTest, TimesNormaliseOnReturnAndFocusLossAndAreStoredWrapped)
{
    scheduleView({});
    ScheduleDrawer* d = openNew();
    // A title is needed for the save at the end, not for the times.
    retype(d->labelInput()->lineEdit(), QStringLiteral("夜"));
    retype(d->startInput()->lineEdit(), QStringLiteral("9"));
    QTest::keyClick(d->startInput()->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(d->startInput()->text(), QStringLiteral("09:00"));
    retype(d->endInput()->lineEdit(), QStringLiteral("6"));
    // Moving the focus away commits the end time; no Return is pressed in that field.
    d->labelInput()->lineEdit()->setFocus();
    EXPECT_EQ(d->endInput()->text(), QStringLiteral("06:00"));
    EXPECT_TRUE(shown(d->overnightNote()));
    EXPECT_EQ(d->overnightNote()->sourceText(), QStringLiteral("跨天生效 · 结束于次日 06:00"));
    // The end lies before the start and so falls on the next day: 15 hours from 09:00 to midnight
    // and 6 more make 21.
    EXPECT_EQ(d->preview()->shownText(), QStringLiteral("下次触发窗口：09:00 – 次日 06:00，时长 21 小时"));

    // Typed and saved without a focus change: 25:00 is 01:00, never 1500.
    retype(d->startInput()->lineEdit(), QStringLiteral("25:00"));
    retype(d->endInput()->lineEdit(), QStringLiteral("03:30"));
    click(d->saveButton());
    ASSERT_EQ(store->state().focusSchedules.size(), 1u);
    // 25:00 is 1500 minutes, and 1500 less the 1440 of a day is 60. The end, 03:30, is 210.
    EXPECT_EQ(store->state().focusSchedules[0].startMin, 60);
    EXPECT_EQ(store->state().focusSchedules[0].endMin, 210);
}

TEST_F(FocusScheduleTest, OverlapWarnsAndRefusesUnlessSwitchedOff)
{
    // Monday 05:00 to 07:00. The new drawer's days are Monday to Friday, so Monday is the day they
    // share.
    scheduleView({schedule(QStringLiteral("a"), {1}, 300, 420)});
    ScheduleDrawer* d = openNew();
    retype(d->labelInput()->lineEdit(), QStringLiteral("夜"));
    retype(d->startInput()->lineEdit(), QStringLiteral("22:00"));
    // A window over midnight is compared as two parts, 1320 to 1440 and 0 to 360, and both count
    // under the weekday it starts on. The second part runs past 300, where the stored rule begins.
    // Counted under the following day, the parts would fall on Tuesday to Saturday and miss it.
    retype(d->endInput()->lineEdit(), QStringLiteral("06:00"));
    EXPECT_TRUE(shown(d->overlapWarning())); // Monday 00:00–06:00 meets Monday 05:00–07:00
    EXPECT_EQ(d->overlapWarning()->findChild<TextLabel*>()->sourceText(),
              QStringLiteral("与已有定时规则在相同星期的时间重叠，无法保存。"));
    click(d->saveButton());
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("定时规则时间重叠，无法保存")));
    EXPECT_EQ(store->state().focusSchedules.size(), 1u);
    // A rule that is switched off is not held against the others, so the same times can now be
    // saved.
    click(d->enabledSwitch());
    EXPECT_FALSE(shown(d->overlapWarning()));
    click(d->saveButton());
    EXPECT_EQ(store->state().focusSchedules.size(), 2u);
}

// The warning shows at once, but is told only when a value is committed (a field left, a day or switch
// pressed), and once while it stands: not on opening, not at each key typed.
TEST_F(FocusScheduleTest, TheOverlapIsAnnouncedOnceWhenAValueIsCommitted)
{
    scheduleView({schedule(QStringLiteral("a"), {1}, 900, 1020)}); // Monday 15:00–17:00
    // Listening starts before the drawer opens, so that an announcement made on opening would be
    // heard too.
    test::Announcements announcements;
    ScheduleDrawer* d = openNew(); // Monday to Friday, 15:00–17:00: overlapping from the start
    // Pending events are run first; without that an announcement still on its way would pass for
    // silence.
    const auto heard = [&] {
        QCoreApplication::processEvents();
        return announcements.heard();
    };
    EXPECT_TRUE(shown(d->overlapWarning()));
    EXPECT_TRUE(heard().isEmpty());
    retype(d->startInput()->lineEdit(), QStringLiteral("15"));
    type(d->startInput()->lineEdit(), QStringLiteral("00"));
    EXPECT_TRUE(heard().isEmpty());                          // typing
    d->endInput()->lineEdit()->setFocus(Qt::TabFocusReason); // leaving the field commits it
    const QStringList once{QStringLiteral("与已有定时规则在相同星期的时间重叠，无法保存。")};
    EXPECT_EQ(heard(), once);
    click(d->dayChips().at(6)); // Saturday as well: still overlapping, not told again
    EXPECT_EQ(heard(), once);
    // Monday is the one day shared with the stored rule, so taking it out ends the overlap.
    click(d->dayChips().at(1)); // no Monday: gone
    ASSERT_FALSE(shown(d->overlapWarning()));
    click(d->dayChips().at(1)); // and back: told again
    // Once the warning has gone, a new overlap counts as new and is told a second time.
    EXPECT_EQ(heard().size(), 2);
}

TEST_F(FocusScheduleTest, EditingKeepsIdUserAndStrictUntilTouched)
{
    // The days are given out of order, 5 before 1, to show that saving sorts them.
    FocusSchedule mine = schedule(QStringLiteral("s7"), {5, 1}, 600, 660);
    mine.label = QStringLiteral("复习");
    mine.protection = ProtectionLevel::Strict;
    mine.user = QStringLiteral("alice");
    scheduleView({mine});
    click(card()->rows()[0]->editButton());
    ScheduleDrawer* d = drawer();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->titleLabel()->sourceText(), QStringLiteral("编辑定时专注"));
    EXPECT_EQ(d->labelInput()->text(), QStringLiteral("复习"));
    // The switch knows on and off, while a rule has three levels: Strict, which the drawer cannot
    // set, is shown as off.
    EXPECT_FALSE(d->protectionSwitch()->isOn());
    EXPECT_FALSE(shown(d->overlapWarning())); // no conflict with itself
    click(d->saveButton());
    ASSERT_EQ(store->state().focusSchedules.size(), 1u);
    // A copy, because the store is changed again further down.
    FocusSchedule saved = store->state().focusSchedules[0];
    EXPECT_EQ(saved.id, QStringLiteral("s7"));
    EXPECT_EQ(saved.days, (std::vector<qint64>{1, 5}));
    // The switch was not touched, so the save keeps Strict instead of turning the off position
    // into no protection.
    EXPECT_EQ(saved.protection, ProtectionLevel::Strict);
    EXPECT_EQ(saved.user, std::optional<QString>(QStringLiteral("alice")));
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("已更新定时专注规则")));

    click(card()->rows()[0]->editButton());
    // On and off again: the switch stands where it began, but it has been used, so its off
    // position now counts and replaces Strict with None.
    click(drawer()->protectionSwitch());
    click(drawer()->protectionSwitch());
    click(drawer()->saveButton());
    EXPECT_EQ(store->state().focusSchedules[0].protection, ProtectionLevel::None);
}

TEST_F(FocusScheduleTest, AddAfterEditOpensAFreshDrawerAndClosingDiscards)
{
    scheduleView({schedule(QStringLiteral("s1"), {1}, 600, 660)});
    click(card()->rows()[0]->editButton());
    retype(drawer()->labelInput()->lineEdit(), QStringLiteral("改了"));
    click(drawer()->cancelButton());
    EXPECT_FALSE(view->isScheduleDrawerOpen());
    EXPECT_EQ(store->state().focusSchedules[0].label, QStringLiteral("s1"));
    test::settle(root.get());

    // Neither the edited rule nor the text typed and discarded may turn up in the drawer for a new
    // one.
    ScheduleDrawer* d = openNew();
    EXPECT_EQ(d->titleLabel()->sourceText(), QStringLiteral("添加定时"));
    EXPECT_TRUE(d->labelInput()->text().isEmpty());
    // Escape and the backdrop close it too.
    QTest::keyClick(d->labelInput()->lineEdit(), Qt::Key_Escape);
    EXPECT_FALSE(view->isScheduleDrawerOpen());
    test::settle(root.get());
    openNew();
    modals->dismissCurrent();
    EXPECT_FALSE(view->isScheduleDrawerOpen());
}

// Return on a day or a switch saves the schedule as 保存 does, leaving that day or switch as it was.
TEST_F(FocusScheduleTest, ReturnOnADayOrASwitchSaves)
{
    // Functions instead of widgets, since every round builds its own view and drawer and the
    // control can be picked only then.
    const std::pair<const char*, std::function<QAbstractButton*(ScheduleDrawer*)>> controls[] = {
        {"Saturday", [](ScheduleDrawer* d) { return d->dayChips()[6]; }},
        {"Monday", [](ScheduleDrawer* d) { return d->dayChips()[1]; }},
        {"protection", [](ScheduleDrawer* d) { return d->protectionSwitch(); }},
        {"enabled", [](ScheduleDrawer* d) { return d->enabledSwitch(); }},
    };
    // Saturday starts off and Monday on, so a Return that flipped the chip would show in the saved
    // days in either direction.
    for (const auto& [name, control] : controls) {
        SCOPED_TRACE(name);
        scheduleView({});
        ScheduleDrawer* d = openNew();
        retype(d->labelInput()->lineEdit(), QStringLiteral("夜"));
        QAbstractButton* pressed = control(d);
        pressed->setFocus(Qt::TabFocusReason);
        QTest::keyClick(pressed, Qt::Key_Return);
        EXPECT_FALSE(view->isScheduleDrawerOpen());
        ASSERT_EQ(store->state().focusSchedules.size(), 1u);
        const FocusSchedule& saved = store->state().focusSchedules[0];
        EXPECT_EQ(saved.days, (std::vector<qint64>{1, 2, 3, 4, 5}));
        EXPECT_NE(saved.protection, ProtectionLevel::None);
        EXPECT_TRUE(saved.enabled);
    }
}

TEST_F(FocusScheduleTest, RemovingEveryDayRefusesTheSave)
{
    scheduleView({});
    ScheduleDrawer* d = openNew();
    // With the title given, the missing days are the one reason left for the refusal, which uses
    // the same message as a blank title.
    retype(d->labelInput()->lineEdit(), QStringLiteral("夜"));
    for (int day = 1; day <= 5; ++day)
        click(d->dayChips()[day]);
    click(d->saveButton());
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("请填写标题并选择生效星期")));
    EXPECT_TRUE(store->state().focusSchedules.empty());
}

// In effect means its session will still start (or runs): not once the occurrence had its session, and
// not after the window, which the card notices at the window's end with nothing else changing.
TEST_F(FocusScheduleTest, InEffectOnlyWhileItsSessionWillStartOrRuns)
{
    scheduleView({schedule(QStringLiteral("早间"), {1}, 480, 600)}); // Monday 08:00–10:00, now 09:00
    ASSERT_TRUE(card()->rows()[0]->isActive());
    ASSERT_TRUE(shown(card()->bannerLabel()));

    // Reports every occurrence as having had its session, although the clock still stands inside
    // the window.
    store->occurrenceUsed = [](const FocusSchedule&, const QDateTime&) { return true; };
    // Changes nothing in the configuration; it goes through the store so that the card works out
    // again what is in effect.
    store->setFocusConfig([](FocusConfig&) {});
    EXPECT_FALSE(card()->rows()[0]->isActive());
    EXPECT_FALSE(shown(card()->bannerLabel()));

    store->occurrenceUsed = {};
    store->setFocusConfig([](FocusConfig&) {});
    ASSERT_TRUE(card()->rows()[0]->isActive());
    // The jump alone leaves the row in effect. From 09:00 to the end at 10:00 is 3,600,000 ms: one
    // short of that the row is still active, and the last one ends it.
    timers.jump(std::chrono::hours(1));
    runLater(3600 * 1000 - 1);
    EXPECT_TRUE(card()->rows()[0]->isActive());
    runLater(1);
    // No store change came in between, so the card has noticed the end by its own timer; row,
    // banner and mark must all go together.
    EXPECT_FALSE(card()->rows()[0]->isActive());
    EXPECT_FALSE(shown(card()->bannerLabel()));
    EXPECT_FALSE(shown(card()->rows()[0]->findChild<QWidget*>(QStringLiteral("scheduleActive"))));
}
