/*
 * Paints a rounded, outlined panel behind a box layout that its owner fills, and offers a helper
 * that puts fixed margins around a widget. The colours are stored unresolved and looked up in the
 * palette at every paint, so the setters only store the new one and ask for a repaint.
 */
#include "ui/kit/framed_box.h"

#include "ui/kit/decorations.h"
#include "ui/kit/metrics.h"
#include "ui/kit/palette_context.h"

#include <QPainter>
#include <QVBoxLayout>

namespace tolvane {

FramedBox::FramedBox(PaletteColor fill, PaletteColor stroke, QMargins padding, QBoxLayout::Direction direction,
                     QWidget* parent)
    : QWidget(parent)
    , m_fill(std::move(fill))
    , m_stroke(std::move(stroke))
    , m_content(new QBoxLayout(direction, this))
{
    m_content->setContentsMargins(padding);
    m_content->setSpacing(0);
}

void FramedBox::setFill(PaletteColor fill)
{
    m_fill = std::move(fill);
    update();
}

void FramedBox::setStroke(PaletteColor stroke)
{
    m_stroke = std::move(stroke);
    update();
}

void FramedBox::paintEvent(QPaintEvent*)
{
    const Palette& palette = PaletteContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Decorations::paintBox(painter, QRectF(rect()), m_fill.resolve(palette), m_stroke.resolve(palette),
                          Metrics::radiusSm);
}

QWidget* padded(QWidget* content, QMargins margins, QWidget* parent)
{
    auto* wrapper = new QWidget(parent);
    auto* layout = new QVBoxLayout(wrapper);
    layout->setContentsMargins(margins);
    layout->setSpacing(0);
    // The layout makes the wrapper the parent of `content`, so hiding or deleting the wrapper
    // takes the content and its margins together.
    layout->addWidget(content);
    return wrapper;
}

} // namespace tolvane
