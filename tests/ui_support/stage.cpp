/*
 * Hosts a widget under test on a plain background in the theme's colour. Placing a widget
 * reparents, sizes and shows it, and each colour sample takes a fresh settled grab, with the point
 * mapped from the widget to the stage.
 */
#include "ui_support/stage.h"

#include "ui/kit/palette_context.h"
#include "ui_support/widget_probe.h"

#include <QPainter>

namespace tolvane::test {

Stage::Stage(AppTheme theme, QSize size)
    : m_context(new PaletteContext(this, Palette::of(theme)))
{
    setObjectName(QStringLiteral("stage"));
    resize(size);
}

const Palette& Stage::palette() const
{
    return m_context->palette();
}

void Stage::place(QWidget* widget, QPoint at, QSize size)
{
    widget->setParent(this);
    widget->move(at);
    // The default QSize() is invalid (-1 by -1) and selects the hint, raised to the minimum size
    // where that is larger.
    widget->resize(size.isValid() ? size : widget->sizeHint().expandedTo(widget->minimumSize()));
    // setParent hides the widget, even one that was visible before, so it needs showing again.
    widget->show();
    show();
}

QImage Stage::snapshot()
{
    return grabSettled(this);
}

QColor Stage::colorAt(QWidget* widget, QPoint point)
{
    return pixel(snapshot(), widget->mapTo(this, point));
}

void Stage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_context->palette().bg);
}

} // namespace tolvane::test
