/*
 * The form is built around one draft. Edit handlers write into `m_draft` and then call
 * `refreshDerived`, which pushes the draft back out to the chips, the switches, the preview, the
 * overnight note and the overlap warning. The text fields stand outside that loop: they are filled
 * at construction, and later only the time fields are rewritten, by the normalizing step in
 * `connectTime`. `submit` checks the draft against the stored schedules, builds the schedule,
 * hands it to the store and asks to close. All widgets must exist before the first
 * `refreshDerived`, which uses them without null checks.
 */
#include "ui/focus/schedule_drawer.h"

#include "model/constants.h"
#include "store/state_store.h"
#include "ui/kit/announcement.h"
#include "ui/kit/color.h"
#include "ui/kit/decorations.h"
#include "ui/kit/field_box.h"
#include "ui/kit/framed_box.h"
#include "ui/kit/input_chrome.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/metrics.h"
#include "ui/kit/motion_value.h"
#include "ui/kit/palette_context.h"
#include "ui/kit/preview_box.h"
#include "ui/kit/primary_action.h"
#include "ui/kit/settings_row.h"
#include "ui/kit/text_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/time_field.h"
#include "ui/kit/toggle_switch.h"
#include "ui/kit/typo.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace tolvane {
namespace {

// One weekday of the drawer: filled in `accent` while chosen, outlined otherwise, 36 × 32.
class DayChip : public KitButton {
public:
    DayChip(const QString& name, QWidget* parent)
        : KitButton(parent)
        , m_name(name)
        , m_selection(new MotionValue(this, 0))
    {
        setObjectName(QStringLiteral("dayChip"));
        setFixedSize(36, 32);
        // A check box, one of several days; the checked state lets a screen reader hear the change.
        setCheckable(true);
    }

    void setSelected(bool selected)
    {
        // `refreshDerived` calls this for each chip after any edit, so an unchanged chip leaves
        // here without touching its checked state or its animation.
        if (selected == m_selected)
            return;
        m_selected = selected;
        setChecked(selected);
        m_selection->setTarget(selected ? 1 : 0);
    }
    bool isSelected() const { return m_selected; }
    QString visibleText() const override { return QStringLiteral("周") + m_name; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Palette& palette = PaletteContext::of(this);
        // `t` runs from 0 (not chosen) to 1 (chosen) and cross-fades the two looks: at 0.25 the
        // accent fill gets opacity 0.25, the border 0.75, and the text colour is mixed with the
        // same 0.25.
        const qreal t = m_selection->value();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Decorations::paintBox(painter, QRectF(rect()), Color::withOpacity(palette.accent, t),
                              Color::withOpacity(palette.border, 1 - t), Metrics::radiusSm);
        painter.setFont(Typo::ui(11.5, QFont::DemiBold));
        painter.setPen(Color::mixed(palette.muted, palette.accentOn, t));
        painter.drawText(rect(), Qt::AlignCenter, m_name);
    }

private:
    QString m_name;
    bool m_selected = false;
    MotionValue* m_selection;
};

// Shared by the visible warning and the announcement in `tellOverlap`, so that both say the same.
const QString overlapText = QStringLiteral("与已有定时规则在相同星期的时间重叠，无法保存。");

TextLabel* hint(const QString& text, const PaletteColor& color)
{
    auto* label = new TextLabel(text, Typo::hint(), color);
    label->setLetterSpacing(0.42);
    label->setWordWrap(true);
    return label;
}

} // namespace

