/*
 * Answers a screen reader's questions about a single-line field straight from the QLineEdit,
 * keeping no copy of its text or caret. Text reads depend on showsText(), so a field with an echo
 * mode other than Normal gives out no real characters, at most asterisks for its value. Deleting,
 * inserting, replacing and setting the value each build the whole new text and meet in edit(),
 * which checks for read-only and asks the validator before it calls setText(). Offsets count
 * UTF-16 units, and end offsets are exclusive.
 */
#include "ui/kit/line_edit_accessible.h"

#include <QCompleter>
#include <QFontMetrics>
#include <QLineEdit>
#include <QValidator>

namespace tolvane {

LineEditAccessible::LineEditAccessible(QLineEdit* edit)
    : QAccessibleWidget(edit, QAccessible::EditableText)
{
    addControllingSignal(QStringLiteral("textChanged(const QString&)"));
    addControllingSignal(QStringLiteral("returnPressed()"));
}

QLineEdit* LineEditAccessible::lineEdit() const
{
    // The constructor takes nothing but a QLineEdit, so the downcast holds.
    return static_cast<QLineEdit*>(widget());
}

bool LineEditAccessible::showsText() const
{
    return lineEdit()->echoMode() == QLineEdit::Normal;
}

bool LineEditAccessible::hidesText(int* startOffset, int* endOffset) const
{
    // When the text shows, the offsets are left untouched for Qt's boundary search to fill in.
    if (showsText())
        return false;
    *startOffset = *endOffset = -1;
    return true;
}

int LineEditAccessible::atCaret(int offset) const
{
    // -2 stands for the caret, as in Qt's own text interfaces.
    return offset == -2 ? cursorPosition() : offset;
}

QString LineEditAccessible::text(QAccessible::Text t) const
{
    QString text;
    if (t == QAccessible::Value) {
        // A password "abc" reads as "***"; with NoEcho the value stays empty, so that not even its
        // length is told.
        if (showsText())
            text = lineEdit()->text();
        else if (lineEdit()->echoMode() != QLineEdit::NoEcho)
            text = QString(lineEdit()->text().size(), u'*');
    }
    if (text.isEmpty())
        text = QAccessibleWidget::text(t);
    if (text.isEmpty() && t == QAccessible::Description)
        text = lineEdit()->placeholderText();
    return text;
}

void LineEditAccessible::setText(QAccessible::Text t, const QString& text)
{
    if (t != QAccessible::Value) {
        QAccessibleWidget::setText(t, text);
        return;
    }
    QString checked = text;
    if (const QValidator* validator = lineEdit()->validator()) {
        int position = 0;
        // A value set whole must be Acceptable, so Intermediate is refused here, although edit()
        // lets it through. The validator may also correct the text, and the corrected copy is what
        // goes on.
        if (validator->validate(checked, position) != QValidator::Acceptable)
            return;
    }
    edit(checked);
}

QAccessible::State LineEditAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = !lineEdit()->isReadOnly();
    state.readOnly = lineEdit()->isReadOnly();
    state.passwordEdit = !showsText();
    state.selectableText = true;
    if (const QCompleter* completer = lineEdit()->completer())
        state.supportsAutoCompletion = completer->completionMode() != QCompleter::InlineCompletion;
    return state;
}

void* LineEditAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // A void* carries no type, and each interface is a separate base at its own address, so the
    // pointer must be cast to exactly the base the caller asked for.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

void LineEditAccessible::addSelection(int startOffset, int endOffset)
{
    // A line edit has one selection at most, so adding one replaces it.
    setSelection(0, startOffset, endOffset);
}

QString LineEditAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    // A line edit draws all of its text alike.
    const int count = characterCount();
    // An offset equal to the count is valid, being the caret behind the last character: for "60",
    // offsets 0, 1 and 2 all give the run 0 to 2, while 3 gives -1 and -1.
    if (offset < 0 || offset > count) {
        *startOffset = *endOffset = -1;
        return {};
    }
    *startOffset = 0;
    *endOffset = count;
    return {};
}

int LineEditAccessible::cursorPosition() const
{
    return lineEdit()->cursorPosition();
}

