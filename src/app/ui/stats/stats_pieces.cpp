/*
 * Builds the widgets of the statistics screen, most of which paint themselves instead of holding
 * child labels. The day and ranking widgets take raw numbers through a setter, have StatsMath turn
 * them into percentages, sizes and texts either there or while painting, and then ask for a
 * repaint. Each paintEvent looks up the palette anew, so no painted colour is stored. The peak is
 * handed in from outside, so that neighbouring cells, columns or rows share one scale. HeatRow
 * places its cells itself, while StatTile uses a layout and only adjusts the font and margins of
 * its value.
 */
#include "ui/stats/stats_pieces.h"

#include "ui/kit/color.h"
#include "ui/kit/kit_accessibility.h"
#include "ui/kit/metrics.h"
#include "ui/kit/palette_context.h"
#include "ui/kit/text_label.h"
#include "ui/kit/typo.h"
#include "ui/stats/stats_math.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QTextLayout>
#include <QVBoxLayout>

namespace tolvane {
namespace {

// The value frame (14), two gaps of 6 and the 78-point track use 104 of this, which leaves 28 for
// the day name. A larger day font or track has to fit the same sum.
constexpr int columnHeight = 132;
constexpr int valueFrameHeight = 14;
constexpr int columnInnerSpacing = 6;
// An upper limit only: a column narrower than this gives its track the whole width.
constexpr qreal trackMaxWidth = 34;
constexpr qreal barRadius = 2;
constexpr qreal cellRadius = 3;
constexpr int rankMinHeight = 30;
constexpr int rankSpacing = 10;
constexpr qreal rankNameWidth = 110;
constexpr qreal rankCountWidth = 36;
constexpr qreal rankBarHeight = 8;

QFont smallMono()
{
    return Typo::mono(10.5);
}

void fillRounded(QPainter& painter, const QRectF& box, qreal radius, const QColor& color)
{
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    painter.fillPath(shape, color);
}

// The line `text` takes in one line of `font`, as a label lays it out: its height and where its baseline lies.
struct LineBox {
    qreal ascent = 0;
    qreal height = 0;
};

// Measures through QTextLayout because it counts the fallback fonts that the text really uses,
// while font metrics describe the main font alone. If no line can be made, both numbers stay zero.
LineBox lineBox(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    LineBox box;
    if (line.isValid()) {
        // The ascent and height are known only once the line has been given a width; this one is
        // large enough that the text does not wrap.
        line.setLineWidth(1e6);
        box = {line.ascent(), line.height()};
    }
    layout.endLayout();
    return box;
}

} // namespace

QFont dayNameFont()
{
    return Typo::ui(10.5);
}

StatTile::StatTile(const QString& label, QWidget* parent)
    : QWidget(parent)
    , m_value(new TextLabel(QString(), Typo::statValue(), PaletteColor(&Palette::warn), this))
    , m_label(new TextLabel(label, Typo::statLabel(), PaletteColor(&Palette::muted), this))
{
    m_value->setObjectName(QStringLiteral("tileValue"));
    m_label->setObjectName(QStringLiteral("tileLabel"));
    m_value->setLetterSpacing(-0.28);
    m_label->setLetterSpacing(0.55);
    m_label->setWordWrap(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(2);
    column->addWidget(m_value);
    column->addWidget(m_label);
    // The four tiles share the row equally, whatever their texts.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHorizontalStretch(1);
    // The caption may wrap, so the height the tile needs depends on its width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// An unchanged text needs no new fit here, because a change of width arrives through resizeEvent.
void StatTile::setValue(const QString& value)
{
    if (m_value->sourceText() == value)
        return;
    m_value->setSourceText(value);
    fitValue();
}

void StatTile::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitValue();
}

// The value keeps to one line, in a smaller size where the tile is too narrow for it ("15 小时 15 分" at the
// narrowest window). Whatever its size and script, it lies in the line box of a full-size line with Chinese
// in it, on that line's baseline: the labels of the four tiles stay in one line. Only a value that would need
// less than half the size wraps instead.
void StatTile::fitValue()
{
    // Each fit starts again from the full size, so a value that was shrunk grows back when the
    // tile widens or the text gets shorter.
    QFont full = Typo::statValue();
    // Must match the letter spacing the constructor gives the label, or the measured width would
    // differ from the drawn one.
    full.setLetterSpacing(QFont::AbsoluteSpacing, -0.28);
    const QMargins margins = layout()->contentsMargins();
    const qreal room = width() - margins.left() - margins.right();
    const QString text = m_value->text();
    QFont font = full;
    // Step 0 tries the full size, step 4 tries 80 per cent and step 10 tries half. Without a break
    // the font stays at half size.
    for (int step = 0; step <= 10; ++step) { // down to half the size, by twentieths
        font.setPointSizeF(full.pointSizeF() * (1 - step / 20.0));
        if (QFontMetricsF(font).horizontalAdvance(text) <= room)
            break;
    }
    // This is true only if even the half size was too wide.
    m_value->setWordWrap(QFontMetricsF(font).horizontalAdvance(text) > room);
    // The fit runs inside resizeEvent, and a new font or new margins can start another layout
    // pass, so each is set only when it differs.
    if (m_value->font() != font)
        m_value->setFont(font);
    const LineBox reference = lineBox(QStringLiteral("0 分"), full);
    const LineBox line = lineBox(text, font);
    // The top margin lowers a smaller line onto the reference baseline, and the bottom margin
    // fills up the rest of the height. With a reference ascent of 20 and height of 28, a line with
    // ascent 15 and height 21 gets 5 above and 2 below. Both stop at zero, so a line taller than
    // the reference gets no negative margin.
    const int top = std::max(0, qRound(reference.ascent - line.ascent));
    const int bottom = std::max(0, int(std::ceil(reference.height)) - top - int(std::ceil(line.height)));
    if (m_value->contentsMargins() != QMargins(0, top, 0, bottom))
        m_value->setContentsMargins(0, top, 0, bottom);
}

void StatTile::paintEvent(QPaintEvent*)
{
    const Palette& p = PaletteContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(p.border, 1));
    painter.setBrush(p.surface);
    // The one-pixel pen is centred on the outline, so the half-pixel inset keeps the whole border
    // inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Metrics::radiusSm, Metrics::radiusSm);
}

HeatCell::HeatCell(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("heatCell"));
}

