/*
 * Implements a selectable chip and the keyboard behaviour of the group it forms with its siblings.
 * No group object exists: group() finds the members among the parent's children each time, so
 * every change of selection or choice must be followed by placeGroupTabStop() to keep the Tab
 * chain right. step() only clicks a neighbour; the owner answers by calling setSelected(), and the
 * focus moves if it did. Painting blends two animated values, one for selection and one for hover.
 */
#include "ui/kit/chip.h"

#include "ui/kit/color.h"
#include "ui/kit/decorations.h"
#include "ui/kit/icon_title.h"
#include "ui/kit/metrics.h"
#include "ui/kit/palette_context.h"
#include "ui/kit/typo.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>

namespace tolvane {
namespace {
constexpr qreal iconSide = 12;
constexpr qreal chipIconGap = 4;
constexpr int chipPadding = 12;

// Hidden on purpose (a chip on its way out), not merely inside a window not shown yet.
bool isExplicitlyHidden(const QWidget* widget)
{
    return widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide);
}
} // namespace

Chip::Chip(const QString& title, std::optional<IconID> icon, bool selected, QWidget* parent)
    : KitButton(parent)
    , m_title(title)
    , m_icon(icon)
    , m_selected(selected)
    , m_selection(new MotionValue(this, selected ? 1 : 0))
    , m_hot(new MotionValue(this, 0))
{
    setFixedHeight(Metrics::controlHeightSmall);
    setCheckable(true);
    setChecked(selected);
    setStepsByArrows(true);
    connect(this, &KitButton::stepRequested, this, &Chip::step);
    // The chip is already among its parent's children here, so the whole group is worked out anew:
    // a second unselected chip drops out of the Tab chain and leaves the first as the stop.
    placeGroupTabStop();
}

void Chip::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    updateGeometry();
    update();
}

void Chip::setIcon(std::optional<IconID> icon)
{
    if (icon == m_icon)
        return;
    m_icon = icon;
    updateGeometry();
    update();
}

void Chip::setSelected(bool selected)
{
    if (selected != m_selected) {
        m_selected = selected;
        m_selection->setTarget(selected ? 1 : 0);
    }
    // Through the checked state, so a screen reader hears the change.
    if (isCheckable())
        setChecked(selected);
    // Runs even when the selection did not change, like the checked flag above, so both are
    // brought back in line with m_selected.
    placeGroupTabStop();
}

void Chip::setChoice(Choice choice)
{
    if (choice == m_choice)
        return;
    // Taken before m_choice changes, since group() returns nothing once this chip is no longer one
    // of many.
    const QList<Chip*> left = group();
    m_choice = choice;
    setCheckable(choice != Choice::Action);
    // An action chip is never checked, yet m_selected is kept, so a later change back to a
    // checkable choice restores the check.
    setChecked(isCheckable() && m_selected);
    setStepsByArrows(choice == Choice::OneOfMany);
    // As an unselected member of a group the chip may have had no focus at all; outside a group it
    // is a Tab stop of its own.
    setFocusPolicy(Qt::TabFocus);
    // One remaining member is enough, because its call places the stop for the whole group left
    // behind. The call after the loop does the same for a group this chip has just joined.
    for (Chip* chip : left) {
        if (chip != this) {
            chip->placeGroupTabStop();
            break;
        }
    }
    placeGroupTabStop();
}

QList<Chip*> Chip::group() const
{
    if (m_choice != Choice::OneOfMany || !parent())
        return {};
    QList<Chip*> chips;
    for (QObject* child : parent()->children()) {
        auto* chip = qobject_cast<Chip*>(child);
        // Chips in a window not shown yet still count, so the stop can be placed before the first
        // show.
        if (chip && chip->m_choice == Choice::OneOfMany && !isExplicitlyHidden(chip))
            chips.append(chip);
    }
    return chips;
}

void Chip::placeGroupTabStop()
{
    const QList<Chip*> chips = group();
    if (chips.isEmpty())
        return;
    const bool any = std::any_of(chips.begin(), chips.end(), [](const Chip* chip) { return chip->m_selected; });
    for (Chip* chip : chips) {
        // While an owner switches the selection, two chips may be selected for a moment and both
        // are stops; the next setSelected() call settles it.
        const bool stop = any ? chip->m_selected : chip == chips.first();
        chip->setFocusPolicy(stop ? Qt::TabFocus : Qt::NoFocus);
    }
}

void Chip::step(int by)
{
    QList<Chip*> chips = group();
    // This chip stays in the list even when disabled, as the position to step from is looked up
    // below.
    chips.removeIf([this](const Chip* chip) { return chip != this && !chip->isEnabled(); });
    const qsizetype count = chips.size();
    const qsizetype at = chips.indexOf(this);
    if (at < 0 || count < 2)
        return;
    const QPointer<Chip> self(this);
    // The remainder of a negative number is negative in C++, hence the added count: from the first
    // of three chips, a step of -1 gives (-1 + 3) % 3 = 2, the last one.
    const QPointer<Chip> target(chips.at(((at + by) % count + count) % count));
    // The click runs the owner's slots, which may delete either chip; the guarded pointers turn
    // null then.
    target->click();
    // The owner may refuse the choice: the focus moves only to a chip now selected.
    if (self && self->hasFocus() && target && target->isSelected())
        target->setFocus(Qt::TabFocusReason);
}

QAccessible::Role Chip::accessibleRole() const
{
    switch (m_choice) {
    case Choice::OneOfMany:
        return QAccessible::RadioButton;
    case Choice::SeveralOfMany:
        return QAccessible::CheckBox;
    case Choice::Action:
        break;
    }
    return QAccessible::Button;
}

void Chip::hoverChanged()
{
    m_hot->setTarget(isHot() ? 1 : 0);
}

QSize Chip::sizeHint() const
{
    const IconTitle content{m_icon, iconSide, chipIconGap, m_title, Typo::chip()};
    // Rounded up so a fractional text width is not cut: 50.2 becomes 51, plus 24 of padding makes
    // 75.
    return {int(std::ceil(content.width())) + 2 * chipPadding, Metrics::controlHeightSmall};
}

void Chip::paintEvent(QPaintEvent*)
{
    const Palette& palette = PaletteContext::of(this);
    const qreal selected = m_selection->value();
    const qreal hot = isEnabled() ? m_hot->value() : 0;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);

    const QRectF frame(rect());
    const QColor idleText = Color::mixed(palette.muted, palette.fg, hot);
    const QColor idleOutline = Color::mixed(palette.border, palette.muted, hot);
    const QColor text = Color::mixed(idleText, palette.accentOn, selected);
    Decorations::paintBox(painter, frame, Color::withOpacity(palette.accent, selected),
                          Color::withOpacity(idleOutline, 1 - selected), Metrics::radiusSm);

    IconTitle{m_icon, iconSide, chipIconGap, m_title, Typo::chip()}.paint(painter, frame, text);
}

} // namespace tolvane
