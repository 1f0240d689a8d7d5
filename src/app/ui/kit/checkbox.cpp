/*
 * Draws a three-state box with an animated fill and describes its state to accessibility. After
 * construction setState() is the one way to change the state: it moves the checked flag, the
 * remembered mark and the animation target together. paintEvent() then derives the box, outline
 * and mark from the animated value, not straight from the state.
 */
#include "ui/kit/checkbox.h"

#include "ui/kit/color.h"
#include "ui/kit/decorations.h"
#include "ui/kit/icon.h"
#include "ui/kit/palette_context.h"

#include <QPainter>

namespace tolvane {
namespace {
constexpr int side = 18;
}

Checkbox::Checkbox(State state, QWidget* parent)
    : KitButton(parent)
    , m_state(state)
    , m_shownMark(state)
    , m_fill(new MotionValue(this, state == State::Off ? 0 : 1))
{
    setCheckable(true);
    setChecked(state == State::On);
    setFixedSize(side, side);
}

void Checkbox::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    // Off is not stored here, so the mark that was showing can still be drawn while the fill runs
    // back to 0.
    if (state != State::Off)
        m_shownMark = state;
    // Partial counts as unchecked for the button; addAccessibleState() reports it as mixed.
    setChecked(state == State::On);
    m_fill->setTarget(state == State::Off ? 0 : 1);
    update();
}

QSize Checkbox::sizeHint() const
{
    return {side, side};
}

void Checkbox::addAccessibleState(QAccessible::State& state) const
{
    state.checkable = true;
    state.checked = m_state == State::On;
    state.checkStateMixed = m_state == State::Partial;
}

void Checkbox::paintEvent(QPaintEvent*)
{
    const Palette& palette = PaletteContext::of(this);
    const qreal t = m_fill->value();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    // The outline gives way as the fill comes in: at t = 0.25 it keeps 0.75 of its alpha.
    Decorations::paintBox(painter, QRectF(0, 0, side, side), Color::mixed(palette.surfaceWarm, palette.accent, t),
                          Color::withOpacity(palette.border, 1 - t), 3);
    if (t <= 0)
        return;
    // The mark fades with the fill; while turning off it keeps the mark it had.
    const State mark = m_state == State::Off ? m_shownMark : m_state;
    // Multiplied rather than set, to keep the dimming of a disabled box: 0.5 at t = 0.5 gives
    // 0.25.
    painter.setOpacity(painter.opacity() * t);
    if (mark == State::On) {
        Icon::paint(painter, IconID::Check, QRectF(3, 3, 12, 12), palette.accentOn, 2.4);
    } else if (mark == State::Partial) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette.accentOn);
        painter.drawRoundedRect(QRectF(5, 8, 8, 2), 1, 1);
    }
}

} // namespace tolvane
