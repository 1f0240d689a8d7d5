/*
 * Shows a row of segments with the selected one highlighted, and reports the value that a click or
 * an arrow key asks for. SegmentedControl pairs m_segments with m_options by index. A click or a
 * step only emits changeRequested(); the highlight moves when the owner answers with setValue(),
 * which runs showSelection(). Each SegmentButton then blends its fill and text colour by
 * m_selection, which runs between 0 and 1.
 */
#include "ui/kit/segmented_control.h"

#include "ui/kit/color.h"
#include "ui/kit/decorations.h"
#include "ui/kit/metrics.h"
#include "ui/kit/palette_context.h"
#include "ui/kit/typo.h"

#include <cmath>

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>

namespace tolvane {
namespace {
constexpr int segmentPadding = 12;
constexpr int inset = 2;
} // namespace

SegmentButton::SegmentButton(const QString& label, QWidget* parent)
    : KitButton(parent)
    , m_label(label)
    , m_selection(new MotionValue(this, 0))
{
    setCheckable(true);
    setStepsByArrows(true);
    setFixedHeight(Metrics::controlHeightSmall);
}

void SegmentButton::setLabel(const QString& label)
{
    if (label == m_label)
        return;
    m_label = label;
    updateGeometry();
    update();
}

void SegmentButton::setSelected(bool selected, bool animated)
{
    // An unchanged state returns early, so setting the same value again does not touch a running
    // animation.
    if (selected == isChecked())
        return;
    setChecked(selected);
    m_selection->setTarget(selected ? 1 : 0, animated);
}

QSize SegmentButton::sizeHint() const
{
    const qreal text = QFontMetricsF(Typo::chip()).horizontalAdvance(m_label);
    // Rounded up so that the label is not cut: a text 30.2 wide gives 31 + 2 * 12 = 55.
    return {int(std::ceil(text)) + 2 * segmentPadding, Metrics::controlHeightSmall};
}

void SegmentButton::paintEvent(QPaintEvent*)
{
    const Palette& palette = PaletteContext::of(this);
    const qreal t = m_selection->value();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (t > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Color::withOpacity(palette.surfaceWarm, t));
        painter.drawRoundedRect(QRectF(rect()), 3, 3);
    }
    painter.setFont(Typo::chip());
    painter.setPen(Color::mixed(palette.muted, palette.fg, t));
    painter.drawText(QRectF(rect()), Qt::AlignCenter, m_label);
}

SegmentedControl::SegmentedControl(const QList<Option>& options, const QVariant& value, QWidget* parent)
    : QWidget(parent)
    , m_value(value)
    , m_row(new QHBoxLayout(this))
{
    m_row->setContentsMargins(inset, inset, inset, inset);
    m_row->setSpacing(2);
    // The layout holds the control at its size hint, so it grows and shrinks as segments are
    // added, removed or relabelled.
    m_row->setSizeConstraint(QLayout::SetFixedSize);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setOptions(options);
}

void SegmentedControl::setOptions(const QList<Option>& options)
{
    m_options = options;
    // Segments from this index on are new. Going from two options to four, 0 and 1 are relabelled
    // and may animate, while 2 and 3 take their state at once.
    const qsizetype kept = std::min(m_segments.size(), options.size());
    while (m_segments.size() > options.size())
        delete m_segments.takeLast();
    for (qsizetype i = 0; i < options.size(); ++i) {
        if (i == m_segments.size()) {
            auto* segment = new SegmentButton(options.at(i).label, this);
            segment->setObjectName(QStringLiteral("segment%1").arg(i));
            connect(segment, &QAbstractButton::clicked, this, [this, segment] {
                // Looked up at the time of the click, so the value comes from the options now set,
                // not from those the segment was created with.
                const qsizetype index = m_segments.indexOf(segment);
                if (index >= 0 && index < m_options.size())
                    Q_EMIT changeRequested(m_options.at(index).value);
            });
            connect(segment, &KitButton::stepRequested, this, [this, segment](int by) { step(segment, by); });
            m_row->addWidget(segment);
            m_segments.append(segment);
        } else {
            m_segments.at(i)->setLabel(options.at(i).label);
        }
    }
    // Runs only after the loop, since it reads m_options at each segment's index and needs both
    // lists equally long.
    showSelection(true);
    for (qsizetype i = kept; i < m_segments.size(); ++i)
        MotionValue::finishAll(m_segments.at(i));
}

void SegmentedControl::setValue(const QVariant& value)
{
    m_value = value;
    showSelection(true);
}

void SegmentedControl::showSelection(bool animated)
{
    bool any = false;
    for (qsizetype i = 0; i < m_segments.size(); ++i) {
        const bool selected = m_options.at(i).value == m_value;
        m_segments.at(i)->setSelected(selected, animated);
        m_segments.at(i)->setFocusPolicy(selected ? Qt::TabFocus : Qt::NoFocus);
        any = any || selected;
    }
    // Without this, a value that matches no option would leave the control out of the Tab chain.
    if (!any && !m_segments.isEmpty())
        m_segments.first()->setFocusPolicy(Qt::TabFocus);
}

void SegmentedControl::step(SegmentButton* from, int by)
{
    const qsizetype count = m_segments.size();
    const qsizetype at = m_segments.indexOf(from);
    if (at < 0 || count < 2)
        return;
    // The count is added because % keeps the sign in C++: from segment 0 of 3, a step of -1 gives
    // -1, then 2, the last one.
    const qsizetype to = ((at + by) % count + count) % count;
    // The owner's handler may call setOptions() and so delete this segment, or delete the whole
    // control, which takes its segments with it. The pointer is null in both cases, and no member
    // is read after that.
    const QPointer<SegmentButton> stepped(from);
    Q_EMIT changeRequested(m_options.at(to).value);
    // The owner may refuse the change: the focus moves only to a segment now selected.
    if (stepped && stepped->hasFocus() && to < m_segments.size() && m_segments.at(to)->isSelected())
        m_segments.at(to)->setFocus(Qt::TabFocusReason);
}

void SegmentedControl::paintEvent(QPaintEvent*)
{
    const Palette& palette = PaletteContext::of(this);
    QPainter painter(this);
    Decorations::paintBox(painter, QRectF(rect()), palette.surface, palette.border, Metrics::radiusSm);
}

} // namespace tolvane
