/*
 * Draws an on/off switch whose look follows one animated position from 0 (off) to 1 (on). A click
 * is passed on through changeRequested(), and the owner answers with setOn(), which stores the
 * state and starts the animation. The constructor puts the position straight at its end, so a new
 * switch does not animate.
 */
#include "ui/kit/toggle_switch.h"

#include "ui/kit/color.h"
#include "ui/kit/decorations.h"
#include "ui/kit/metrics.h"
#include "ui/kit/palette_context.h"

#include <QPainter>

namespace tolvane {
namespace {
constexpr int trackWidth = 34;
constexpr int trackHeight = 20;
constexpr int knobSide = 14;
constexpr int knobInset = 2;
constexpr int knobTravel = 14;
} // namespace

ToggleSwitch::ToggleSwitch(bool isOn, QWidget* parent)
    : KitButton(parent)
    , m_position(new MotionValue(this, isOn ? 1 : 0))
{
    // Must come before setChecked(), which has no effect on a button that is not checkable.
    setCheckable(true);
    setChecked(isOn);
    setFixedSize(trackWidth, trackHeight);
    connect(this, &QAbstractButton::clicked, this, [this] { Q_EMIT changeRequested(!this->isOn()); });
}

void ToggleSwitch::setOn(bool on)
{
    // Setting the same state again leaves a running animation alone.
    if (on == isChecked())
        return;
    setChecked(on);
    m_position->setTarget(on ? 1 : 0);
}

QSize ToggleSwitch::sizeHint() const
{
    return {trackWidth, trackHeight};
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    const Palette& palette = PaletteContext::of(this);
    const qreal t = m_position->value();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    // The outline of the off state fades out as the switch turns on.
    Decorations::paintBox(painter, QRectF(0, 0, trackWidth, trackHeight),
                          Color::mixed(palette.surfaceWarm, palette.accent, t),
                          Color::withOpacity(palette.border, 1 - t), Metrics::radiusSm);
    const QRectF knob(knobInset + knobTravel * t, (trackHeight - knobSide) / 2.0, knobSide, knobSide);
    painter.setPen(Qt::NoPen);
    // The knob's colour follows the same position as the track, so both change together.
    painter.setBrush(Color::mixed(palette.muted, palette.accentOn, t));
    painter.drawRoundedRect(knob, 2, 2);
}

} // namespace tolvane
