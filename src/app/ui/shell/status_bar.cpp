/*
 * Shows the session state, a blocking error if there is one, and a shortcut hint along the bottom
 * of the window. Three store signals lead to the same refresh, which reads the whole state again
 * and hands each pill its text, so the order of the signals does not matter. The pills measure and
 * paint themselves, and their size hints must add up the same widths that their paint methods use,
 * or text is cut or padded unevenly.
 */
#include "ui/shell/status_bar.h"

#include "store/state_store.h"
#include "ui/kit/color.h"
#include "ui/kit/icon.h"
#include "ui/kit/kit_accessibility.h"
#include "ui/kit/metrics.h"
#include "ui/kit/motion_value.h"
#include "ui/kit/palette_context.h"
#include "ui/kit/text_label.h"
#include "ui/kit/typo.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace tolvane {
namespace {

constexpr int barPadding = 12;
constexpr int pillPaddingX = 10;
constexpr int pillPaddingY = 2;
constexpr int pillSpacing = 6;
constexpr qreal dotSize = 7;
// While a session is active a 3-point ring of the accent hugs the dot: the two take a 13-point slot, the dot
// at its centre and exactly where it sits alone (the slot reaches into the pill's padding), the text after
// it. The pill is tall enough to leave 3 points above and below the ring, inside its 1-point border.
constexpr qreal haloSize = 13;
constexpr qreal haloWidth = (haloSize - dotSize) / 2;
// With the values here haloWidth is 3 and haloLeft is 10 - 3 = 7, so the 7-wide dot spans 10 to 17
// and starts exactly at the pill's padding.
constexpr qreal haloLeft = pillPaddingX - haloWidth;
constexpr qreal haloClearance = 3;
constexpr qreal alertSize = 12;
constexpr int minimumErrorChars = 6;

QSize pillSize(qreal contentWidth)
{
    const QFontMetricsF metrics(Typo::statusBar());
    // The ring sets a floor of 13 + 2 * (3 + 1) = 21: a font 16 high needs only 20 and gets 21,
    // one 18 high gets 22.
    const qreal height = std::max(metrics.height() + 2 * pillPaddingY, haloSize + 2 * (haloClearance + 1));
    return {int(std::ceil(contentWidth + 2 * pillPaddingX)), int(std::ceil(height))};
}

void paintPillBox(QPainter& painter, const QRectF& box, const QColor& fill, const QColor& stroke)
{
    QPainterPath shape;
    // The half-point inset puts the 1-wide outline's centre in the middle of the edge pixels, so
    // it stays inside the box and is not blurred over two rows.
    shape.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), Metrics::radiusSm, Metrics::radiusSm);
    painter.fillPath(shape, fill);
    painter.setPen(QPen(stroke, 1));
    painter.drawPath(shape);
}

} // namespace

SessionPill::SessionPill(QWidget* parent)
    : QWidget(parent)
    , m_active(new MotionValue(this, 0))
{
    setObjectName(QStringLiteral("sessionPill"));
    setAccessibleRole(this, QAccessible::StaticText);
}

void SessionPill::setState(const QString& text, bool active)
{
    if (text != m_text) {
        m_text = text;
        setAccessibleName(text);
        // The width hint depends on the text, so the layout has to ask for it again.
        updateGeometry();
        update();
    }
    if (active != m_activeFlag) {
        m_activeFlag = active;
        m_active->setTarget(active ? 1 : 0);
    }
}

QSize SessionPill::sizeHint() const
{
    // pillSize adds the padding on both sides, but haloLeft already counts from the pill's edge,
    // so one padding is taken off. The total is 26 before the text and 10 after it, matching
    // textLeft in paintEvent.
    return pillSize(haloLeft + haloSize + pillSpacing - pillPaddingX +
                    QFontMetricsF(Typo::statusBar()).horizontalAdvance(m_text));
}

