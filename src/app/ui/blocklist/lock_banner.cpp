/*
 * Lays a badge and a wrapping message in a row over a painted box. The layout reserves a strip at
 * the bottom and paintEvent leaves the same strip bare, so both must go on using the one constant.
 */
#include "ui/blocklist/lock_banner.h"

#include "ui/kit/badge_label.h"
#include "ui/kit/decorations.h"
#include "ui/kit/metrics.h"
#include "ui/kit/palette_context.h"
#include "ui/kit/text_label.h"
#include "ui/kit/typo.h"

#include <QHBoxLayout>
#include <QPainter>

namespace tolvane {
namespace {
constexpr int spaceBelow = 12;
}

LockBanner::LockBanner(const QString& badge, const QString& message, QWidget* parent)
    : QWidget(parent)
    , m_badge(new BadgeLabel(badge, BadgeTone::Attention, IconID::Lock, 10, this))
    , m_message(new TextLabel(message, Typo::ui(12), PaletteColor(&Palette::fg), this))
{
    m_message->setWordWrap(true);
    m_message->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(this);
    // The space below belongs to the banner, so a hidden banner takes no room.
    row->setContentsMargins(12, 10, 12, 10 + spaceBelow);
    row->setSpacing(10);
    row->addWidget(m_badge, 0, Qt::AlignVCenter);
    row->addWidget(m_message, 1, Qt::AlignVCenter);
}

void LockBanner::addTrailing(QWidget* widget)
{
    layout()->addWidget(widget);
    // The cast holds because the constructor installs a QHBoxLayout; replacing that layout means
    // changing this line.
    static_cast<QHBoxLayout*>(layout())->setAlignment(widget, Qt::AlignVCenter);
}

void LockBanner::paintEvent(QPaintEvent*)
{
    const Palette& palette = PaletteContext::of(this);
    QPainter painter(this);
    // For a banner 60 px high the box ends at 48, and the last 12 px stay unpainted as the gap.
    Decorations::paintBox(painter, QRectF(rect()).adjusted(0, 0, 0, -spaceBelow),
                          palette.washOverBackground(palette.warn), palette.borderTint(palette.warn, 0.45),
                          Metrics::radiusSm);
}

} // namespace tolvane
