/*
 * Builds the panel's widgets once and afterwards only rewrites them in place. Control runs in a
 * loop: a press or typed number goes through a signal handler into the store's focus
 * configuration, and refresh() copies that configuration back into the widgets, so the handlers
 * set no chip or field themselves. The two editable preset lists share one set of handlers, told
 * apart by a `breaks` flag that picks the list and the length it belongs to. Only the edited
 * position and the decision whether its edits move the chosen length live here instead of in the
 * store. The constructor fills in no stored values, so refresh() has to run before the panel shows
 * anything meaningful.
 */
#include "ui/focus/idle_panel.h"

#include "model/constants.h"
#include "model/format.h"
#include "store/state_store.h"
#include "ui/focus/duration_option_list.h"
#include "ui/focus/duration_presets.h"
#include "ui/focus/focus_config_panel.h"
#include "ui/focus/focus_settings_card.h"
#include "ui/focus/focus_texts.h"
#include "ui/focus/schedule_card.h"
#include "ui/kit/announcement.h"
#include "ui/kit/chip.h"
#include "ui/kit/field_box.h"
#include "ui/kit/framed_box.h"
#include "ui/kit/number_field.h"
#include "ui/kit/part_swap.h"
#include "ui/kit/segmented_control.h"
#include "ui/kit/text_label.h"
#include "ui/kit/typo.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tolvane {
namespace {

// The chips are created in this order and refresh() pairs chip and length by index, so both must
// come from this one array.
constexpr qint64 pomodoroLengths[] = {25, 45, 90};
constexpr qint64 breakAddValue = 5;
constexpr qint64 oneoffAddValue = 60;

// The break presets with the break length, or the one-off presets with the one-off length.
DurationPresets presetsOf(FocusConfig& c, bool breaks)
{
    // The presets work on the fields of `c` itself: applyPresets() writes nothing back after a
    // change, so `c` has to outlive the result.
    return breaks ? DurationPresets{c.pomodoroBreaks, c.pomodoroBreakMinutes, breakAddValue}
                  : DurationPresets{c.oneoffPresets, c.oneoffMinutes, oneoffAddValue};
}

int toInt(qint64 value)
{
    // Clamps before narrowing, so a stored length too large for int becomes the largest int
    // instead of wrapping: 3000000000 gives 2147483647.
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// One text for the hint under both lists and for the spoken refusal, so what is heard matches what
// is written.
const QString presetLimits = QStringLiteral("最多 5 个选项，至少保留 1 个。");

QWidget* presetHint()
{
    auto* hint = new TextLabel(presetLimits, Typo::hint(), PaletteColor(&Palette::muted));
    hint->setLetterSpacing(0.42);
    return padded(hint, QMargins(0, 6, 0, 0));
}

} // namespace

// Store and seams are kept as references, so both must outlive the panel.
IdlePanel::IdlePanel(StateStore& store, const FocusSeams& seams, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_seams(seams)
{
    setObjectName(QStringLiteral("idlePanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_banner = makeBanner();
    column->addWidget(m_banner);

    // Each option carries its mode as an int in a QVariant. The change handler casts that int back
    // to FocusMode and refresh() selects by the same form, so all three places have to agree.
    QList<SegmentedControl::Option> options;
    for (FocusMode mode : {FocusMode::Pomodoro, FocusMode::Oneoff, FocusMode::Schedule})
        options.append({QVariant::fromValue(int(mode)), tabLabel(mode)});
    m_modes = new SegmentedControl(options);
    m_modes->setObjectName(QStringLiteral("modePicker"));
    auto* pickerRow = new QWidget;
    auto* pickerLine = new QHBoxLayout(pickerRow);
    pickerLine->setContentsMargins(0, 0, 0, 16);
    pickerLine->addWidget(m_modes);
    pickerLine->addStretch(1);
    column->addWidget(pickerRow);
    // Only the stored mode changes here; the cards are swapped in refresh().
    connect(m_modes, &SegmentedControl::changeRequested, this, [this](const QVariant& value) {
        const auto mode = FocusMode(value.toInt());
        m_store.setFocusConfig([mode](FocusConfig& c) { c.mode = mode; });
    });

    m_pomodoro = makePomodoroCard();
    m_oneoff = makeOneoffCard();
    m_schedules = new ScheduleCard(store, seams);
    m_settings = new FocusSettingsCard(store);
    // The mode's card stands 16 below the picker through its own top padding; the first card needs none.
    for (QWidget* card : {m_pomodoro, m_oneoff, static_cast<QWidget*>(m_schedules)})
        column->addWidget(card);
    column->addWidget(m_settings);
    // One signal serves both requests: an existing schedule travels with it, while a new one is
    // asked for with std::nullopt.
    connect(m_schedules, &ScheduleCard::editRequested, this,
            [this](const FocusSchedule& schedule) { Q_EMIT scheduleEditRequested(schedule); });
    connect(m_schedules, &ScheduleCard::addRequested, this, [this] { Q_EMIT scheduleEditRequested(std::nullopt); });
}

QWidget* IdlePanel::makeBanner()
{
    auto* box = new FramedBox(PaletteColor(&Palette::surface), PaletteColor(&Palette::border), QMargins(14, 12, 14, 12),
                              QBoxLayout::LeftToRight);
    box->setObjectName(QStringLiteral("nextScheduleBanner"));
    box->contentLayout()->setSpacing(10);
    auto* caption = new TextLabel(QStringLiteral("下次专注"), Typo::ui(11), PaletteColor(&Palette::muted));
    caption->setUpperCase(true);
    caption->setLetterSpacing(0.88);
    m_bannerSchedule = new TextLabel(QString(), Typo::mono(13), PaletteColor(&Palette::warn));
    m_bannerSchedule->setObjectName(QStringLiteral("nextSchedule"));
    m_bannerRange = new TextLabel(QString(), Typo::ui(11), PaletteColor(&Palette::muted));
    m_bannerRange->setObjectName(QStringLiteral("nextScheduleRange"));
    m_bannerRange->setUpperCase(true);
    m_bannerRange->setLetterSpacing(0.88);
    box->contentLayout()->addWidget(caption);
    box->contentLayout()->addWidget(m_bannerSchedule);
    box->contentLayout()->addStretch(1);
    box->contentLayout()->addWidget(m_bannerRange);
    // The gap of 16 below the banner belongs to the returned wrapper, which is what refresh()
    // hides, so no empty strip stays behind when there is no next schedule.
    return padded(box, QMargins(0, 0, 0, 16));
}

QWidget* IdlePanel::makePomodoroCard()
{
    auto* panel = new FocusConfigPanel(QStringLiteral("时长与休息"));
    panel->setObjectName(QStringLiteral("pomodoroConfig"));
    auto* lengths = new QHBoxLayout;
    lengths->setSpacing(8);
    lengths->addStretch(1);
    for (qint64 minutes : pomodoroLengths) {
        auto* chip = new Chip(FocusTexts::presetChip(minutes));
        chip->setObjectName(QStringLiteral("pomodoroLength"));
        // `minutes` is captured by value, since the loop variable is gone by the time the chip is
        // clicked.
        connect(chip, &Chip::clicked, this, [this, minutes] {
            m_store.setFocusConfig([minutes](FocusConfig& c) { c.pomodoroMinutes = minutes; });
        });
        m_lengths.append(chip);
        lengths->addWidget(chip);
    }
    lengths->addStretch(1);
    panel->contentLayout()->addLayout(lengths);

    auto* breaks = new QWidget;
    auto* column = new QVBoxLayout(breaks);
    column->setContentsMargins(0, 14, 0, 0);
    column->setSpacing(6);
    column->addWidget(fieldCaption(QStringLiteral("休息长度选项")));
    m_breaks = new DurationOptionList(true);
    m_breaks->setObjectName(QStringLiteral("breakPresets"));
    m_breaks->addButton()->setAccessibleName(QStringLiteral("添加休息长度选项"));
    column->addWidget(m_breaks);
    column->addWidget(presetHint());
    panel->contentLayout()->addWidget(breaks);
    connectPresets(m_breaks, true);
    return panel;
}

QWidget* IdlePanel::makeOneoffCard()
{
    auto* panel = new FocusConfigPanel(QStringLiteral("时长设置"));
    panel->setObjectName(QStringLiteral("oneoffConfig"));
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    m_oneoffField = new NumberField(0, 0, int(Constants::maxOneoffMinutes), 110, QStringLiteral("专注分钟"));
    m_oneoffField->setObjectName(QStringLiteral("oneoffMinutes"));
    m_oneoffField->lineEdit()->setAccessibleName(QStringLiteral("专注分钟"));
    row->addWidget(m_oneoffField);
    row->addWidget(new TextLabel(FocusTexts::oneoffLimit(), Typo::hint(), PaletteColor(&Palette::muted)));
    row->addStretch(1);
    panel->contentLayout()->addLayout(row);
    // A typed length can change which preset counts as chosen, so the decision for a chip being
    // edited is taken again, after the new length is stored.
    connect(m_oneoffField, &NumberField::valueEdited, this, [this](int minutes) {
        m_store.setFocusConfig([minutes](FocusConfig& c) { c.oneoffMinutes = minutes; });
        retakeDecision();
    });

    auto* presets = new QWidget;
    auto* column = new QVBoxLayout(presets);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(0);
    column->addWidget(fieldCaption(QStringLiteral("快捷选项")));
    m_oneoffs = new DurationOptionList(false);
    m_oneoffs->setObjectName(QStringLiteral("oneoffPresets"));
    m_oneoffs->addButton()->setAccessibleName(QStringLiteral("添加快捷选项"));
    column->addWidget(m_oneoffs);
    column->addWidget(presetHint());
    panel->contentLayout()->addWidget(presets);
    connectPresets(m_oneoffs, false);
    return panel;
}

void IdlePanel::applyPresets(bool breaks, const std::function<void(DurationPresets&)>& change)
{
    // The change runs inside the store's callback, on the configuration being modified. Callers
    // capture locals by reference and read them right afterwards, so this relies on the callback
    // having run before setFocusConfig() returns.
    m_store.setFocusConfig([&](FocusConfig& c) {
        DurationPresets presets = presetsOf(c, breaks);
        change(presets);
    });
}

// An option removed or added changes only chips a screen reader does not hear change: the change is said in
// words, and a refusal says the list's limits.
void IdlePanel::removePreset(bool breaks, qsizetype index)
{
    std::optional<qint64> removed;
    applyPresets(breaks, [&](DurationPresets& p) {
        // The value is read before the removal, because afterwards the index names the next option
        // or none: removing index 1 from 5, 10, 15 must announce 10, not 15. The 0 for an index
        // out of range is announced only if remove() succeeds.
        const qint64 value = p.isInRange(index) ? p.values[size_t(index)] : 0;
        if (p.remove(index))
            removed = value;
    });
    retakeDecision();
    Announcement::say(this, removed ? QStringLiteral("已删除 %1 分钟").arg(*removed) : presetLimits);
}

void IdlePanel::addPreset(bool breaks)
{
    std::optional<qint64> added;
    applyPresets(breaks, [&](DurationPresets& p) {
        // On success the new option is read from the end of the list; on a refusal `added` stays
        // empty and the limits are said instead.
        if (p.add())
            added = p.values.back();
    });
    Announcement::say(this, added ? QStringLiteral("已添加 %1 分钟").arg(*added) : presetLimits);
}

// The selection moved (or another preset now stands at the edited position) while a chip is being edited:
// whether its edits carry the selection is judged again from what is stored now.
void IdlePanel::retakeDecision()
{
    if (!m_decision)
        return;
    // A copy, because presetsOf() needs a modifiable configuration; nothing is written to the
    // store here.
    FocusConfig c = m_store.state().focusConfig;
    m_decision->follows = presetsOf(c, m_decision->breaks).isSelected(m_decision->index);
}

void IdlePanel::connectPresets(DurationOptionList* list, bool breaks)
{
    // The order matters: the decision is judged from stored values, so the selection must be
    // stored first. If the chosen chip 0 is being edited and chip 2 is selected, `follows` turns
    // false and further edits of chip 0 leave the chosen length alone.
    connect(list, &DurationOptionList::selectRequested, this, [this, breaks](qsizetype i) {
        applyPresets(breaks, [i](DurationPresets& p) { p.select(i); });
        retakeDecision();
    });
    connect(list, &DurationOptionList::removeRequested, this, [this, breaks](qsizetype i) { removePreset(breaks, i); });
    connect(list, &DurationOptionList::addRequested, this, [this, breaks] { addPreset(breaks); });
    connect(list, &DurationOptionList::toggleEditRequested, this, [this, breaks](qsizetype i) {
        // Pressing the chip already being edited ends its editing; pressing another moves the
        // editing there.
        m_editIdx = m_editIdx == i ? std::nullopt : std::optional<qsizetype>(i);
        m_decision.reset();
        if (m_editIdx) {
            FocusConfig c = m_store.state().focusConfig;
            // Decided before the first edit, as values pass through others while being typed. With
            // 5 chosen, editing the option 10 down to 5 and on to 50 must not drag the choice
            // along, which judging at each keystroke would do.
            m_decision = EditDecision{breaks, i, presetsOf(c, breaks).isSelected(i)};
        }
        // The edited position is not part of the store, so no store change would bring this
        // redraw.
        refresh();
    });
    connect(list, &DurationOptionList::edited, this, [this, breaks](qsizetype i, qint64 minutes) {
        applyPresets(breaks, [&](DurationPresets& p) {
            // The edited position outlives a mode switch, so an edit can come from the other list
            // than the decision was made for, or find none. It is then decided here, while `p`
            // still holds the value from before the edit.
            if (!m_decision || m_decision->breaks != breaks || m_decision->index != i)
                m_decision = EditDecision{breaks, i, p.isSelected(i)};
            p.edit(i, minutes, m_decision->follows);
        });
    });
}

void IdlePanel::startAfresh()
{
    // Position and decision are dropped together, before refresh() draws the lists without an
    // edited chip; the stored configuration stays as it is.
    m_editIdx.reset();
    m_decision.reset();
    m_settings->startAfresh();
    refresh();
}

void IdlePanel::refresh()
{
    const FocusConfig& cfg = m_store.state().focusConfig;
    const std::optional<StateStore::NextSchedule> next = m_store.nextSchedule();
    m_banner->setVisible(next.has_value());
    if (next) {
        m_bannerSchedule->setSourceText(FocusTexts::nextSchedule(next->rule, next->at, m_seams.zone));
        m_bannerRange->setSourceText(Format::range(next->rule.startMin, next->rule.endMin));
    }
    m_modes->setValue(QVariant::fromValue(int(cfg.mode)));
    // A stored length that matches none of the chips, such as 30, leaves all three unselected.
    for (qsizetype i = 0; i < m_lengths.size(); ++i)
        m_lengths[i]->setSelected(pomodoroLengths[i] == cfg.pomodoroMinutes);
    // The edited position is one number for both lists, so it is passed only to the list of the
    // current mode; the other gets none.
    m_breaks->display(cfg.pomodoroBreaks, cfg.pomodoroBreakMinutes,
                      cfg.mode == FocusMode::Pomodoro ? m_editIdx : std::nullopt);
    m_oneoffs->display(cfg.oneoffPresets, cfg.oneoffMinutes, cfg.mode == FocusMode::Oneoff ? m_editIdx : std::nullopt);
    m_oneoffField->setValue(toInt(cfg.oneoffMinutes));
    // Just the card about to be shown is refreshed; the other one catches up here when the mode
    // changes back.
    if (cfg.mode == FocusMode::Schedule)
        m_schedules->refresh();
    else
        m_settings->refresh();
    // A mode chosen by a click while the focus is in the card it replaces: the focus goes to the new card,
    // whose rows are in place by now.
    PartSwap::apply(this, {{m_pomodoro, cfg.mode == FocusMode::Pomodoro},
                           {m_oneoff, cfg.mode == FocusMode::Oneoff},
                           {m_schedules, cfg.mode == FocusMode::Schedule},
                           {m_settings, cfg.mode != FocusMode::Schedule}});
}

} // namespace tolvane
