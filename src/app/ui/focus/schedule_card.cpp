/*
 * Lists the stored focus schedules as rows under a banner naming the one in effect, and keeps both
 * in step with the store and the clock. ScheduleCard::refresh() brings the data in: it reads the
 * time once, sets the banner, arranges a wait for the next window boundary, then matches rows to
 * schedules by id and fills each through display(). Control runs back as signals: a row reports
 * its edit button and its switch, and the card passes the edit on but sends the switch straight to
 * the store. The constructor reads no schedules, so the rows appear with the first refresh().
 */
#include "ui/focus/schedule_card.h"

#include "model/constants.h"
#include "store/state_store.h"
#include "ui/focus/focus_config_panel.h"
#include "ui/focus/focus_texts.h"
#include "ui/kit/badge_label.h"
#include "ui/kit/framed_box.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/kit_accessibility.h"
#include "ui/kit/palette_context.h"
#include "ui/kit/text_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/toggle_switch.h"
#include "ui/kit/typo.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace tolvane {
namespace {

// One weekday of a row: its one-character name on a 15 px square, filled in `accent` when listed.
class WeekdayMark : public QWidget {
public:
    WeekdayMark(const QString& name, QWidget* parent)
        : QWidget(parent)
        , m_name(name)
    {
        setFixedSize(15, 15);
    }

    void setListed(bool listed)
    {
        // Every display() of a row calls this for each weekday, so an unchanged mark returns here
        // without a repaint.
        if (listed == m_listed)
            return;
        m_listed = listed;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Palette& palette = PaletteContext::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_listed ? palette.accent : palette.surfaceWarm);
        painter.drawRoundedRect(QRectF(rect()), 2, 2);
        painter.setFont(Typo::mono(9));
        painter.setPen(m_listed ? palette.accentOn : palette.muted);
        painter.drawText(rect(), Qt::AlignCenter, m_name);
    }

private:
    QString m_name;
    bool m_listed = false;
};

// A day is its index in Constants::dayNames(), counted from 0, which is why callers can pass their
// loop counter.
bool listsDay(const FocusSchedule& schedule, qint64 day)
{
    return std::find(schedule.days.begin(), schedule.days.end(), day) != schedule.days.end();
}

// What the row shows beside its name, in words: the range, length and protection, then the days marked.
QString rowDescription(const FocusSchedule& schedule)
{
    QStringList days;
    for (qsizetype d = 0; d < Constants::dayNames().size(); ++d) {
        if (listsDay(schedule, d))
            days << QStringLiteral("周") + Constants::dayNames().at(d);
    }
    QString text = FocusTexts::scheduleSubtitle(schedule);
    if (!days.isEmpty())
        text += QStringLiteral(" · ") + days.join(u' ');
    return text;
}

} // namespace

ScheduleRowView::ScheduleRowView(QWidget* parent)
    : QWidget(parent)
    , m_box(new FramedBox(PaletteColor(&Palette::bg), PaletteColor(&Palette::border), QMargins(12, 10, 12, 10),
                          QBoxLayout::LeftToRight, this))
    , m_label(new TextLabel(QString(), Typo::ui(12.5, QFont::DemiBold), PaletteColor(&Palette::fg)))
    , m_badge(new BadgeLabel(QStringLiteral("生效中"), BadgeTone::Attention))
    , m_subtitle(new TextLabel(QString(), Typo::mono(11), PaletteColor(&Palette::muted)))
    , m_edit(new IconButton(IconID::Edit, 13, Metrics::iconButtonSmall))
    , m_toggle(new ToggleSwitch(false))
{
    setObjectName(QStringLiteral("scheduleRow"));
    m_label->setObjectName(QStringLiteral("scheduleLabel"));
    m_subtitle->setObjectName(QStringLiteral("scheduleSubtitle"));
    // Told with the row's controls, as their description.
    m_subtitle->setToldWithControl(true);
    m_badge->setObjectName(QStringLiteral("scheduleActive"));
    m_edit->setObjectName(QStringLiteral("scheduleEdit"));
    m_edit->setToolTip(QStringLiteral("编辑"));
    m_toggle->setObjectName(QStringLiteral("scheduleToggle"));

    // Created without a parent, like the labels and buttons above; adding it to the box's layout
    // below gives it an owner. Its stretch of 1 takes the spare width, which keeps the edit button
    // and the switch at the right edge.
    auto* text = new QWidget;
    auto* column = new QVBoxLayout(text);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(6);
    titleLine->addWidget(m_label);
    titleLine->addWidget(m_badge);
    titleLine->addStretch(1);
    column->addLayout(titleLine);
    column->addWidget(padded(m_subtitle, QMargins(0, 2, 0, 0)));
    auto* days = new QHBoxLayout;
    days->setContentsMargins(0, 5, 0, 0);
    days->setSpacing(3);
    for (const QString& name : Constants::dayNames()) {
        auto* mark = new WeekdayMark(name, text);
        m_days.append(mark);
        days->addWidget(mark);
    }
    days->addStretch(1);
    column->addLayout(days);

    QBoxLayout* row = m_box->contentLayout();
    row->setSpacing(10);
    row->addWidget(text, 1);
    row->addWidget(m_edit, 0, Qt::AlignVCenter);
    row->addWidget(m_toggle, 0, Qt::AlignVCenter);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_box);
    // Both signals leave the row without saying which schedule is meant; the receiver reads that
    // from schedule().
    connect(m_edit, &IconButton::clicked, this, &ScheduleRowView::editRequested);
    connect(m_toggle, &ToggleSwitch::changeRequested, this, &ScheduleRowView::toggleRequested);
}