QRect LineEditAccessible::characterRect(int offset) const
{
    const QString character = text(offset, offset + 1);
    // Empty for a field hiding its text and for an offset outside it; both get a null rectangle.
    if (character.isEmpty())
        return {};
    // Placed from the caret, which Qt reports where it draws it (scrolled text included): the character
    // lies as far from the caret as the text between them is wide.
    const QLineEdit* edit = lineEdit();
    const QRect caret = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QFontMetrics metrics(edit->font());
    const QString shown = edit->displayText();
    const int caretX = caret.x() + caret.width() / 2;
    // With the caret centred at 40, 8 px of text before the offset and 24 px before the caret, the
    // character starts at 40 + 8 - 24 = 24.
    const int x = caretX + metrics.horizontalAdvance(shown.left(offset)) -
                  metrics.horizontalAdvance(shown.left(edit->cursorPosition()));
    const QRect rect(x, caret.y(), metrics.horizontalAdvance(character), metrics.height());
    return QRect(edit->mapToGlobal(rect.topLeft()), rect.size());
}

int LineEditAccessible::selectionCount() const
{
    return lineEdit()->hasSelectedText() ? 1 : 0;
}

int LineEditAccessible::offsetAtPoint(const QPoint& point) const
{
    // The point comes in screen coordinates, while cursorPositionAt() wants the field's own.
    return lineEdit()->cursorPositionAt(lineEdit()->mapFromGlobal(point));
}

void LineEditAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    // selectionStart() is -1 without a selection, so the zeros set above stand as the answer.
    if (selectionIndex != 0 || !lineEdit()->hasSelectedText())
        return;
    *startOffset = lineEdit()->selectionStart();
    *endOffset = lineEdit()->selectionEnd();
}

QString LineEditAccessible::text(int startOffset, int endOffset) const
{
    // The range is half open, so 1 to 3 of "hello" gives "el"; mid() clips an end past the text.
    if (startOffset > endOffset || !showsText())
        return {};
    return lineEdit()->text().mid(startOffset, endOffset - startOffset);
}

QString LineEditAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                             int* endOffset) const
{
    if (hidesText(startOffset, endOffset))
        return {};
    return QAccessibleTextInterface::textBeforeOffset(atCaret(offset), boundaryType, startOffset, endOffset);
}

QString LineEditAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                            int* endOffset) const
{
    if (hidesText(startOffset, endOffset))
        return {};
    return QAccessibleTextInterface::textAfterOffset(atCaret(offset), boundaryType, startOffset, endOffset);
}

QString LineEditAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                         int* endOffset) const
{
    if (hidesText(startOffset, endOffset))
        return {};
    return QAccessibleTextInterface::textAtOffset(atCaret(offset), boundaryType, startOffset, endOffset);
}

void LineEditAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        lineEdit()->deselect();
}

void LineEditAccessible::setCursorPosition(int position)
{
    lineEdit()->setCursorPosition(position);
}

void LineEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    // QLineEdit wants a start and a length: 2 to 5 becomes 2 and 3. Reversed offsets give a
    // negative length, which selects backwards.
    if (selectionIndex == 0)
        lineEdit()->setSelection(startOffset, endOffset - startOffset);
}

int LineEditAccessible::characterCount() const
{
    return int(lineEdit()->text().size());
}

void LineEditAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // Each caret move scrolls the field. The start comes last, so it stays in view when the range
    // is wider than the field; the caret remains there.
    lineEdit()->setCursorPosition(endIndex);
    lineEdit()->setCursorPosition(startIndex);
}

void LineEditAccessible::deleteText(int startOffset, int endOffset)
{
    edit(lineEdit()->text().remove(startOffset, endOffset - startOffset));
}

void LineEditAccessible::insertText(int offset, const QString& text)
{
    edit(lineEdit()->text().insert(offset, text));
}

void LineEditAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    edit(lineEdit()->text().replace(startOffset, endOffset - startOffset, text));
}

void LineEditAccessible::edit(const QString& text)
{
    // QLineEdit's setText() works on a read-only field too, so the refusal has to come from here.
    if (lineEdit()->isReadOnly())
        return;
    // setText skips the line edit's own check: an edit the keyboard could not make is not made here either.
    QString checked = text;
    int position = int(checked.size());
    if (const QValidator* validator = lineEdit()->validator();
        validator && validator->validate(checked, position) == QValidator::Invalid)
        return;
    // This moves the caret to the end, clears the selection and the undo history, and emits
    // textChanged() but not textEdited().
    lineEdit()->setText(text);
}

} // namespace tolvane
