/*
 * Shows plain text by laying it out and drawing it with QTextLayout instead of QLabel's own
 * painting, which lets it add line spacing and look up the palette colour at each paint. apply()
 * derives the shown text() from the source text, and sizing and painting read only text(). Both go
 * through layoutText(), so a label is measured the way it is drawn. Unwrapped text is laid out
 * once and cached, while wrapped text is laid out again for the width at hand.
 */
#include "ui/kit/text_label.h"

#include "ui/kit/kit_accessibility.h"
#include "ui/kit/palette_context.h"

#include <cmath>
#include <optional>

#include <QAccessible>
#include <QPainter>
#include <QTextLayout>

namespace tolvane {
namespace {

// Lays `text` out in lines of at most `width` (unwrapped: one line per paragraph) and returns the size the
// lines take.
QSizeF layoutText(QTextLayout& layout, qreal width, qreal lineSpacing, bool wrap)
{
    QTextOption option;
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    qreal widest = 0;
    bool first = true;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // A wrapping width of zero or less counts as unlimited, just like no wrapping; 1e6 stands
        // for a line that does not run out of room.
        line.setLineWidth(wrap && width > 0 ? width : 1e6);
        // Spacing goes between lines only: three lines of 16 px with a spacing of 4 take 3 * 16 +
        // 2 * 4 = 56 px.
        if (!first)
            y += lineSpacing;
        line.setPosition(QPointF(0, y));
        y += line.height();
        widest = std::max(widest, line.naturalTextWidth());
        first = false;
    }
    layout.endLayout();
    return {widest, y};
}

} // namespace

TextLabel::TextLabel(const QString& text, const QFont& font, const PaletteColor& color, QWidget* parent)
    : QLabel(parent)
    , m_source(text)
    , m_color(color)
{
    installKitAccessibility();
    setTextFormat(Qt::PlainText);
    setFont(font);
    setTextInteractionFlags(Qt::NoTextInteraction);
    apply();
}

void TextLabel::setSourceText(const QString& text)
{
    if (text == m_source)
        return;
    m_source = text;
    apply();
}

void TextLabel::setColor(const PaletteColor& color)
{
    m_color = color;
    update();
}

QColor TextLabel::currentColor() const
{
    return m_color.resolve(PaletteContext::of(this));
}

void TextLabel::setUpperCase(bool upper)
{
    m_upper = upper;
    apply();
}

void TextLabel::setLetterSpacing(qreal spacing)
{
    QFont f = font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    setFont(f);
    updateGeometry();
}

void TextLabel::setLineSpacing(qreal spacing)
{
    m_lineSpacing = spacing;
    updateGeometry();
    update();
}

void TextLabel::setToldWithControl(bool told)
{
    if (told == m_toldWithControl)
        return;
    m_toldWithControl = told;
    // The event's state tells which flags flipped, not their new values, so invisible is set
    // whether the label becomes hidden or shown to assistive tools. Drawing is not affected.
    QAccessible::State changed;
    changed.invisible = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void TextLabel::apply()
{
    // m_source keeps the text as given, so turning upper case off restores it. The accessible name
    // is taken from text() and must therefore be updated after this call.
    setText(m_upper ? m_source.toUpper() : m_source);
    updateAccessibleName(this, text());
    updateGeometry();
    update();
}

const TextLabel::Unwrapped& TextLabel::unwrapped() const
{
    // The cache is checked against everything the layout depends on rather than cleared by the
    // setters, so a font set directly through QWidget is noticed too. The returned reference shows
    // new content once a later call rebuilds the entry.
    Unwrapped& cached = m_unwrapped;
    if (!cached.layout || cached.text != text() || cached.font != font() || cached.lineSpacing != m_lineSpacing) {
        cached.text = text();
        cached.font = font();
        cached.lineSpacing = m_lineSpacing;
        cached.layout = std::make_unique<QTextLayout>(cached.text, cached.font);
        cached.size = layoutText(*cached.layout, -1, m_lineSpacing, false);
    }
    return cached;
}

QSize TextLabel::sizeHint() const
{
    const QSizeF size = unwrapped().size;
    const QMargins m = contentsMargins();
    return {int(std::ceil(size.width())) + m.left() + m.right(), int(std::ceil(size.height())) + m.top() + m.bottom()};
}

QSize TextLabel::minimumSizeHint() const
{
    if (!wordWrap())
        return sizeHint();
    // Wrapped text may shrink to a narrow column, not to nothing (that would ask for one line per character).
    const int width = std::min(sizeHint().width(), 120);
    return {width, heightForWidth(width)};
}

int TextLabel::heightForWidth(int width) const
{
    if (!wordWrap())
        return sizeHint().height();
    const QMargins m = contentsMargins();
    QTextLayout layout(text(), font());
    // At least 1 px is passed on, because layoutText() takes zero as unlimited and would report
    // the height of unwrapped text for a very narrow label.
    const QSizeF size = layoutText(layout, std::max(1, width - m.left() - m.right()), m_lineSpacing, true);
    return int(std::ceil(size.height())) + m.top() + m.bottom();
}

void TextLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(currentColor());
    const QRect area = contentsRect();
    std::optional<QTextLayout> wrapped;
    QSizeF size;
    if (wordWrap()) {
        wrapped.emplace(text(), font());
        size = layoutText(*wrapped, area.width(), m_lineSpacing, true);
    } else {
        size = unwrapped().size;
    }
    // The cached layout is borrowed, not copied; a wrapped one lives in the local optional until
    // the drawing is done.
    const QTextLayout& layout = wrapped ? *wrapped : *unwrapped().layout;
    const qreal height = size.height();
    qreal top = area.top();
    // Text 16 px high in an area of 40 px starts 12 px down when centred and 24 px down when
    // aligned to the bottom.
    if (alignment() & Qt::AlignVCenter)
        top += (area.height() - height) / 2;
    else if (alignment() & Qt::AlignBottom)
        top += area.height() - height;
    qreal left = area.left();
    if (!wordWrap()) {
        if (alignment() & Qt::AlignHCenter)
            left += (area.width() - size.width()) / 2;
        else if (alignment() & Qt::AlignRight)
            left += area.width() - size.width();
    }
    layout.draw(&painter, QPointF(left, top));
}

} // namespace tolvane
