/*
 * Wraps a QLineEdit in a painted box: the widget draws fill, border and placeholder, and the edit
 * lies over them with a transparent background. The edit's focus events arrive through an event
 * filter and drive the border's motion value unless the owner has taken over the focused look.
 * Font and colours are pushed into the edit by one routine, which runs at construction and again
 * when the look, the palette or the parent changes. A refused edit arrives as a signal from the
 * length limiter and becomes a tooltip, an announcement and a signal to the owner.
 */
#include "ui/kit/input_chrome.h"

#include "ui/kit/announcement.h"
#include "ui/kit/color.h"
#include "ui/kit/decorations.h"
#include "ui/kit/kit_accessibility.h"
#include "ui/kit/length_limit.h"
#include "ui/kit/palette_context.h"
#include "ui/kit/typo.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QToolTip>

namespace tolvane {
namespace {
constexpr int fieldPadding = 10;
constexpr int wallPadding = 12;
constexpr int wallHeight = 40;
// QLineEdit keeps 2 px of its own before the text.
constexpr int lineEditMargin = 2;
} // namespace

InputChrome::InputChrome(bool monospaced, int height, QWidget* parent)
    : QWidget(parent)
    , m_edit(new QLineEdit(this))
    , m_lengthReason(QStringLiteral("内容过长：这里最多 32767 个字符，未输入"))
    , m_monospaced(monospaced)
    , m_height(height)
    , m_focus(new MotionValue(this, 0))
{
    // Before the limit: setting the edit's maximum makes Qt build its own interface for the edit, which
    // would then stay cached in place of the kit's.
    installKitAccessibility();
    m_limit = new LengthLimit(m_edit, std::nullopt, LengthLimit::defaultUnits);
    m_edit->setObjectName(QStringLiteral("input"));
    m_edit->setFrame(false);
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_edit->setAutoFillBackground(false);
    m_edit->setTextMargins(0, 0, 0, 0);
    m_edit->installEventFilter(this);
    auto* row = new QHBoxLayout(this);
    // The layout leaves 10 - 2 = 8 px and the line edit adds its own 2, so typed text starts at
    // the same 10 px as the painted placeholder.
    row->setContentsMargins(fieldPadding - lineEditMargin, 0, fieldPadding - lineEditMargin, 0);
    row->addWidget(m_edit);
    setFocusProxy(m_edit);
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_edit, &QLineEdit::textChanged, this, [this] {
        // Whether the placeholder shows depends on the text only until the owner decides it.
        if (!m_ownerDecidesPlaceholder)
            update();
    });
    connect(m_limit, &LengthLimit::refused, this, &InputChrome::sayLengthRefused);
    applyLook();
}

void InputChrome::setLengthLimit(std::optional<qsizetype> characters, std::optional<qsizetype> units,
                                 const QString& reason)
{
    m_limit->setLimits(characters, units);
    m_lengthReason = reason;
}

void InputChrome::sayLengthRefused()
{
    // While the edit is not visible, a refusal shows nothing, says nothing and emits nothing.
    if (!m_edit->isVisible())
        return;
    QToolTip::showText(m_edit->mapToGlobal(QPoint(0, m_edit->height())), m_lengthReason, m_edit);
    Announcement::say(m_edit, m_lengthReason);
    Q_EMIT lengthRefused();
}

InputChrome* InputChrome::wallInput(QWidget* parent)
{
    auto* input = new InputChrome(false, wallHeight, parent);
    // The constructor has already laid out and styled an ordinary field, so the margins and the
    // look are applied again once the flag is set.
    input->m_wall = true;
    input->layout()->setContentsMargins(wallPadding - lineEditMargin, 0, wallPadding - lineEditMargin, 0);
    input->applyLook();
    return input;
}

QFont InputChrome::inputFont() const
{
    // The wall look takes precedence over the monospaced setting.
    if (m_wall)
        return Typo::ui(13);
    return m_monospaced ? Typo::mono(12.5) : Typo::field();
}

int InputChrome::sidePadding() const
{
    return m_wall ? wallPadding : fieldPadding;
}

QString InputChrome::text() const
{
    return m_edit->text();
}

void InputChrome::setText(const QString& text)
{
    // Writing back the same text does nothing, so the cursor and selection stay as they are.
    if (text != m_edit->text())
        m_limit->setTextUnchecked(text);
}

void InputChrome::setMonospaced(bool monospaced)
{
    m_monospaced = monospaced;
    applyLook();
}

void InputChrome::setChromeHeight(int height)
{
    m_height = height;
    setFixedHeight(height);
}

void InputChrome::setChromeEnabled(bool enabled)
{
    m_enabled = enabled;
    applyLook();
}

void InputChrome::setFocused(bool focused)
{
    m_ownerDecidesFocus = true;
    showFocused(focused);
}

