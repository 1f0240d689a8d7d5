#include "ui/blocklist/dialog_frame.h"

#include "ui/kit/decorations.h"
#include "ui/kit/metrics.h"
#include "ui/kit/palette_context.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace tolvane {

DialogFrame::DialogFrame(QWidget* parent)
    : QWidget(parent)
    , m_column(new QVBoxLayout(this))
{
    setFixedWidth(Metrics::dialogWidth);
    m_column->setContentsMargins(16, 16, 16, 16);
    m_column->setSpacing(0);
}

QSize DialogFrame::sizeHint() const
{
    return {Metrics::dialogWidth, heightForWidth(Metrics::dialogWidth)};
}

int DialogFrame::heightForWidth(int width) const
{
    return m_column->hasHeightForWidth() ? m_column->totalHeightForWidth(width) : m_column->totalSizeHint().height();
}

void DialogFrame::refit()
{
    QWidget* surface = parentWidget();
    if (!surface || surface->objectName() != QStringLiteral("modalDialog") || !surface->parentWidget())
        return;
    const QSize hint = sizeHint();
    if (surface->size() == hint)
        return;
    const QSize area = surface->parentWidget()->size();
    surface->setGeometry(QRect(QPoint((area.width() - hint.width()) / 2, (area.height() - hint.height()) / 2), hint));
}

bool DialogFrame::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest)
        refit();
    return handled;
}

void DialogFrame::paintEvent(QPaintEvent*)
{
    const Palette& palette = PaletteContext::of(this);
    QPainter painter(this);
    Decorations::paintBox(painter, rect(), palette.surface, palette.border, Metrics::radiusSm);
}

} // namespace tolvane
