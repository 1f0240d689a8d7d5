/*
 * Lays out a title over an optional subtitle, with room for controls at the trailing end, and acts
 * as one large button when made clickable. The subtitle also serves as accessible description:
 * setSubtitle(), setClickable() and addTrailing() each end in describeBySubtitle(), which hands
 * the text to the row or its controls. m_clickable and m_showsBorder together decide the padding,
 * the area that takes clicks and what paintEvent() fills.
 */
#include "ui/kit/settings_row.h"

#include "ui/kit/input_chrome.h"
#include "ui/kit/kit_accessibility.h"
#include "ui/kit/metrics.h"
#include "ui/kit/palette_context.h"
#include "ui/kit/text_label.h"
#include "ui/kit/typo.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace tolvane {

SettingsRow::SettingsRow(const QString& title, const std::optional<QString>& subtitle, bool showsBorder,
                         QWidget* parent)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this))
    , m_title(new TextLabel(title, Typo::listTitle(), PaletteColor(&Palette::fg), this))
    , m_subtitle(new TextLabel(QString(), Typo::listSub(), PaletteColor(&Palette::muted), this))
    , m_trailing(new QHBoxLayout)
    , m_showsBorder(showsBorder)
{
    installKitAccessibility();
    m_title->setObjectName(QStringLiteral("rowTitle"));
    m_subtitle->setObjectName(QStringLiteral("rowSubtitle"));
    m_subtitle->setWordWrap(true);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    m_row->setSpacing(12);
    // The stretch gives spare width to the texts, which keeps the trailing controls at the row's
    // end.
    m_row->addLayout(texts, 1);
    m_trailing->setContentsMargins(0, 0, 0, 0);
    m_trailing->setSpacing(8);
    m_row->addLayout(m_trailing);
    setMinimumHeight(Metrics::settingsRowMinHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    setSubtitle(subtitle);
    applyPadding();
}

QString SettingsRow::title() const
{
    return m_title->sourceText();
}

void SettingsRow::setTitle(const QString& title)
{
    m_title->setSourceText(title);
}

void SettingsRow::setSubtitle(const std::optional<QString>& subtitle)
{
    m_subtitle->setSourceText(subtitle.value_or(QString()));
    // An empty string is not the same as no subtitle: it leaves the label shown, while nullopt
    // hides it.
    m_subtitle->setVisible(subtitle.has_value());
    describeBySubtitle();
}

void SettingsRow::describeBySubtitle()
{
    // Asked relative to the row, so a subtitle counts even while the row itself is not on screen
    // yet.
    const QString subtitle = m_subtitle->isVisibleTo(this) ? m_subtitle->sourceText() : QString();
    const auto describe = [this, &subtitle](QWidget* widget, bool describes) {
        const QString now = widget->accessibleDescription();
        // Only an empty description or the one given last time is replaced. If m_given is "A" and
        // the subtitle becomes "B", a widget described as "A" gets "B", and one its owner
        // described as "X" keeps that.
        if (now.isEmpty() || now == m_given)
            updateAccessibleDescription(widget, describes ? subtitle : QString());
    };
    describe(this, m_clickable);
    // Controls may be deleted before the row is; their entries, null by then, must go before the
    // loop uses them.
    m_controls.removeAll(nullptr);
    for (QWidget* control : std::as_const(m_controls)) {
        if (auto* chrome = qobject_cast<InputChrome*>(control))
            chrome->setAccessibleHint(subtitle.isEmpty() ? std::nullopt : std::optional<QString>(subtitle));
        else
            describe(control, true);
    }
    // Set last, because describe() compares with the previous text.
    m_given = subtitle;
    m_subtitle->setToldWithControl(!subtitle.isEmpty() && (m_clickable || !m_controls.isEmpty()));
}

void SettingsRow::setShowsBorder(bool showsBorder)
{
    m_showsBorder = showsBorder;
    applyPadding();
}

void SettingsRow::setClickable(bool clickable)
{
    m_clickable = clickable;
    if (!clickable)
        m_hovering = false;
    else
        m_hovering = underMouse();
    // Being clickable changes the side margins too.
    applyPadding();
    describeBySubtitle();
}

void SettingsRow::addTrailing(QWidget* widget)
{
    // The row's title is the label nearest to a text input, so it names it as its owner would.
    if (auto* chrome = qobject_cast<InputChrome*>(widget)) {
        if (!chrome->hasOwnAccessibleName())
            chrome->lineEdit()->setAccessibleName(title());
    } else if (widget->accessibleName().isEmpty()) {
        widget->setAccessibleName(title());
    }
    m_trailing->addWidget(widget);
    m_controls.append(widget);
    describeBySubtitle();
}

void SettingsRow::applyPadding()
{
    const int side = m_clickable ? 4 : 0;
    // The border's pixel is added to both the bottom margin and the minimum height, so the content
    // keeps its height with or without it.
    m_row->setContentsMargins(side, 0, side, m_showsBorder ? 1 : 0);
    setMinimumHeight(Metrics::settingsRowMinHeight + (m_showsBorder ? 1 : 0));
    update();
}

void SettingsRow::click()
{
    // Qt sends no mouse events to a disabled widget, but a direct call gets here, so the enabled
    // state is checked.
    if (m_clickable && isEnabled())
        Q_EMIT clicked();
}

void SettingsRow::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_hovering = m_clickable;
    update();
}

void SettingsRow::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_hovering = false;
    update();
}

void SettingsRow::mousePressEvent(QMouseEvent* event)
{
    // Remembered so that a release counts only when the left press began on this row too.
    m_pressed = m_clickable && event->button() == Qt::LeftButton;
    QWidget::mousePressEvent(event);
}

void SettingsRow::mouseReleaseEvent(QMouseEvent* event)
{
    // The border line is left out: in a row 49 high with a border, y from 0 to 47 clicks and 48
    // does not.
    const bool inside = rect().adjusted(0, 0, 0, m_showsBorder ? -1 : 0).contains(event->position().toPoint());
    if (m_pressed && m_clickable && event->button() == Qt::LeftButton && inside)
        Q_EMIT clicked();
    m_pressed = false;
    QWidget::mouseReleaseEvent(event);
}

void SettingsRow::paintEvent(QPaintEvent*)
{
    const Palette& palette = PaletteContext::of(this);
    QPainter painter(this);
    const int rule = m_showsBorder ? 1 : 0;
    // The hover fill stops above the border, matching the area that takes clicks.
    if (m_hovering && m_clickable)
        painter.fillRect(QRect(0, 0, width(), height() - rule), palette.surfaceWarm);
    if (m_showsBorder)
        painter.fillRect(QRect(0, height() - 1, width(), 1), palette.borderSoft);
}

} // namespace tolvane
