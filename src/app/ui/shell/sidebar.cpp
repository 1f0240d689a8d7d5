/*
 * Draws the navigation column and turns clicks and arrow steps on its entries into view changes in
 * the store. The entries do not decide which one is marked: a click or step calls
 * StateStore::navigate, and the store's stateChanged signal runs refresh, which sets the checked
 * entry and the Tab stop from the state. Each entry paints from two animated values, one for
 * active and one for hot, so its colours fade between states.
 */
#include "ui/shell/sidebar.h"

#include "base/enum_cases.h"
#include "store/state_store.h"
#include "ui/kit/color.h"
#include "ui/kit/icon.h"
#include "ui/kit/keyboard_layer.h"
#include "ui/kit/metrics.h"
#include "ui/kit/motion_value.h"
#include "ui/kit/palette_context.h"
#include "ui/kit/typo.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace tolvane {
namespace {

constexpr int itemHeight = 36;
constexpr int itemPadding = 10;
constexpr int navIconSize = 16;
constexpr int itemSpacing = 9;
constexpr int dotSize = 6;

IconID iconOf(ViewID view)
{
    switch (view) {
    case ViewID::Focus:
        return IconID::Focus;
    case ViewID::Blocklist:
        return IconID::Blocklist;
    case ViewID::Stats:
        return IconID::Stats;
    case ViewID::Settings:
        return IconID::Settings;
    }
    return IconID::Focus;
}

} // namespace

NavItem::NavItem(ViewID view, QWidget* parent)
    : KitButton(parent)
    , m_view(view)
    , m_active(new MotionValue(this, 0))
    , m_hot(new MotionValue(this, 0))
{
    setObjectName(QStringLiteral("nav_") + storedValue(view));
    setText(label(view));
    setCheckable(true);
    setStepsByArrows(true);
    setFixedHeight(itemHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void NavItem::setActive(bool active)
{
    if (active == isChecked())
        return;
    // The checked flag changes at once while m_active moves towards its target, so paintEvent
    // switches the font immediately and the colours follow.
    setChecked(active);
    m_active->setTarget(active ? 1 : 0);
}

void NavItem::hoverChanged()
{
    m_hot->setTarget(isHot() ? 1 : 0);
}

QSize NavItem::sizeHint() const
{
    // The 16 is the column's left and right margin of 8 each, so an entry fills the sidebar's
    // fixed width.
    return {Metrics::sidebarWidth - 16, itemHeight};
}

void NavItem::paintEvent(QPaintEvent*)
{
    const Palette& p = PaletteContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    const qreal active = m_active->value();
    // The active entry already shows the hover colours, so the two do not add up.
    const qreal lit = std::max(active, m_hot->value());

    QPainterPath shape;
    shape.addRoundedRect(box, Metrics::radiusSm, Metrics::radiusSm);
    painter.fillPath(shape, Color::withOpacity(p.surface, lit));
    painter.save();
    // The clip cuts the square accent bar to the rounded corners; restore drops it again before
    // the icon and text are drawn.
    painter.setClipPath(shape);
    painter.fillRect(QRectF(0, 0, 2, box.height()), Color::withOpacity(p.accent, active));
    painter.restore();

    const QColor ink = Color::mixed(p.muted, p.fg, lit);
    const QRectF iconRect(itemPadding, (box.height() - navIconSize) / 2, navIconSize, navIconSize);
    Icon::paint(painter, iconOf(m_view), iconRect, ink);

    painter.setFont(isChecked() ? Typo::navItemActive() : Typo::navItem());
    painter.setPen(ink);
    const qreal textLeft = iconRect.right() + itemSpacing;
    // The dot's room stays reserved even while no dot shows, so the label's space does not depend
    // on the active state: text starts at 10 + 16 + 9 = 35 and stops 10 + 6 + 9 = 25 before the
    // right edge.
    const QRectF textRect(textLeft, 0, box.width() - textLeft - itemPadding - dotSize - itemSpacing, box.height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());

    // Tests the animated value rather than isChecked, so the dot of an entry just left fades out
    // instead of vanishing.
    if (active > 0) {
        const QRectF dot(box.width() - itemPadding - dotSize, (box.height() - dotSize) / 2, dotSize, dotSize);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Color::withOpacity(p.warn, active));
        painter.drawEllipse(dot);
    }
}

Sidebar::Sidebar(StateStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("sidebar"));
    setFixedWidth(Metrics::sidebarWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 10, 8, 12);
    column->setSpacing(2);
    for (const ViewID view : allCases<ViewID>()) {
        auto* item = new NavItem(view, this);
        // A click waits while a layer holds the keyboard (an unlock dialog in the page), as the screens'
        // shortcuts do: the switch would take the layer and what was typed in it away with its screen.
        connect(item, &NavItem::clicked, this, [this, view] {
            if (!KeyboardLayer::topLayer(this))
                m_store.navigate(view);
        });
        connect(item, &NavItem::stepRequested, this, [this, item](int step) { stepFrom(item, step); });
        column->addWidget(item);
        m_items[view] = item;
    }
    column->addStretch(1);
    connect(&m_store, &StateStore::stateChanged, this, [this] { refresh(); });
    refresh();
    // The saved screen is marked from the start, without the change animation.
    MotionValue::finishAll(this);
}

void Sidebar::refresh()
{
    // One stop of the Tab chain, as a radio group: the entry of the screen shown.
    for (const auto& [view, item] : m_items) {
        const bool active = m_store.state().view == view;
        item->setActive(active);
        item->setFocusPolicy(active ? Qt::TabFocus : Qt::NoFocus);
    }
}

void Sidebar::stepFrom(NavItem* item, int step)
{
    constexpr auto views = allCases<ViewID>();
    const auto count = std::ptrdiff_t(views.size());
    const std::ptrdiff_t at = std::find(views.begin(), views.end(), item->view()) - views.begin();
    // The second remainder is needed because % keeps a negative sign: with four views, step -1
    // from index 0 gives (-1 + 4) % 4 = 3, and step 1 from index 3 gives (0 + 4) % 4 = 0.
    const ViewID target = views[std::size_t(((at + step) % count + count) % count)];
    {
        // isStepping is true only during navigate, so code run inside that call can tell an arrow
        // step from other switches; the rollback resets it on leaving the block.
        const QScopedValueRollback stepping(m_stepping, true);
        m_store.navigate(target);
    }
    // Focus follows only if the store really took the view and the old entry still holds the
    // focus; otherwise it is left alone.
    if (item->hasFocus() && m_store.state().view == target)
        m_items.at(target)->setFocus(Qt::TabFocusReason);
}

void Sidebar::paintEvent(QPaintEvent*)
{
    const Palette& p = PaletteContext::of(this);
    QPainter painter(this);
    painter.fillRect(rect(), p.bg);
    painter.fillRect(QRect(width() - 1, 0, 1, height()), p.border);
}

} // namespace tolvane