void InputChrome::showFocused(bool focused)
{
    // Repeating the current state leaves a running fade alone.
    if (focused == m_focused)
        return;
    m_focused = focused;
    m_focus->setTarget(focused ? 1 : 0);
}

void InputChrome::setPlaceholder(const std::optional<QString>& placeholder)
{
    // An input that neither a label nor its owner names is announced by its placeholder.
    const QString name = m_edit->accessibleName();
    if (!m_label && (name.isEmpty() || (m_placeholder && name == *m_placeholder)))
        updateAccessibleName(m_edit, placeholder.value_or(QString()));
    // Stored only after the comparison above, which needs the previous placeholder. If the name is
    // still the old placeholder "Search", it follows the new one; a name the owner gave, such as
    // "Query", stays.
    m_placeholder = placeholder;
    applyDescription();
    update();
}

void InputChrome::setAccessibleHint(const std::optional<QString>& hint)
{
    m_hint = hint;
    applyDescription();
}

void InputChrome::applyDescription()
{
    // Placeholder and hint are combined here, so a change to either rebuilds the whole
    // description.
    updateAccessibleDescription(m_edit, fieldDescription(m_placeholder, m_hint));
}

void InputChrome::setAccessibleLabel(const QString& label)
{
    // Remembering the label also stops later placeholders from renaming the input.
    m_label = label;
    updateAccessibleName(m_edit, label);
}

bool InputChrome::hasOwnAccessibleName() const
{
    const QString name = m_edit->accessibleName();
    // The origin of a name is judged by its text alone: one that equals the placeholder or the
    // label does not count as the owner's.
    return !name.isEmpty() && name != m_placeholder.value_or(QString()) && name != m_label.value_or(QString());
}

bool InputChrome::isPlaceholderShown() const
{
    const bool show = m_ownerDecidesPlaceholder ? m_showPlaceholder : m_edit->text().isEmpty();
    // An owner's request to show cannot bring up a placeholder that is not set; paintEvent()
    // relies on this when it dereferences the optional.
    return show && m_placeholder.has_value();
}

void InputChrome::setShowPlaceholder(bool show)
{
    m_ownerDecidesPlaceholder = true;
    m_showPlaceholder = show;
    update();
}

QSize InputChrome::sizeHint() const
{
    return {160, m_height};
}

void InputChrome::applyLook()
{
    const Palette& palette = PaletteContext::of(this);
    m_edit->setFont(inputFont());
    QPalette qt = PaletteContext::qtPalette(palette);
    const qreal opacity = m_enabled ? 1 : 0.55;
    // All three groups get the same colours, so the text looks the same in an inactive window or a
    // disabled edit, and only the chrome's own flag dims it.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        qt.setColor(group, QPalette::Base, Qt::transparent);
        qt.setColor(group, QPalette::Window, Qt::transparent);
        // The opacity goes into the colour because the painter opacity set in paintEvent() does
        // not reach the child edit.
        qt.setColor(group, QPalette::Text, Color::withOpacity(palette.fg, opacity));
        qt.setColor(group, QPalette::PlaceholderText, Color::withOpacity(palette.muted, opacity));
    }
    m_edit->setPalette(qt);
    update();
}

bool InputChrome::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const bool focused = event->type() == QEvent::FocusIn;
        if (!m_ownerDecidesFocus)
            showFocused(focused);
        // Sent for real focus changes even when the owner controls the look.
        Q_EMIT focusChanged(focused);
    }
    return QWidget::eventFilter(watched, event);
}

void InputChrome::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The edit holds copies of the colours, so they must be copied again. The new palette is set
    // on the edit, not on this widget, so this does not trigger itself.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        applyLook();
}

void InputChrome::mousePressEvent(QMouseEvent* event)
{
    // A click on the padding beside the edit also puts the cursor into it, unless the edit is
    // disabled.
    if (m_edit->isEnabled())
        m_edit->setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

void InputChrome::paintEvent(QPaintEvent*)
{
    const Palette& palette = PaletteContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_enabled ? 1 : 0.55);
    // The border colour follows the motion value: `border` at 0, `accent` at 1, a mix between them
    // during the fade.
    Decorations::paintBox(painter, QRectF(rect()), m_wall ? palette.surface : palette.bg,
                          Color::mixed(palette.border, palette.accent, m_focus->value()), Metrics::radiusSm);
    if (isPlaceholderShown()) {
        const QFont font = inputFont();
        // At a width of 160 px an ordinary field leaves 160 - 2 · 10 = 140 px for the placeholder;
        // longer text is cut with an ellipsis at the right.
        const QRectF area = QRectF(rect()).adjusted(sidePadding(), 0, -sidePadding(), 0);
        const QString line = QFontMetricsF(font).elidedText(*m_placeholder, Qt::ElideRight, area.width());
        painter.setFont(font);
        painter.setPen(palette.muted);
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
    }
}

} // namespace tolvane
