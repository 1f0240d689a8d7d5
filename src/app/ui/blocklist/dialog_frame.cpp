#include "ui/blocklist/dialog_frame.h"

#include "ui/kit/metrics.h"
#include "ui/kit/palette_context.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tolvane {

DialogFrame::DialogFrame(QWidget* parent)
    : QWidget(parent)
    , m_column(new QVBoxLayout(this))
{
    setFixedWidth(Metrics::dialogWidth);
    m_column->setContentsMargins(16, 16, 16, 16);
    m_column->setSpacing(0);
    m_column->setSizeConstraint(QLayout::SetMinimumSize);
}

void DialogFrame::paintEvent(QPaintEvent*)
{
    const Palette& palette = PaletteContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Metrics::radiusSm, Metrics::radiusSm);
    painter.fillPath(path, palette.surface);
    painter.setPen(QPen(palette.border, 1));
    painter.drawPath(path);
}

} // namespace tolvane
