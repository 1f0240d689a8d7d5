#include "ui/kit/chip.h"

#include "ui/kit/color.h"
#include "ui/kit/decorations.h"
#include "ui/kit/icon_title.h"
#include "ui/kit/metrics.h"
#include "ui/kit/palette_context.h"
#include "ui/kit/typo.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

namespace tolvane {
namespace {
constexpr qreal iconSide = 12;
constexpr qreal chipIconGap = 4;
constexpr int chipPadding = 12;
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
    if (selected == m_selected)
        return;
    m_selected = selected;
    m_selection->setTarget(selected ? 1 : 0);
}

void Chip::hoverChanged()
{
    m_hot->setTarget(isHot() ? 1 : 0);
}

QSize Chip::sizeHint() const
{
    const IconTitle content{m_icon, iconSide, chipIconGap, m_title, Typo::chip()};
    return {int(std::ceil(content.width())) + 2 * chipPadding, Metrics::controlHeightSmall};
}

void Chip::addAccessibleState(QAccessible::State& state) const
{
    state.checkable = true;
    state.checked = m_selected;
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
