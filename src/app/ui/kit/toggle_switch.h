#pragma once

#include "ui/kit/kit_button.h"
#include "ui/kit/motion_value.h"

namespace tolvane {

// The on/off switch: a 34 × 20 track with a 14 × 14 knob. It shows the isOn its owner passes; a click asks
// for the opposite through changeRequested() and changes nothing by itself. Disabled, it ignores clicks and
// is drawn at half opacity. Accessible as a check box with its checked state.
class ToggleSwitch : public KitButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(bool isOn = false, QWidget* parent = nullptr);

    bool isOn() const { return isChecked(); }
    // Shows the new state, animated.
    void setOn(bool isOn);

    QSize sizeHint() const override;

Q_SIGNALS:
    void changeRequested(bool isOn);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MotionValue* m_position;
};

} // namespace tolvane
