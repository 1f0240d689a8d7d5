/*
 * Keeps the stored number apart from the text being typed. Each keystroke runs through edited(),
 * which strips the text with numericOnly(), reads it with clampedValue() and emits valueEdited()
 * only if the stored number changes. Text and number may therefore disagree until focus leaves and
 * showValue() rewrites the text.
 */
#include "ui/kit/number_field.h"

#include "ui/kit/typo.h"

#include <algorithm>

#include <QLineEdit>

namespace tolvane {

NumberField::NumberField(int value, int lowest, int highest, int width, const QString& placeholder, QWidget* parent)
    : InputChrome(true, Metrics::controlHeightSmall, parent)
    , m_value(value)
    , m_lowest(std::min(lowest, highest))
    , m_highest(std::max(lowest, highest))
{
    setFixedWidth(width);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setShowPlaceholder(false);
    lineEdit()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lineEdit()->setPlaceholderText(placeholder);
    lineEdit()->setText(value == 0 && !placeholder.isEmpty() ? QString() : QString::number(value));
    connect(lineEdit(), &QLineEdit::textEdited, this, &NumberField::edited);
    connect(this, &InputChrome::focusChanged, this, [this](bool hasFocus) {
        if (!hasFocus)
            showValue();
    });
}

void NumberField::setValue(int value)
{
    if (value == m_value)
        return;
    m_value = value;
    // Text being edited is left alone, but the next edit is compared with this new value.
    if (!lineEdit()->hasFocus())
        showValue();
}

void NumberField::setRange(int lowest, int highest)
{
    // Sorted because std::clamp needs its low bound first. The stored value is not clamped again;
    // the new range acts from the next edit.
    m_lowest = std::min(lowest, highest);
    m_highest = std::max(lowest, highest);
}

void NumberField::setFieldWidth(int width)
{
    setFixedWidth(width);
}

void NumberField::setFieldPlaceholder(const QString& placeholder)
{
    lineEdit()->setPlaceholderText(placeholder);
}

QString NumberField::numericOnly(const QString& text)
{
    // By code point: numeric characters beyond the Basic Multilingual Plane are two UTF-16 units.
    QString digits;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            if (QChar::isNumber(QChar::surrogateToUcs4(c, text.at(i + 1))))
                digits.append(QStringView(text).mid(i, 2));
            ++i;
        } else if (c.isNumber()) {
            digits.append(c);
        }
    }
    return digits;
}

std::optional<int> NumberField::clampedValue(const QString& digits, int lowest, int highest)
{
    if (digits.isEmpty())
        return std::nullopt;
    // numericOnly() also lets through characters such as ½ and non-Latin digits, which give no
    // value here.
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qlonglong n = digits.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    // Clamped in 64 bits before narrowing to int: in a range of 1 to 10, the text 250 gives 10.
    return int(std::clamp<qlonglong>(n, lowest, highest));
}

void NumberField::edited(const QString& text)
{
    const QString digits = numericOnly(text);
    if (digits != text) {
        // Keep the cursor after the same digits it followed.
        const int cursor = lineEdit()->cursorPosition();
        // With the cursor at 2 in "1a2", one character before it goes, so it lands at 1. It has to
        // be put back because setText() moves it to the end; setText() does not emit textEdited,
        // so edited() is not entered again.
        const int removedBefore = int(text.left(cursor).size() - numericOnly(text.left(cursor)).size());
        lineEdit()->setText(digits);
        lineEdit()->setCursorPosition(cursor - removedBefore);
    }
    const std::optional<int> value = clampedValue(digits, m_lowest, m_highest);
    if (value && *value != m_value) {
        m_value = *value;
        Q_EMIT valueEdited(m_value);
    }
}

void NumberField::showValue()
{
    setText(QString::number(m_value));
}

} // namespace tolvane
