#pragma once

#include "ui/focus/schedule_draft.h"
#include "ui/kit/drawer_chrome.h"

#include "base/clock_sources.h"

namespace tolvane {

class InputChrome;
class KitButton;
class PreviewBox;
class StateStore;
class TextButton;
class TextLabel;
class TimeField;
class ToggleSwitch;

// Creates or edits a weekly focus schedule. It keeps its draft until it is closed; saving goes through the
// store, which confirms with its toast, and then asks to close. A refused save shows a toast and changes
// nothing. `now` names new schedules.
class ScheduleDrawer : public DrawerChrome {
    Q_OBJECT
public:
    ScheduleDrawer(StateStore& store, const std::optional<FocusSchedule>& editing, WallClock now,
                   QWidget* parent = nullptr);

    const ScheduleDraft& draft() const { return m_draft; }
    void submit();

    InputChrome* labelInput() const { return m_label; }
    QList<KitButton*> dayChips() const { return m_days; }
    TimeField* startInput() const { return m_start; }
    TimeField* endInput() const { return m_end; }
    ToggleSwitch* protectionSwitch() const { return m_protection; }
    ToggleSwitch* enabledSwitch() const { return m_enabled; }
    PreviewBox* preview() const { return m_preview; }
    TextLabel* overnightNote() const { return m_overnight; }
    QWidget* overlapWarning() const { return m_overlap; }
    TextButton* saveButton() const { return m_save; }
    TextButton* cancelButton() const { return m_cancel; }

private:
    QWidget* makeDayChips();
    QWidget* makeTimeRow();
    void connectTime(TimeField* field, QString ScheduleDraft::*text);
    void refreshDerived();
    void tellOverlap();

    StateStore& m_store;
    const WallClock m_now;
    ScheduleDraft m_draft;
    InputChrome* m_label;
    QList<KitButton*> m_days;
    TimeField* m_start;
    TimeField* m_end;
    TextLabel* m_overnight;
    ToggleSwitch* m_protection;
    ToggleSwitch* m_enabled;
    PreviewBox* m_preview;
    QWidget* m_overlap;
    bool m_overlapTold = false;
    TextButton* m_cancel;
    TextButton* m_save;
};

} // namespace tolvane
