/*
 * Holds a line edit to optional limits in characters and UTF-16 units by refusing an edit that
 * grows the text past them. The textChanged connection keeps the last shown length, which
 * validate() compares with each new input to tell growing from shrinking.
 */
#include "ui/kit/length_limit.h"

#include "base/text.h"

#include <limits>

#include <QLineEdit>

namespace tolvane {

LengthLimit::LengthLimit(QLineEdit* edit, std::optional<qsizetype> characters, std::optional<qsizetype> units)
    : QValidator(edit)
    , m_edit(edit)
    , m_shownUnits(edit->text().size())
    , m_characters(characters)
    , m_units(units)
{
    edit->setMaxLength(std::numeric_limits<int>::max());
    edit->setValidator(this);
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { m_shownUnits = text.size(); });
}

void LengthLimit::setTextUnchecked(const QString& text)
{
    // setText() runs the validator too; the flag makes it accept, so refused() is not sent for the
    // program's own text.
    m_unchecked = true;
    m_edit->setText(text);
    m_unchecked = false;
}

void LengthLimit::setLimits(std::optional<qsizetype> characters, std::optional<qsizetype> units)
{
    m_characters = characters;
    m_units = units;
}

bool LengthLimit::fits(const QString& text) const
{
    if (m_units && text.size() > *m_units)
        return false;
    // Counting characters reads the whole text: only when its units alone could exceed the count.
    return !m_characters || text.size() <= *m_characters || graphemeCount(text) <= *m_characters;
}

QValidator::State LengthLimit::validate(QString& input, int&) const
{
    // m_shownUnits still holds the length before this edit: with 10 units shown and a limit of 8,
    // an input of 9 passes and one of 11 is refused.
    if (m_unchecked || input.size() <= m_shownUnits || fits(input))
        return Acceptable;
    QMetaObject::invokeMethod(const_cast<LengthLimit*>(this), &LengthLimit::refused, Qt::QueuedConnection);
    return Invalid;
}

} // namespace tolvane
