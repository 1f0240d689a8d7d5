/*
 * Shows the label of the store's current wall, centred on the palette's background. The
 * constructor builds the label and connects wallChanged to refresh(), which reads the wall again
 * each time.
 */
#include "ui/shell/wall_placeholder.h"

#include "store/state_store.h"
#include "ui/kit/palette_context.h"
#include "ui/kit/text_label.h"
#include "ui/kit/typo.h"

#include <QPainter>
#include <QVBoxLayout>

namespace tolvane {

WallPlaceholder::WallPlaceholder(StateStore& store, WallActions actions, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_actions(std::move(actions))
    , m_label(new TextLabel(QString(), Typo::wallTitle(), PaletteColor(&Palette::fg), this))
{
    setObjectName(QStringLiteral("wallContent"));
    m_label->setObjectName(QStringLiteral("wallLabel"));
    m_label->setAlignment(Qt::AlignCenter);
    auto* column = new QVBoxLayout(this);
    column->addWidget(m_label, 0, Qt::AlignCenter);
    connect(&m_store, &StateStore::wallChanged, this, [this] { refresh(); });
    // Shows a wall that was already set before the connection.
    refresh();
}

void WallPlaceholder::refresh()
{
    const std::optional<WallPayload>& wall = m_store.wall();
    // With no wall the text is emptied, so the last target's name does not linger.
    m_label->setSourceText(wall ? wall->label : QString());
}

void WallPlaceholder::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Fills the whole widget, so the palette's background lies behind the label.
    painter.fillRect(rect(), PaletteContext::of(this).bg);
}

} // namespace tolvane
