/*
 * Lays out a row's children horizontally and paints the optional rule itself, with margin and
 * minimum height changing together so that the rule never covers content.
 */
#include "ui/kit/list_row.h"

#include "ui/kit/metrics.h"
#include "ui/kit/palette_context.h"

#include <QHBoxLayout>
#include <QPainter>

namespace tolvane {

ListRow::ListRow(bool showsBorder, QWidget* parent)
    : QWidget(parent)
    , m_content(new QHBoxLayout(this))
    , m_showsBorder(!showsBorder)
{
    m_content->setSpacing(10);
    setMinimumHeight(Metrics::rowMinHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    // m_showsBorder was initialised to the opposite value, so this call gets past the equality
    // check and sets the margins.
    setShowsBorder(showsBorder);
}

void ListRow::setShowsBorder(bool showsBorder)
{
    if (showsBorder == m_showsBorder)
        return;
    m_showsBorder = showsBorder;
    // The rule sits in the bottom margin, so the row is 44 px plus the rule.
    m_content->setContentsMargins(4, 0, 4, showsBorder ? 1 : 0);
    setMinimumHeight(Metrics::rowMinHeight + (showsBorder ? 1 : 0));
    update();
}

void ListRow::paintEvent(QPaintEvent*)
{
    if (!m_showsBorder)
        return;
    QPainter painter(this);
    // At the minimum height of 45 px the rule fills y = 44, the pixel kept free by the bottom
    // margin.
    painter.fillRect(QRect(0, height() - 1, width(), 1), PaletteContext::of(this).borderSoft);
}

} // namespace tolvane
