/*
 * Draws one line of text cut to the widget's current width. The full text stays in m_text and is
 * elided again on each paint, so a resize leaves no stale result behind; setText has only the
 * accessible name, the geometry and the pixels to bring up to date.
 */
#include "ui/blocklist/elided_label.h"

#include "ui/kit/kit_accessibility.h"
#include "ui/kit/palette_context.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

namespace tolvane {

ElidedLabel::ElidedLabel(const QString& text, const QFont& font, const PaletteColor& color, QWidget* parent,
                         Qt::TextElideMode mode)
    : QWidget(parent)
    , m_text(text)
    , m_color(color)
    , m_mode(mode)
{
    setFont(font);
    // Ignored makes the layout disregard the hint's width; Fixed holds the height to the hint.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    updateAccessibleName(this, text);
}

void ElidedLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateAccessibleName(this, text);
    updateGeometry();
    update();
}

QString ElidedLabel::shownText() const
{
    // A line break would start a second line: the row shows one.
    QString line = m_text;
    line.replace(u'\n', u' ');
    return QFontMetricsF(font()).elidedText(line, m_mode, width());
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Rounded up: a 61.2 px text given 61 px would already be elided.
    return {int(std::ceil(metrics.horizontalAdvance(m_text))), int(std::ceil(metrics.height()))};
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, sizeHint().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(m_color.resolve(PaletteContext::of(this)));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}

} // namespace tolvane