void ScheduleRowView::display(const FocusSchedule& schedule, bool isActive)
{
    // The row keeps its own copy, because the card's handlers read it when a button is pressed,
    // long after the caller's reference may have gone.
    m_schedule = schedule;
    m_active = isActive;
    m_label->setSourceText(schedule.label);
    m_badge->setVisible(isActive);
    m_subtitle->setSourceText(FocusTexts::scheduleSubtitle(schedule));
    // The cast holds because the constructor puts nothing but WeekdayMark into m_days. The list is
    // typed as QWidget since that class is local to this file.
    for (qsizetype d = 0; d < m_days.size(); ++d)
        static_cast<WeekdayMark*>(m_days[d])->setListed(listsDay(schedule, d));
    m_toggle->setOn(schedule.enabled);
    updateAccessibleName(m_toggle, schedule.label);
    updateAccessibleName(m_edit, QStringLiteral("编辑 ") + schedule.label);
    const QString description = rowDescription(schedule);
    updateAccessibleDescription(m_toggle, description);
    updateAccessibleDescription(m_edit, description);
    m_box->setFill(isActive ? PaletteColor([](const Palette& p) { return p.washOverBackground(p.warn); })
                            : PaletteColor(&Palette::bg));
    m_box->setStroke(isActive ? PaletteColor(&Palette::warn) : PaletteColor(&Palette::border));
}

ScheduleCard::ScheduleCard(StateStore& store, const FocusSeams& seams, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_seams(seams)
{
    setObjectName(QStringLiteral("scheduleCard"));
    auto* panel = new FocusConfigPanel(QStringLiteral("定时专注规则"), this);
    auto* banner = new FramedBox(PaletteColor(&Palette::surfaceWarm),
                                 PaletteColor([](const Palette& p) { return p.borderTint(p.warn, 0.5); }),
                                 QMargins(12, 10, 12, 10), QBoxLayout::TopToBottom);
    m_bannerText = new TextLabel(QString(), Typo::ui(12), PaletteColor(&Palette::fg), banner);
    m_bannerText->setObjectName(QStringLiteral("activeScheduleBanner"));
    m_bannerText->setWordWrap(true);
    banner->contentLayout()->addWidget(m_bannerText);
    // The wrapper with the 14 px bottom margin is what gets hidden, not the box inside it, so the
    // gap above the list goes with the banner.
    m_banner = padded(banner, QMargins(0, 0, 0, 14));
    panel->contentLayout()->addWidget(m_banner);

    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(8);
    panel->contentLayout()->addWidget(m_list);

    m_add = new TextButton(QStringLiteral("添加规则"), ButtonTone::Secondary);
    m_add->setObjectName(QStringLiteral("scheduleAdd"));
    m_add->setIcon(IconID::Plus);
    m_add->setIconSize(13);
    auto* addRow = new QWidget;
    auto* addLine = new QHBoxLayout(addRow);
    addLine->setContentsMargins(0, 14, 0, 0);
    addLine->setSpacing(10);
    addLine->addWidget(m_add);
    addLine->addStretch(1);
    panel->contentLayout()->addWidget(addRow);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);
    connect(m_add, &TextButton::clicked, this, &ScheduleCard::addRequested);
}

// The first schedule in effect is only remembered, as the one whose session runs may stand later
// in the list. With A and B both in effect and a session of B running, A is remembered and B
// returned; without a session the answer is A. A running session whose schedule is not in effect
// does not count, since that test comes first.
std::optional<FocusSchedule> ScheduleCard::bannerSchedule(const QDateTime& now) const
{
    const FocusSession& session = m_store.state().focusSession;
    std::optional<FocusSchedule> shown;
    for (const FocusSchedule& schedule : m_store.state().focusSchedules) {
        if (!m_store.scheduleInEffect(schedule, now, m_seams.zone))
            continue;
        if (session.isActive() && session.scheduleId == schedule.id)
            return schedule;
        if (!shown)
            shown = schedule;
    }
    return shown;
}

