#include "ui/shell/title_bar.h"

#include "model/app_info.h"
#include "store/state_store.h"
#include "ui/kit/announcement.h"
#include "ui/kit/icon.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/kit_accessibility.h"
#include "ui/kit/metrics.h"
#include "ui/kit/palette_context.h"
#include "ui/kit/typo.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

namespace tolvane {
namespace {

constexpr int padding = 12;
// Room the mark keeps from the window's edge; the desktop's window buttons live in its own frame.
constexpr int brandInset = 16;
constexpr int markSize = 22;
constexpr int markIconSize = 13;
constexpr int brandSpacing = 9;
constexpr qreal nameTracking = -0.13;

} // namespace

TitleBar::TitleBar(StateStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_toggle(new IconButton(IconID::Moon, 16, Metrics::iconButton, this))
{
    setObjectName(QStringLiteral("titleBar"));
    setAccessibleName(AppInfo::name());
    setFixedHeight(Metrics::titleBarHeight);
    m_toggle->setObjectName(QStringLiteral("themeToggle"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(padding, 0, padding, 1);
    row->addStretch(1);
    row->addWidget(m_toggle, 0, Qt::AlignVCenter);
    connect(m_toggle, &IconButton::clicked, this, [this] {
        m_store.toggleTheme();
        // Orca says nothing when the focused toggle's name changes: the new name, the theme the next press
        // brings, is told in words.
        if (m_toggle->hasFocus())
            Announcement::say(m_toggle, m_toggle->accessibleName());
    });
    connect(&m_store, &StateStore::stateChanged, this, [this] { refresh(); });
    refresh();
}

void TitleBar::refresh()
{
    // The icon and its help text name the theme a click brings.
    const bool light = m_store.state().theme == AppTheme::Light;
    m_toggle->setIcon(light ? IconID::Moon : IconID::Sun);
    const QString action = light ? QStringLiteral("切换到暗色主题") : QStringLiteral("切换到亮色主题");
    m_toggle->setToolTip(action);
    // Also as its name, which a screen reader reads with the toggle (a tooltip it does not).
    updateAccessibleName(m_toggle, action);
}

void TitleBar::paintEvent(QPaintEvent*)
{
    const Palette& p = PaletteContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), p.surface);
    painter.fillRect(QRect(0, height() - 1, width(), 1), p.border);

    const QRectF mark(padding + brandInset, (height() - markSize) / 2.0, markSize, markSize);
    QPainterPath shape;
    shape.addRoundedRect(mark, Metrics::radiusSm, Metrics::radiusSm);
    painter.fillPath(shape, p.surfaceWarm);
    painter.setPen(QPen(p.border, 1));
    painter.drawPath(shape);
    const QRectF glyph(mark.center().x() - markIconSize / 2.0, mark.center().y() - markIconSize / 2.0, markIconSize,
                       markIconSize);
    Icon::paint(painter, IconID::Radar, glyph, p.accent);

    painter.setFont(Typo::withLetterSpacing(Typo::brandName(), nameTracking));
    painter.setPen(p.fg);
    const qreal nameLeft = mark.right() + brandSpacing;
    painter.drawText(QRectF(nameLeft, 0, m_toggle->x() - nameLeft, height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, AppInfo::name());
}

void TitleBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (QWindow* handle = window()->windowHandle())
        handle->startSystemMove();
    event->accept();
}

} // namespace tolvane
