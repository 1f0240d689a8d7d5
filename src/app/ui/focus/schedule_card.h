#pragma once

#include "model/focus_schedule.h"
#include "ui/focus/focus_seams.h"

#include <optional>

#include <QDateTime>
#include <QWidget>

class QVBoxLayout;

namespace tolvane {

class BadgeLabel;
class FramedBox;
class IconButton;
class StateStore;
class TextButton;
class TextLabel;
class ToggleSwitch;

// One stored schedule: name, range and length, protection, weekdays, an edit button and its switch. Marked
// while it is in effect for the current user (StateStore::scheduleInEffect).
class ScheduleRowView : public QWidget {
    Q_OBJECT
public:
    explicit ScheduleRowView(QWidget* parent = nullptr);

    void display(const FocusSchedule& schedule, bool isActive);
    const FocusSchedule& schedule() const { return m_schedule; }
    bool isActive() const { return m_active; }
    IconButton* editButton() const { return m_edit; }
    ToggleSwitch* toggle() const { return m_toggle; }
    TextLabel* subtitleLabel() const { return m_subtitle; }

Q_SIGNALS:
    void editRequested();
    void toggleRequested();

private:
    FocusSchedule m_schedule;
    bool m_active = false;
    FramedBox* m_box;
    TextLabel* m_label;
    BadgeLabel* m_badge;
    TextLabel* m_subtitle;
    QList<QWidget*> m_days;
    IconButton* m_edit;
    ToggleSwitch* m_toggle;
};

// The schedule mode's card: the schedule in effect, every stored schedule as a row, and the add button.
// It switches schedules itself; creating and editing are asked of the screen, which opens the drawer. It
// also refreshes when a window of a schedule begins or ends, as no state change need come then.
class ScheduleCard : public QWidget {
    Q_OBJECT
public:
    ScheduleCard(StateStore& store, const FocusSeams& seams, QWidget* parent = nullptr);

    void refresh();
    QList<ScheduleRowView*> rows() const { return m_rows; }
    TextButton* addButton() const { return m_add; }
    TextLabel* bannerLabel() const { return m_bannerText; }

Q_SIGNALS:
    void editRequested(const tolvane::FocusSchedule& schedule);
    void addRequested();

private:
    StateStore& m_store;
    const FocusSeams& m_seams;
    QWidget* m_banner;
    TextLabel* m_bannerText;
    QWidget* m_list;
    QVBoxLayout* m_listLayout;
    QList<ScheduleRowView*> m_rows;
    TextButton* m_add;
    // The next window boundary a refresh is waiting for.
    std::optional<QDateTime> m_boundary;

    // The schedule the banner names: the one whose session runs, else the first in effect.
    std::optional<FocusSchedule> bannerSchedule(const QDateTime& now) const;
    void refreshAtNextBoundary(const QDateTime& now);
};

} // namespace tolvane
