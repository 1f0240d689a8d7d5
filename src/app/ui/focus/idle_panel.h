#pragma once

#include "model/focus_schedule.h"
#include "ui/focus/focus_seams.h"

#include <optional>

#include <QWidget>

namespace tolvane {

class Chip;
class DurationOptionList;
class FocusConfigPanel;
class FocusSettingsCard;
class FramedBox;
class NumberField;
class ScheduleCard;
class SegmentedControl;
class StateStore;
class TextLabel;

// What the focus screen shows while no session runs: the next schedule, the mode picker and the card of
// the chosen mode (with the focus settings card except in schedule mode). Every change goes to the stored
// configuration at once. It keeps which preset is being edited, shared by both preset lists.
class IdlePanel : public QWidget {
    Q_OBJECT
public:
    IdlePanel(StateStore& store, const FocusSeams& seams, QWidget* parent = nullptr);

    void refresh();
    // No preset is being edited and the add-theme row is closed.
    void startAfresh();

    std::optional<qsizetype> editingIndex() const { return m_editIdx; }
    SegmentedControl* modePicker() const { return m_modes; }
    QList<Chip*> pomodoroChips() const { return m_lengths; }
    DurationOptionList* breakPresets() const { return m_breaks; }
    DurationOptionList* oneoffPresets() const { return m_oneoffs; }
    NumberField* oneoffField() const { return m_oneoffField; }
    ScheduleCard* scheduleCard() const { return m_schedules; }
    FocusSettingsCard* settingsCard() const { return m_settings; }

Q_SIGNALS:
    void scheduleEditRequested(const std::optional<tolvane::FocusSchedule>& schedule);

private:
    QWidget* makeBanner();
    QWidget* makePomodoroCard();
    QWidget* makeOneoffCard();
    void connectPresets(DurationOptionList* list, bool breaks);
    void applyPresets(bool breaks, const std::function<void(struct DurationPresets&)>& change);
    void removePreset(bool breaks, qsizetype index);
    void addPreset(bool breaks);
    void retakeDecision();

    StateStore& m_store;
    const FocusSeams& m_seams;
    std::optional<qsizetype> m_editIdx;
    // Whether edits of the chip being edited carry the selection along, decided when its editing began and
    // again whenever the selection changes meanwhile.
    struct EditDecision {
        bool breaks;
        qsizetype index;
        bool follows;
    };
    std::optional<EditDecision> m_decision;
    QWidget* m_banner;
    TextLabel* m_bannerSchedule;
    TextLabel* m_bannerRange;
    SegmentedControl* m_modes;
    QWidget* m_pomodoro;
    QList<Chip*> m_lengths;
    DurationOptionList* m_breaks;
    QWidget* m_oneoff;
    NumberField* m_oneoffField;
    DurationOptionList* m_oneoffs;
    ScheduleCard* m_schedules;
    FocusSettingsCard* m_settings;
};

} // namespace tolvane
