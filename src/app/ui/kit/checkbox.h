#pragma once

#include "ui/kit/kit_button.h"
#include "ui/kit/motion_value.h"

namespace tolvane {

// The three-state check box, an 18 × 18 square. It shows the state its owner passes; a click emits clicked()
// and changes nothing by itself. Accessible as a check box: checked when on, mixed when partial.
class Checkbox : public KitButton {
    Q_OBJECT
public:
    enum class State { Off, On, Partial };

    explicit Checkbox(State state = State::Off, QWidget* parent = nullptr);

    State state() const { return m_state; }
    // Shows the new state, animated.
    void setState(State state);

    QSize sizeHint() const override;
    void addAccessibleState(QAccessible::State& state) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    State m_state;
    State m_shownMark;
    MotionValue* m_fill;
};

} // namespace tolvane