// Finds the earliest start or end among the current user's enabled schedules and asks for one
// refresh then. For a window from 15:00 to 17:00 the wait set at 14:00 is for 15:00, and the
// refresh at that moment sets the next one for 17:00.
void ScheduleCard::refreshAtNextBoundary(const QDateTime& now)
{
    std::optional<QDateTime> next;
    const auto consider = [&](const std::optional<QDateTime>& moment) {
        if (moment && (!next || *moment < *next))
            next = moment;
    };
    for (const FocusSchedule& schedule : m_store.state().focusSchedules) {
        if (!schedule.enabled || !schedule.belongs(m_store.currentUser()))
            continue;
        consider(StateStore::nextStart(schedule, now, m_seams.zone));
        if (const std::optional<WindowOccurrence> occurrence = StateStore::occurrence(schedule, now, m_seams.zone))
            consider(occurrence->end);
    }
    // One wait at a time: a refresh each second of a session must not pile up timers.
    if (!next || next == m_boundary)
        return;
    // An earlier wait is not cancelled but made void: its callback compares its own moment with
    // m_boundary and returns when they differ. If a rule starting at 15:00 is added while 17:00 is
    // awaited, m_boundary moves to 15:00.
    m_boundary = next;
    QPointer<ScheduleCard> self(this);
    // A moment already past gives a delay of 0 instead of a negative one. The callback can outlive
    // the card, so it goes through the QPointer before touching a member.
    m_seams.later(std::chrono::milliseconds(std::max<qint64>(0, now.msecsTo(*next))), [self, at = *next] {
        if (!self || self->m_boundary != at)
            return;
        // Cleared before the refresh, or a callback that came slightly early would find the same
        // moment again, take it as already awaited and set no new wait.
        self->m_boundary.reset();
        self->refresh();
    });
}

void ScheduleCard::refresh()
{
    // One reading of the clock serves the banner, the wait and the rows, so they cannot disagree
    // about a window that begins during the refresh.
    const QDateTime now = m_seams.now();
    const std::optional<FocusSchedule> active = bannerSchedule(now);
    m_banner->setVisible(active.has_value());
    if (active)
        m_bannerText->setSourceText(FocusTexts::activeSchedule(*active));
    refreshAtNextBoundary(now);

    // Rows are kept by id and put in stored order, so a row's switch survives reordering and updates.
    const std::vector<FocusSchedule>& schedules = m_store.state().focusSchedules;
    QList<ScheduleRowView*> kept;
    for (const FocusSchedule& schedule : schedules) {
        // Leaving out rows already taken gives two schedules with the same id a row each, instead
        // of one row listed twice.
        auto found = std::find_if(m_rows.begin(), m_rows.end(), [&](ScheduleRowView* row) {
            return row->schedule().id == schedule.id && !kept.contains(row);
        });
        ScheduleRowView* row = nullptr;
        if (found != m_rows.end()) {
            row = *found;
        } else {
            row = new ScheduleRowView(m_list);
            // Connected once, when the row is created. The handlers ask the row for its schedule
            // at the time of the signal, so a reused row acts on what it last displayed.
            connect(row, &ScheduleRowView::editRequested, this, [this, row] { Q_EMIT editRequested(row->schedule()); });
            connect(row, &ScheduleRowView::toggleRequested, this,
                    [this, row] { m_store.toggleSchedule(row->schedule().id); });
        }
        row->display(schedule, m_store.scheduleInEffect(schedule, now, m_seams.zone));
        kept.append(row);
    }
    for (ScheduleRowView* row : m_rows) {
        if (!kept.contains(row)) {
            // Deletion waits for the event loop, so a refresh reached from this row's own signal
            // does not destroy the sender under it. Until then hiding takes the row out of view.
            row->hide();
            row->deleteLater();
        }
    }
    for (qsizetype i = 0; i < kept.size(); ++i) {
        // Going from the front, positions before i are already final. Dropped rows may still sit
        // in the layout: with A, B, C laid out and A dropped, B moves to 0, then C to 1, and
        // hidden A ends last. A new row has index -1 and so is inserted here too.
        if (m_listLayout->indexOf(kept[i]) != i) {
            m_listLayout->removeWidget(kept[i]);
            m_listLayout->insertWidget(int(i), kept[i]);
        }
        kept[i]->show();
    }
    m_rows = kept;
    m_list->setVisible(!m_rows.isEmpty());
}

} // namespace tolvane
