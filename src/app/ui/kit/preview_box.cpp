/*
 * Lays out wrapped text by hand with QTextLayout, so that one string can hold a caption in the box
 * font and a tail in the monospaced one. Measuring and painting run the same layout routine with
 * the same text and padding, which keeps the reported height in step with what is drawn. The
 * constructor and the setters all end in changed(), since new text affects the accessible name,
 * the height and the pixels alike.
 */
#include "ui/kit/preview_box.h"

#include "ui/kit/decorations.h"
#include "ui/kit/kit_accessibility.h"
#include "ui/kit/metrics.h"
#include "ui/kit/palette_context.h"
#include "ui/kit/typo.h"

#include <cmath>

#include <QPainter>
#include <QTextLayout>

namespace tolvane {
namespace {
constexpr int previewPadX = 12;
constexpr int previewPadY = 10;
const QString caption = QStringLiteral("匹配预览：");

// The text run of the box: the caption in the box font, the tail in the monospaced font.
void layoutRun(QTextLayout& layout, const QString& text, std::optional<int> tailStart, const QColor& tailColor,
               qreal width, qreal& height)
{
    const QFont font = Typo::ui(11.5);
    layout.setText(text);
    layout.setFont(font);
    if (tailStart) {
        QTextCharFormat mono;
        mono.setFont(Typo::mono(11.5));
        // Measuring passes an invalid colour, as colour does not change the height.
        if (tailColor.isValid())
            mono.setForeground(tailColor);
        // The range runs from the end of the caption to the end of the text: 5 caption characters
        // and a tail of 8 give start 5, length 8.
        layout.setFormats({{*tailStart, int(text.size()) - *tailStart, mono}});
    }
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const qreal lineGap = 0.6 * 11.5;
    layout.beginLayout();
    qreal y = 0;
    bool first = true;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // A box narrower than its padding gives a negative width (10 - 24 = -14), hence the floor
        // of 1.
        line.setLineWidth(std::max<qreal>(1, width));
        if (!first)
            y += lineGap;
        line.setPosition(QPointF(0, y));
        y += line.height();
        first = false;
    }
    layout.endLayout();
    height = y;
}

} // namespace

PreviewBox::PreviewBox(const QString& text, const std::optional<QString>& monospacedTail, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_tail(monospacedTail)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    changed();
}

void PreviewBox::setText(const QString& text)
{
    m_text = text;
    changed();
}

void PreviewBox::setMonospacedTail(const std::optional<QString>& tail)
{
    m_tail = tail;
    changed();
}

QString PreviewBox::shownText() const
{
    // A tail that is set but empty still replaces the text, leaving the caption alone.
    return m_tail ? caption + *m_tail : m_text;
}

void PreviewBox::changed()
{
    updateAccessibleName(this, shownText());
    updateGeometry();
    update();
}

int PreviewBox::heightForWidth(int width) const
{
    QTextLayout layout;
    qreal height = 0;
    layoutRun(layout, shownText(), m_tail ? std::optional<int>(int(caption.size())) : std::nullopt, QColor(),
              width - 2 * previewPadX, height);
    // Rounded up so that the last line is not cut: 58.8 becomes 59, plus 20 of padding, 79.
    return int(std::ceil(height)) + 2 * previewPadY;
}

QSize PreviewBox::sizeHint() const
{
    return {320, heightForWidth(320)};
}

QSize PreviewBox::minimumSizeHint() const
{
    const int width = 2 * previewPadX + 160;
    return {width, heightForWidth(width)};
}

void PreviewBox::paintEvent(QPaintEvent*)
{
    const Palette& palette = PaletteContext::of(this);
    QPainter painter(this);
    Decorations::paintBox(painter, QRectF(rect()), palette.bg, palette.border, Metrics::radiusSm);
    QTextLayout layout;
    qreal height = 0;
    layoutRun(layout, shownText(), m_tail ? std::optional<int>(int(caption.size())) : std::nullopt, palette.fg,
              width() - 2 * previewPadX, height);
    // The pen colours what has no foreground of its own, the caption or the plain text; the tail
    // keeps its fg.
    painter.setPen(palette.muted);
    layout.draw(&painter, QPointF(previewPadX, previewPadY));
}

} // namespace tolvane
