/*
 * Lays out a row once, in the constructor, as an optional badge followed by a wrapping text that
 * takes the remaining width. After that its only work is painting its own bottom line, in the
 * palette found at that moment.
 */
#include "ui/settings/rule_item.h"

#include "ui/kit/badge_label.h"
#include "ui/kit/palette_context.h"
#include "ui/kit/text_label.h"
#include "ui/kit/typo.h"

#include <QHBoxLayout>
#include <QPainter>

namespace tolvane {

RuleItem::RuleItem(const std::optional<QString>& badge, const QString& text, bool showsBorder, QWidget* parent)
    : QWidget(parent)
    , m_showsBorder(showsBorder)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(10);
    if (badge) {
        auto* label = new BadgeLabel(*badge, BadgeTone::Neutral, std::nullopt, 10, this);
        label->setObjectName(QStringLiteral("ruleBadge"));
        row->addWidget(label, 0, Qt::AlignVCenter);
    }
    auto* body = new TextLabel(text, Typo::ui(12), PaletteColor(&Palette::muted), this);
    body->setObjectName(QStringLiteral("ruleText"));
    body->setWordWrap(true);
    row->addWidget(body, 1, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void RuleItem::paintEvent(QPaintEvent*)
{
    if (!m_showsBorder)
        return;
    QPainter painter(this);
    // The line fills the last pixel row, y = height() - 1, which lies inside the 8 px bottom
    // margin and so stays clear of the badge and the text.
    painter.fillRect(QRect(0, height() - 1, width(), 1), PaletteContext::of(this).borderSoft);
}

} // namespace tolvane