// An empty `now` is replaced by the system clock, so `submit` can call `m_now` without testing it.
// The draft is filled in the initializer list because the body and `makeTimeRow` read their
// starting texts from it.
ScheduleDrawer::ScheduleDrawer(StateStore& store, const std::optional<FocusSchedule>& editing, WallClock now,
                               QWidget* parent)
    : DrawerChrome(editing ? QStringLiteral("编辑定时专注") : QStringLiteral("添加定时"),
                   QStringLiteral("到点自动开始专注"), parent)
    , m_store(store)
    , m_now(now ? std::move(now) : WallClock(systemWallClock))
    , m_draft(ScheduleDraft::of(editing))
{
    setObjectName(QStringLiteral("scheduleDrawer"));
    QVBoxLayout* content = contentLayout();

    auto* title = new FieldBox(QStringLiteral("标题"));
    m_label = new InputChrome(false, Metrics::controlHeight);
    m_label->setObjectName(QStringLiteral("scheduleTitle"));
    m_label->setPlaceholder(QStringLiteral("例如 下午深度工作"));
    m_label->lineEdit()->setAccessibleName(QStringLiteral("标题"));
    // The number in the message is plain text and does not follow `maxLabelLength`: change the two
    // together.
    m_label->setLengthLimit(Constants::maxLabelLength, std::nullopt, QStringLiteral("标题最多 24 个字符"));
    m_label->setText(m_draft.label);
    title->contentLayout()->addWidget(m_label);
    content->addWidget(padded(title, QMargins(0, 0, 0, 12)));
    content->addWidget(padded(makeDayChips(), QMargins(0, 0, 0, 12)));
    content->addWidget(padded(makeTimeRow(), QMargins(0, 0, 0, 12)));

    // The starting value of both switches does not matter, since `refreshDerived` sets them from
    // the draft at the end of the constructor.
    m_protection = new ToggleSwitch(false);
    m_protection->setObjectName(QStringLiteral("scheduleProtection"));
    auto* protection =
        new SettingsRow(QStringLiteral("反悔保护"), QStringLiteral("开启后开始 60 秒内无法终止 · 关闭后可随时终止"));
    protection->addTrailing(m_protection);
    content->addWidget(protection);
    m_enabled = new ToggleSwitch(false);
    m_enabled->setObjectName(QStringLiteral("scheduleEnabled"));
    auto* enabled = new SettingsRow(QStringLiteral("启用"), QStringLiteral("关闭后该规则不触发"), false);
    enabled->addTrailing(m_enabled);
    content->addWidget(enabled);

    m_preview = new PreviewBox;
    m_preview->setObjectName(QStringLiteral("schedulePreview"));
    content->addWidget(padded(m_preview, QMargins(0, 12, 0, 0)));
    TextLabel* overlap = hint(overlapText, PaletteColor(&Palette::danger));
    // The member is the padded wrapper, not the label, so hiding it takes the 10 px above the
    // warning away too.
    m_overlap = padded(overlap, QMargins(0, 10, 0, 0));
    m_overlap->setObjectName(QStringLiteral("scheduleOverlap"));
    content->addWidget(m_overlap);

    m_cancel = new TextButton(QStringLiteral("取消"), ButtonTone::Ghost);
    m_cancel->setObjectName(QStringLiteral("scheduleCancel"));
    m_save = new TextButton(QStringLiteral("保存"), ButtonTone::Primary);
    m_save->setObjectName(QStringLiteral("scheduleSave"));
    footerLayout()->addWidget(m_cancel);
    footerLayout()->addWidget(m_save);
    PrimaryAction::set(this, m_save);

    // The modal layer focuses the drawer when it shows it: the title field takes that focus.
    setFocusProxy(m_label->lineEdit());
    // `textEdited` fires for the user's typing but not for `setText`, so filling the field above
    // does not come back here as an edit.
    connect(m_label->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        m_draft.label = text;
        refreshDerived();
    });
    // The switch only asks for a change. The draft takes the new value first, and `refreshDerived`
    // then sets the switch from it.
    connect(m_protection, &ToggleSwitch::changeRequested, this, [this](bool on) {
        m_draft.protection = on ? ProtectionLevel::Regret : ProtectionLevel::None;
        refreshDerived();
        tellOverlap();
    });
    connect(m_enabled, &ToggleSwitch::changeRequested, this, [this](bool on) {
        m_draft.enabled = on;
        refreshDerived();
        tellOverlap();
    });
    // Return in the title saves, as it does on the drawer's switches.
    connect(m_label->lineEdit(), &QLineEdit::returnPressed, this, &ScheduleDrawer::submit);
    connect(m_cancel, &TextButton::clicked, this, &DrawerChrome::closeRequested);
    connect(m_save, &TextButton::clicked, this, &ScheduleDrawer::submit);
    refreshDerived();
}

// Builds one chip for each name in `Constants::dayNames()`. The loop index serves as the weekday
// number in `m_draft.days`, so the order of the names decides which day a chip stands for.
QWidget* ScheduleDrawer::makeDayChips()
{
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(fieldCaption(QStringLiteral("生效星期")));
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    const QStringList& names = Constants::dayNames();
    for (qsizetype day = 0; day < names.size(); ++day) {
        auto* chip = new DayChip(names[day], block);
        connect(chip, &KitButton::clicked, this, [this, day] {
            // `erase` returns how many entries it removed, which makes this a toggle. With days 1
            // to 5 chosen, pressing 3 removes it and returns 1, so nothing is inserted; pressing 3
            // again returns 0 and puts it back.
            if (!m_draft.days.erase(day))
                m_draft.days.insert(day);
            refreshDerived();
            tellOverlap();
        });
        // The position in `m_days` must stay equal to the weekday number, because `refreshDerived`
        // looks up each chip's day by its index.
        m_days.append(chip);
        row->addWidget(chip);
    }
    row->addStretch(1);
    column->addLayout(row);
    return block;
}