// The tooltip doubles as the accessible name and changes only with its text. The repaint is
// unconditional, because a new peak can change the shade while the count and the tooltip stay the
// same.
void HeatCell::setDay(qint64 count, qint64 peak, const QString& dayLabel)
{
    m_count = count;
    m_percent = StatsMath::heatPercent(count, peak);
    const QString tip = StatsMath::heatTooltip(dayLabel, count);
    if (toolTip() != tip) {
        setToolTip(tip);
        setAccessibleName(tip);
    }
    update();
}

QColor HeatCell::fillColor() const
{
    const Palette& p = PaletteContext::of(this);
    if (!m_percent)
        return p.surfaceWarm;
    // A percentage of 40 becomes a mix factor of 0.4.
    return Color::mixed(p.surfaceWarm, p.warn, *m_percent / 100.0);
}

void HeatCell::paintEvent(QPaintEvent*)
{
    const Palette& p = PaletteContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    fillRounded(painter, rect(), cellRadius, fillColor());
    painter.setFont(smallMono());
    painter.setPen(p.muted);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, QString::number(m_count));
}

HeatRow::HeatRow(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("heatRow"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Existing cells are reused, and only the difference in number is created or deleted at the end,
// so pointers to the remaining cells stay valid.
void HeatRow::setDays(const std::vector<qint64>& counts, const QStringList& dayLabels)
{
    const bool reshaped = m_cells.size() != counts.size();
    while (m_cells.size() > counts.size()) {
        delete m_cells.back();
        m_cells.pop_back();
    }
    while (m_cells.size() < counts.size()) {
        auto* cell = new HeatCell(this);
        // No layout manages the cells, and a child created under an already visible parent stays
        // hidden until it is shown explicitly.
        cell->show();
        m_cells.push_back(cell);
    }
    const qint64 peak = StatsMath::peakOf(counts);
    // value() yields an empty label where dayLabels is shorter than counts, so the two lists need
    // not have the same length.
    for (std::size_t i = 0; i < counts.size(); ++i)
        m_cells[i]->setDay(counts[i], peak, dayLabels.value(qsizetype(i)));
    // The number of cells decides the height for a given width, so the parent layout has to ask
    // again. The cells are also placed directly, as no resize event comes if the row keeps its
    // size.
    if (reshaped) {
        updateGeometry();
        place();
    }
}

// The gaps are taken off first and the rest is divided, rounding down: seven cells in 320 pixels
// get (320 - 36) / 7 = 40. A width smaller than the gaps would give a negative side, so it is held
// at zero.
int HeatRow::cellSize(int width) const
{
    const int count = int(m_cells.size());
    if (count == 0)
        return 0;
    return std::max(0, (width - spacing * (count - 1)) / count);
}

int HeatRow::heightForWidth(int width) const
{
    return cellSize(width);
}

QSize HeatRow::sizeHint() const
{
    return {7 * 40 + 6 * spacing, 40};
}

QSize HeatRow::minimumSizeHint() const
{
    // Lets the row shrink freely; the cells get smaller with it.
    return {0, 0};
}

void HeatRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

// Each square is centred in its exact share, which keeps it over the day name that StatsView puts
// in an equally divided row with the same spacing. At a width of 320 the share is 40.57 and the
// side 40, so the cell at index 3 starts at 139.71 + 0.29 = 140. Adding up rounded sides instead
// would let the later cells drift to the left.
void HeatRow::place()
{
    const int count = int(m_cells.size());
    if (count == 0)
        return;
    // The share of each cell is exact to a fraction of a pixel; each square is rounded down.
    const qreal share = (width() - spacing * (count - 1)) / qreal(count);
    const int side = cellSize(width());
    for (int i = 0; i < count; ++i) {
        const qreal left = i * (share + spacing);
        m_cells[std::size_t(i)]->setGeometry(int(std::round(left + (share - side) / 2)), 0, side, side);
    }
}

FocusColumn::FocusColumn(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("focusColumn"));
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    policy.setHorizontalStretch(1);
    setSizePolicy(policy);
    setFixedHeight(columnHeight);
}

// The texts are painted, not held by child labels, so a screen reader gets them only through the
// name and description set here. The name puts 周 before the day label; the painted text does not.
void FocusColumn::setDay(qint64 minutes, qint64 peak, const QString& dayLabel)
{
    m_value = StatsMath::focusValueLabel(minutes);
    m_day = dayLabel;
    m_barHeight = StatsMath::focusBarHeight(minutes, peak);
    updateAccessibleName(this, QStringLiteral("周") + dayLabel);
    updateAccessibleDescription(this, StatsMath::focusDescription(minutes));
    update();
}

QSize FocusColumn::sizeHint() const
{
    return {40, columnHeight};
}

QSize FocusColumn::minimumSizeHint() const
{
    return {0, columnHeight};
}

void FocusColumn::paintEvent(QPaintEvent*)
{
    const Palette& p = PaletteContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Bottom up: the day label, the 78-point track, the value frame.
    const qreal dayHeight = QFontMetricsF(dayNameFont()).height();
    const QRectF day(0, height() - dayHeight, width(), dayHeight);
    // With a day name 14 high, the day takes 118 to 132, the track 34 to 112 and the value 14 to
    // 28, so spare height ends up at the top.
    const qreal trackWidth = std::min<qreal>(trackMaxWidth, width());
    const QRectF track((width() - trackWidth) / 2, day.top() - columnInnerSpacing - StatsMath::focusTrackHeight,
                       trackWidth, StatsMath::focusTrackHeight);
    const QRectF value(0, track.top() - columnInnerSpacing - valueFrameHeight, width(), valueFrameHeight);

    painter.setPen(p.muted);
    painter.setFont(smallMono());
    painter.drawText(value, Qt::AlignCenter | Qt::TextSingleLine, m_value);
    painter.setFont(dayNameFont());
    painter.drawText(day, Qt::AlignCenter | Qt::TextSingleLine, m_day);

    QPainterPath shape;
    shape.addRoundedRect(track, barRadius, barRadius);
    painter.fillPath(shape, p.surfaceWarm);
    if (m_barHeight > 0) {
        painter.save();
        // A very low bar gets corners rounder than its height allows, reduced to half of it, and
        // would stick out past the rounded bottom of the track. The clip cuts that off, and
        // restore() removes it again.
        painter.setClipPath(shape);
        const QRectF bar(track.left(), track.bottom() - m_barHeight, track.width(), m_barHeight);
        fillRounded(painter, bar, barRadius, p.accent);
        painter.restore();
    }
}

RankRow::RankRow(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("rankRow"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void RankRow::setEntry(const QString& name, qint64 count, qint64 peak, bool monospaced)
{
    m_name = name;
    m_count = count;
    m_peak = peak;
    m_monospaced = monospaced;
    updateAccessibleName(this, name);
    updateAccessibleDescription(this, StatsMath::rankDescription(count));
    updateGeometry();
    update();
}

QFont RankRow::nameFont() const
{
    return m_monospaced ? Typo::mono(11) : Typo::ui(11);
}

// The track takes what the two fixed text columns and their gaps leave: in a row 400 wide it runs
// from 120 to 354. In a row narrower than those columns its width is zero, not negative.
QRectF RankRow::trackRect() const
{
    const qreal left = rankNameWidth + rankSpacing;
    const qreal right = width() - rankCountWidth - rankSpacing;
    return {left, (height() - rankBarHeight) / 2, std::max<qreal>(0, right - left), rankBarHeight};
}

// Only the width depends on the count and the peak; position and height are those of the track.
QRectF RankRow::barRect() const
{
    const QRectF track = trackRect();
    return {track.left(), track.top(), StatsMath::rankBarWidth(track.width(), m_count, m_peak), track.height()};
}

QString RankRow::shownName() const
{
    // Measured with the font that paintEvent draws with, so the cut name fits its column in either
    // typeface.
    return QFontMetricsF(nameFont()).elidedText(m_name, Qt::ElideRight, rankNameWidth);
}

QSize RankRow::sizeHint() const
{
    // 110 + 36 + 20 comes to 166, and the extra 60 is the preferred track. At the minimum of 166
    // the track has no width left.
    return {int(rankNameWidth + rankCountWidth + 2 * rankSpacing + 60), rankMinHeight};
}

QSize RankRow::minimumSizeHint() const
{
    return {int(rankNameWidth + rankCountWidth + 2 * rankSpacing), rankMinHeight};
}

void RankRow::paintEvent(QPaintEvent*)
{
    const Palette& p = PaletteContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(nameFont());
    painter.setPen(p.fg);
    painter.drawText(QRectF(0, 0, rankNameWidth, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     shownName());
    fillRounded(painter, trackRect(), barRadius, p.surfaceWarm);
    const QRectF bar = barRect();
    if (bar.width() > 0)
        fillRounded(painter, bar, barRadius, p.warn);
    painter.setFont(Typo::mono(11));
    painter.setPen(p.muted);
    painter.drawText(QRectF(width() - rankCountWidth, 0, rankCountWidth, height()),
                     Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, QString::number(m_count));
}

} // namespace tolvane
