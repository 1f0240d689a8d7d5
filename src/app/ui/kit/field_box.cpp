/*
 * Stacks a caption, the owner's content and a hint in one column, and keeps the accessible names
 * of the inputs inside in step with the caption. setLabel(), setHint() and the box's ChildAdded
 * and Polish events all run labelInputs(), which searches the descendants afresh and names those
 * without a name of their own. The label given last is remembered, so that a later pass can tell
 * its own earlier name from one set elsewhere.
 */
#include "ui/kit/field_box.h"

#include "ui/kit/input_chrome.h"
#include "ui/kit/kit_accessibility.h"
#include "ui/kit/reveal.h"
#include "ui/kit/text_label.h"
#include "ui/kit/typo.h"

#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace tolvane {

TextLabel* fieldCaption(const QString& text, QWidget* parent)
{
    auto* label = new TextLabel(text, Typo::fieldLabel(), PaletteColor(&Palette::muted), parent);
    label->setLetterSpacing(0.55);
    return label;
}

FieldBox::FieldBox(const QString& label, const std::optional<QString>& hint,
                   const std::optional<PaletteColor>& hintColor, QWidget* parent)
    : QWidget(parent)
    , m_label(fieldCaption(label, this))
    , m_content(new QVBoxLayout)
    , m_hint(new TextLabel(QString(), Typo::hint(), PaletteColor(&Palette::muted), this))
{
    m_label->setObjectName(QStringLiteral("fieldLabel"));
    m_hint->setObjectName(QStringLiteral("fieldHint"));
    m_hint->setLetterSpacing(0.42);
    m_hint->setWordWrap(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(m_label);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(0);
    column->addLayout(m_content);
    column->addWidget(m_hint);
    setHint(hint);
    setHintColor(hintColor);
    // A field scrolled into view shows its hint with it.
    Reveal::together(this, this);
    m_built = true;
}

void FieldBox::setLabel(const QString& label)
{
    m_label->setSourceText(label);
    labelInputs();
}

bool FieldBox::event(QEvent* event)
{
    // A widget created with the box as its parent is still under construction when ChildAdded
    // arrives, so findChildren() cannot yet see it as an input; the Polish event before the first
    // showing picks it up.
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::Polish)
        labelInputs();
    return QWidget::event(event);
}

// Inputs that already carry a name of their own (from their owner, or from a settings row nearer to them)
// keep it. The hint is told as the inputs' description.
void FieldBox::labelInputs()
{
    // Creating m_label already sends ChildAdded to this box, before m_hint is set. m_built is
    // declared ahead of both pointers, so it is false by then.
    if (!m_built)
        return;
    const QString label = m_label->sourceText();
    // isVisibleTo() asks whether the hint would show together with the box, so a hint counts even
    // before the window is on screen.
    const std::optional<QString> hint =
        m_hint->isVisibleTo(this) ? std::optional<QString>(m_hint->sourceText()) : std::nullopt;
    // After a change from "Name" to "Host", an input still called "Name" equals m_given and is
    // renamed, while one its owner called "Port" is left alone.
    const auto unnamed = [this](const QWidget* input, const QString& placeholder) {
        const QString name = input->accessibleName();
        return name.isEmpty() || name == placeholder || name == m_given;
    };
    const auto placeholderOf = [](const QString& text) {
        return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    };
    bool named = false;
    bool described = false;
    for (InputChrome* chrome : findChildren<InputChrome*>()) {
        if (!chrome->hasOwnAccessibleName()) {
            chrome->setAccessibleLabel(label);
            named = true;
        }
        chrome->setAccessibleHint(hint);
        described = true;
    }
    for (QPlainTextEdit* edit : findChildren<QPlainTextEdit*>()) {
        if (unnamed(edit, edit->placeholderText())) {
            updateAccessibleName(edit, label);
            updateAccessibleDescription(edit, fieldDescription(placeholderOf(edit->placeholderText()), hint));
            named = described = true;
        }
    }
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        // A line edit directly inside an InputChrome is passed over, because the first loop dealt
        // with its chrome.
        if (!qobject_cast<InputChrome*>(edit->parentWidget()) && unnamed(edit, edit->placeholderText())) {
            updateAccessibleName(edit, label);
            updateAccessibleDescription(edit, fieldDescription(placeholderOf(edit->placeholderText()), hint));
            named = described = true;
        }
    }
    // A label that names no input (its inputs carry names of their own) stays readable.
    m_label->setToldWithControl(named);
    m_hint->setToldWithControl(described && hint.has_value());
    // Stored last, since the loops above compare against the label of the previous pass.
    m_given = label;
}

void FieldBox::setHint(const std::optional<QString>& hint)
{
    // labelInputs() reads the hint back from this label's text and visibility, so both are set
    // before it runs.
    m_hint->setSourceText(hint.value_or(QString()));
    m_hint->setVisible(hint.has_value());
    labelInputs();
}

void FieldBox::setHintColor(const std::optional<PaletteColor>& hintColor)
{
    m_hint->setColor(hintColor.value_or(PaletteColor(&Palette::muted)));
}

} // namespace tolvane