void SessionPill::paintEvent(QPaintEvent*)
{
    const Palette& p = PaletteContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintPillBox(painter, rect(), p.bg, p.border);

    const qreal active = m_active->value();
    const QPointF centre(haloLeft + haloSize / 2, height() / 2.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Color::mixed(p.muted, p.accent, active));
    painter.drawEllipse(centre, dotSize / 2, dotSize / 2);
    if (active > 0) {
        // The ring's stroke is centred halfway between the dot's edge and the slot's.
        const qreal middle = (dotSize + haloWidth) / 2;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Color::withOpacity(p.accent, 0.3 * active), haloWidth));
        painter.drawEllipse(centre, middle, middle);
    }

    painter.setFont(Typo::statusBar());
    painter.setPen(p.muted);
    const qreal textLeft = haloLeft + haloSize + pillSpacing;
    painter.drawText(QRectF(textLeft, 0, width() - textLeft - pillPaddingX, height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
}

ErrorPill::ErrorPill(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("errorPill"));
    setAccessibleRole(this, QAccessible::StaticText);
    // The tooltip is fixed and tells what the failure means for blocking; the pill's own text
    // carries the store's message.
    setToolTip(QStringLiteral("无法写入 /etc/hosts，网站拦截当前不生效。"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ErrorPill::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QSize ErrorPill::sizeHint() const
{
    return pillSize(alertSize + pillSpacing + QFontMetricsF(Typo::statusBar()).horizontalAdvance(m_text));
}

QSize ErrorPill::minimumSizeHint() const
{
    // Lets the layout squeeze the pill down to the icon and about six average characters;
    // paintEvent elides the text to fit.
    return pillSize(alertSize + pillSpacing + QFontMetricsF(Typo::statusBar()).averageCharWidth() * minimumErrorChars);
}

void ErrorPill::paintEvent(QPaintEvent*)
{
    const Palette& p = PaletteContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintPillBox(painter, rect(), p.bg, Color::withOpacity(p.danger, 0.45));
    const QRectF alert(pillPaddingX, (height() - alertSize) / 2, alertSize, alertSize);
    Icon::paint(painter, IconID::Alert, alert, p.danger);

    painter.setFont(Typo::statusBar());
    painter.setPen(p.danger);
    const qreal textLeft = alert.right() + pillSpacing;
    const qreal room = width() - textLeft - pillPaddingX;
    // Only the painted text is shortened; the accessible name set in setText stays complete.
    const QString shown = QFontMetricsF(Typo::statusBar()).elidedText(m_text, Qt::ElideRight, room);
    painter.drawText(QRectF(textLeft, 0, room, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

StatusBar::StatusBar(StateStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_session(new SessionPill(this))
    , m_error(new ErrorPill(this))
    , m_hint(new TextLabel(QStringLiteral("Ctrl+, 设置"), Typo::statusBar(), PaletteColor(&Palette::muted), this))
{
    setObjectName(QStringLiteral("statusBar"));
    setAccessibleRole(this, QAccessible::StatusBar);
    setFixedHeight(Metrics::statusBarHeight);
    m_hint->setObjectName(QStringLiteral("settingsHint"));
    auto* row = new QHBoxLayout(this);
    // The top margin of 1 keeps the row off the border line that paintEvent draws there.
    row->setContentsMargins(barPadding, 1, barPadding, 0);
    row->setSpacing(16);
    row->addWidget(m_session, 0, Qt::AlignVCenter);
    row->addWidget(m_error, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_hint, 0, Qt::AlignVCenter);
    connect(&m_store, &StateStore::stateChanged, this, [this] { refresh(); });
    connect(&m_store, &StateStore::privilegedErrorChanged, this, [this] { refresh(); });
    connect(&m_store, &StateStore::unsavedChanged, this, [this] { refresh(); });
    refresh();
    // Ends the animation that the first refresh may have started, so a session already active at
    // startup shows its ring at once.
    MotionValue::finishAll(this);
}

void StatusBar::refresh()
{
    const FocusState state = m_store.state().focusSession.state;
    // What the window shows may be more than the state file holds: a kill would lose the difference.
    const std::optional<QString>& unsaved = m_store.unsavedNotice();
    // Every state other than Idle lights the dot. An unsaved notice is joined to the state's label
    // by a middle dot and does not affect the light.
    m_session->setState(unsaved ? label(state) + QStringLiteral(" · ") + *unsaved : label(state),
                        state != FocusState::Idle);
    const std::optional<QString>& error = m_store.privilegedError();
    // A hidden pill takes no room in the row, so without an error only the session pill stands on
    // the left.
    m_error->setVisible(error.has_value());
    m_error->setText(error ? QStringLiteral("拦截未生效 · ") + *error : QString());
}

void StatusBar::paintEvent(QPaintEvent*)
{
    const Palette& p = PaletteContext::of(this);
    QPainter painter(this);
    painter.fillRect(rect(), p.bg);
    painter.fillRect(QRect(0, 0, width(), 1), p.border);
}

} // namespace tolvane