QWidget* ScheduleDrawer::makeTimeRow()
{
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(fieldCaption(QStringLiteral("时间范围")));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    m_start = new TimeField(m_draft.start);
    m_start->setObjectName(QStringLiteral("scheduleStart"));
    m_start->lineEdit()->setAccessibleName(QStringLiteral("开始时间"));
    m_end = new TimeField(m_draft.end);
    m_end->setObjectName(QStringLiteral("scheduleEnd"));
    m_end->lineEdit()->setAccessibleName(QStringLiteral("结束时间"));
    auto* dash = new TextLabel(QStringLiteral("–"), Typo::mono(13), PaletteColor(&Palette::muted));
    dash->setFixedWidth(14);
    dash->setAlignment(Qt::AlignCenter);
    row->addWidget(m_start);
    row->addWidget(dash);
    row->addWidget(m_end);
    column->addLayout(row);
    m_overnight = hint(QString(), PaletteColor(&Palette::muted));
    m_overnight->setObjectName(QStringLiteral("scheduleOvernight"));
    column->addWidget(m_overnight);
    // Connected once the fields hold the draft's texts. The pointer to member tells the shared
    // code which of the two texts a field edits.
    connectTime(m_start, &ScheduleDraft::start);
    connectTime(m_end, &ScheduleDraft::end);
    return block;
}

// Handles a time field in two stages. Each key stores the raw text, so the preview and the warning
// follow the typing; the text is rewritten in its normal form only on Return or when focus leaves,
// so it does not change under the user's cursor.
void ScheduleDrawer::connectTime(TimeField* field, QString ScheduleDraft::*text)
{
    connect(field->lineEdit(), &QLineEdit::textEdited, this, [this, text](const QString& typed) {
        m_draft.*text = typed;
        refreshDerived();
    });
    // Works from the draft's text, which the handler above keeps equal to what was typed, and
    // writes the result to both the draft and the field. The lambda captures by value, so each of
    // the two connections below holds its own copy after this function returns.
    auto normalize = [this, field, text] {
        m_draft.*text = TimeField::normalize(m_draft.*text);
        field->setText(m_draft.*text);
        refreshDerived();
        tellOverlap();
    };
    connect(field->lineEdit(), &QLineEdit::returnPressed, this, normalize);
    connect(field, &InputChrome::focusChanged, this, [normalize](bool hasFocus) {
        if (!hasFocus)
            normalize();
    });
}

void ScheduleDrawer::refreshDerived()
{
    // The cast holds because `makeDayChips` puts nothing but `DayChip` objects into the list.
    for (qsizetype day = 0; day < m_days.size(); ++day)
        static_cast<DayChip*>(m_days[day])->setSelected(m_draft.days.contains(day));
    m_overnight->setSourceText(m_draft.overnightNote());
    m_overnight->setVisible(m_draft.overnight());
    // Any level other than `Regret` shows as off, and the draft keeps that level until the user
    // moves the switch.
    m_protection->setOn(m_draft.protection == ProtectionLevel::Regret);
    m_enabled->setOn(m_draft.enabled);
    m_preview->setText(m_draft.previewText());
    // Compared with the schedules the store holds at this moment, not with a copy taken when the
    // drawer opened.
    const bool overlapping = m_draft.overlapping(m_store.state().focusSchedules).has_value();
    m_overlap->setVisible(overlapping);
    // Once the overlap is gone the flag is cleared, so a later overlap is announced again.
    if (!overlapping)
        m_overlapTold = false;
}

// The warning shows while the draft overlaps, but a screen reader is told of it only when the user commits a
// value it depends on (leaves a time field, presses a day or a switch), once while it stands: not as the drawer opens,
// nor at each key of a time being typed, where the next key's echo would cut it off.
void ScheduleDrawer::tellOverlap()
{
    // Reads the visibility that `refreshDerived` has just set, so callers must refresh first.
    // `isVisibleTo(this)` asks whether the warning would show within the drawer, whatever the
    // state of the drawer itself.
    if (!m_overlap->isVisibleTo(this) || m_overlapTold)
        return;
    m_overlapTold = true;
    Announcement::say(this, overlapText);
}

void ScheduleDrawer::submit()
{
    // A value here means refusal. The check sees the times as last typed even if they have not
    // been normalized yet, and returning early keeps the draft and leaves the drawer open for
    // correction.
    if (const std::optional<ScheduleDraftError> error = m_draft.check(m_store.state().focusSchedules)) {
        m_store.showToast(ScheduleDraft::errorToast(*error));
        return;
    }
    const FocusSchedule schedule = m_draft.build(m_now().toMSecsSinceEpoch());
    // Whether this is an update or an addition depends on the draft having started from a stored
    // schedule, not on the id of the built one.
    if (m_draft.editing)
        m_store.updateSchedule(schedule);
    else
        m_store.addSchedule(schedule);
    // Comes last, so nothing here touches the drawer after its owner has been asked to close it.
    Q_EMIT closeRequested();
}

} // namespace tolvane
