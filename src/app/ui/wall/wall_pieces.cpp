/*
 * Paints the wall's wrapped or single-line texts, its badge and its panel boxes, with colours
 * taken from the palette at each paint. WallText uses one line-breaking routine for measuring and
 * for drawing, so the height it reports to the layout matches the lines it paints. Setters that
 * affect the size call updateGeometry() to have the layout ask again.
 */
#include "ui/wall/wall_pieces.h"

#include "ui/kit/decorations.h"
#include "ui/kit/metrics.h"
#include "ui/kit/palette_context.h"
#include "ui/kit/typo.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace tolvane {
namespace {

// Lays the text out in lines of `width` and returns their total height.
qreal layoutLines(QTextLayout& layout, qreal width)
{
    QTextOption option;
    // A word longer than the line, such as a web address, is broken inside instead of running past
    // the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max<qreal>(1, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

} // namespace

WallText::WallText(const QFont& font, const PaletteColor& color, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
{
    setFont(font);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag the layout would not ask heightForWidth(), and wrapped lines could be cut
    // off.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WallText::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(source());
    updateGeometry();
    update();
}

void WallText::setColor(const PaletteColor& color)
{
    m_color = color;
    update();
}

void WallText::setLetterSpacing(qreal spacing)
{
    QFont f = font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    setFont(f);
    updateGeometry();
}

void WallText::setUpperCase(bool upper)
{
    m_upper = upper;
    setAccessibleName(source());
    updateGeometry();
}

void WallText::setSingleLine(bool single)
{
    m_single = single;
    // Ignored lets the layout give the line whatever width there is, regardless of the hint, since
    // shownText() elides the rest. One line's height does not depend on the width.
    QSizePolicy policy(single ? QSizePolicy::Ignored : QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(!single);
    setSizePolicy(policy);
    updateGeometry();
}

void WallText::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

QString WallText::shownText() const
{
    if (!m_single)
        return source();
    QString line = source();
    // Line breaks become spaces before the text is measured, so it stays on one line.
    line.replace(u'\n', u' ');
    return QFontMetricsF(font()).elidedText(line, Qt::ElideRight, contentsRect().width());
}

// Side margins narrow the text and the upper and lower ones add to the height: at width 200 with
// 10 px at each side, lines are broken at 180.
int WallText::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    if (m_single)
        return int(std::ceil(QFontMetricsF(font()).height())) + m.top() + m.bottom();
    QTextLayout layout(source(), font());
    return int(std::ceil(layoutLines(layout, width - m.left() - m.right()))) + m.top() + m.bottom();
}

QSize WallText::sizeHint() const
{
    const QFontMetricsF metrics(font());
    qreal widest = 0;
    for (const QString& line : source().split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const QMargins m = contentsMargins();
    // Rounding up and one spare pixel keep the widest line from wrapping at its own hint: 80.3
    // becomes 82 before margins.
    const int width = int(std::ceil(widest)) + 1 + m.left() + m.right();
    return {width, heightForWidth(width)};
}

QSize WallText::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    // Zero width lets a layout squeeze the text as far as it needs; one line of height is kept.
    return {0, int(std::ceil(QFontMetricsF(font()).height())) + m.top() + m.bottom()};
}

void WallText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(m_color.resolve(PaletteContext::of(this)));
    painter.setFont(font());
    const QRect area = contentsRect();
    if (m_single) {
        painter.drawText(area, int(m_alignment) | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
        return;
    }
    QTextLayout layout(source(), font());
    layoutLines(layout, area.width());
    for (int i = 0; i < layout.lineCount(); ++i) {
        QTextLine line = layout.lineAt(i);
        qreal x = area.left();
        // Only horizontal centring moves a line, other alignments start at the left. A 120 px line
        // in a 200 px area starts 40 px in.
        if (m_alignment & Qt::AlignHCenter)
            x += (area.width() - line.naturalTextWidth()) / 2;
        // The line adds its own position from layoutLines() to this point, so the same top serves
        // for each line.
        line.draw(&painter, QPointF(x, area.top()));
    }
}

WallBadge::WallBadge(QWidget* parent)
    : QWidget(parent)
{
    QFont f = Typo::wallBadge();
    // The spacing is part of the widget's font, so sizeHint() counts it as well.
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    setFont(f);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void WallBadge::set(const QString& text, bool locked)
{
    m_text = text;
    m_locked = locked;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QSize WallBadge::sizeHint() const
{
    // Measured in upper case, as it is painted. The 20 px leave about 10 at each side of the
    // centred text.
    return {int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_text.toUpper()))) + 20, 22};
}

void WallBadge::paintEvent(QPaintEvent*)
{
    const Palette& palette = PaletteContext::of(this);
    QColor color = m_locked ? palette.warn : palette.danger;
    QColor fill = color;
    // Fill and stroke scale the colour's own alpha: an opaque colour gives a fill of 0.16, one at
    // 0.5 gives 0.08.
    fill.setAlphaF(color.alphaF() * 0.16);
    QColor stroke = color;
    stroke.setAlphaF(color.alphaF() * 0.45);
    QPainter painter(this);
    Decorations::paintBox(painter, rect(), fill, stroke, 3);
    painter.setPen(color);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_text.toUpper());
}

// Keeps which palette member to use, not a colour, so each paint follows the palette in force.
WallPanel::WallPanel(QColor Palette::*fill, QWidget* parent)
    : QWidget(parent)
    , m_fill(fill)
{
}

void WallPanel::paintEvent(QPaintEvent*)
{
    const Palette& palette = PaletteContext::of(this);
    QPainter painter(this);
    Decorations::paintBox(painter, rect(), palette.*m_fill, palette.border, Metrics::radiusSm);
}

} // namespace tolvane
