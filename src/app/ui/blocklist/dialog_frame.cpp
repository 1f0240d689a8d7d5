/*
 * Sizes and paints the frame around a dialog's column and keeps it within the window.
 * `heightForWidth` takes the height the content wants and limits it to what `room` reports;
 * `sizeHint` passes that on to whoever places the dialog. When the content changes while the
 * dialog is shown, a layout request leads to `refit`, which resizes and centres the parent
 * surface.
 */
#include "ui/blocklist/dialog_frame.h"

#include "ui/kit/decorations.h"
#include "ui/kit/metrics.h"
#include "ui/kit/palette_context.h"

#include <algorithm>

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace tolvane {
namespace {

constexpr int padding = 16;
// What a dialog leaves free above and below it in the window, where it has to shrink.
constexpr int windowMargin = 24;

} // namespace

DialogFrame::DialogFrame(QWidget* parent)
    : QWidget(parent)
    , m_column(new QVBoxLayout(this))
{
    setFixedWidth(Metrics::dialogWidth);
    m_column->setContentsMargins(padding, padding, padding, padding);
    m_column->setSpacing(0);
}

QSize DialogFrame::sizeHint() const
{
    return {Metrics::dialogWidth, heightForWidth(Metrics::dialogWidth)};
}

int DialogFrame::columnWidth()
{
    return Metrics::dialogWidth - 2 * padding;
}

int DialogFrame::heightForWidth(int width) const
{
    const bool flows = m_column->hasHeightForWidth();
    const int natural = flows ? m_column->totalHeightForWidth(width) : m_column->totalSizeHint().height();
    const std::optional<int> available = room();
    if (!available || natural <= *available)
        return natural;
    // The minimum height wins over the room. In a window 400 high the room is 400 - 48 = 352:
    // content wanting 500 gets 352 if its minimum is 200, but 380 if that is its minimum.
    const int least = flows ? m_column->totalMinimumHeightForWidth(width) : m_column->totalMinimumSize().height();
    return std::max(*available, least);
}

// The height the window leaves a dialog shown in it; none while it is not.
std::optional<int> DialogFrame::room() const
{
    const QWidget* surface = parentWidget();
    if (!surface || surface->objectName() != QStringLiteral("modalDialog") || !surface->parentWidget())
        return std::nullopt;
    return std::max(0, surface->parentWidget()->height() - 2 * windowMargin);
}

void DialogFrame::refit()
{
    QWidget* surface = parentWidget();
    if (!surface || surface->objectName() != QStringLiteral("modalDialog") || !surface->parentWidget())
        return;
    const QSize hint = sizeHint();
    // Stops here when the size already fits, so a layout request that changes nothing does not
    // move the surface.
    if (surface->size() == hint)
        return;
    const QSize area = surface->parentWidget()->size();
    surface->setGeometry(QRect(QPoint((area.width() - hint.width()) / 2, (area.height() - hint.height()) / 2), hint));
}

bool DialogFrame::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // Qt sends this when the layout's needs change, so dialogs that add or remove content need not
    // call `refit` themselves.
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
