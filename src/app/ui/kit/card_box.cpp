#include "ui/kit/card_box.h"

#include "ui/kit/decorations.h"
#include "ui/kit/metrics.h"
#include "ui/kit/palette_context.h"
#include "ui/kit/text_label.h"
#include "ui/kit/typo.h"

#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>

#include <QVBoxLayout>
#include <cmath>

namespace tolvane {
namespace {

// The card's column, laid out from the top at the height it needs for the card's width: a card stretched
// taller than its content keeps the content together at the top. (Aligning the content's layout instead
// would give it the height of its size hint, not the height its width needs, and a wrapped row of chips
// would be drawn over what follows it.) A height past what Qt's layouts count leaves the card's own.
class CardColumn : public QVBoxLayout {
public:
    explicit CardColumn(QWidget* parent)
        : QVBoxLayout(parent)
    {
    }

    void setGeometry(const QRect& rect) override
    {
        const int needed = hasHeightForWidth() ? heightForWidth(rect.width()) : sizeHint().height();
        QRect packed = rect;
        if (needed < QLAYOUTSIZE_MAX)
            packed.setHeight(std::min(rect.height(), needed));
        QVBoxLayout::setGeometry(packed);
    }
};

} // namespace

CardBox::CardBox(const std::optional<QString>& title, const std::optional<QString>& hint, int padding, QWidget* parent)
    : QWidget(parent)
    , m_column(new CardColumn(this))
    , m_header(new QWidget(this))
    , m_title(new TextLabel(QString(), Typo::cardTitle(), PaletteColor(&Palette::fg2), m_header))
    , m_hint(new TextLabel(QString(), Typo::hint(), PaletteColor(&Palette::muted), m_header))
    , m_content(new QVBoxLayout)
{
    m_title->setObjectName(QStringLiteral("cardTitle"));
    m_hint->setObjectName(QStringLiteral("cardHint"));
    m_title->setUpperCase(true);
    m_title->setLetterSpacing(1.32);
    auto* headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(0, 0, 0, 12);
    headerRow->setSpacing(8);
    headerRow->addWidget(m_title);
    headerRow->addStretch(1);
    headerRow->addWidget(m_hint);
    m_column->setSpacing(0);
    m_column->addWidget(m_header);
    m_content->setSpacing(0);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_column->addLayout(m_content);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setPadding(padding);
    setTitle(title);
    setHint(hint);
}

void CardBox::setTitle(const std::optional<QString>& title)
{
    m_hasTitle = title.has_value();
    m_title->setSourceText(title.value_or(QString()));
    showHeader();
}

void CardBox::setHint(const std::optional<QString>& hint)
{
    m_hasHint = hint.has_value();
    m_hint->setSourceText(hint.value_or(QString()));
    showHeader();
}

void CardBox::setPadding(int padding)
{
    m_column->setContentsMargins(padding, padding, padding, padding);
}

void CardBox::showHeader()
{
    m_header->setVisible(m_hasTitle);
    m_hint->setVisible(m_hasHint);
}

void CardBox::paintEvent(QPaintEvent* event)
{
    const Palette& palette = PaletteContext::of(this);
    QPainter painter(this);
    // A repaint of a part inside the card (a session's ring and time, once a second) is plain fill: away from
    // the rounded edge and its outline an opaque fill covers whole pixels, so filling just that part gives
    // the pixels the whole rounded shape would, without laying out the shape.
    const int edge = int(std::ceil(Metrics::radiusSm)) + 2;
    const QRect inside = rect().adjusted(edge, edge, -edge, -edge);
    if (palette.surface.alpha() == 255 && inside.contains(event->region().boundingRect())) {
        for (const QRect& part : event->region())
            painter.fillRect(part, palette.surface);
        return;
    }
    Decorations::paintBox(painter, QRectF(rect()), palette.surface, palette.border, Metrics::radiusSm);
}

} // namespace tolvane
