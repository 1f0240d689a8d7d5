#include "ui/kit/line_edit_events.h"

#include "ui/kit/quiet_build.h"

#include <memory>
#include <vector>

#include <QAccessible>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>

namespace tolvane {
namespace {

// The update handler is a plain function pointer, so what it keeps between events lives here.
QAccessible::UpdateHandler lineEditNextHandler = nullptr;
QPointer<QObject> lineEditAnnouncedFocus;

struct HeldLineEditEvent {
    QPointer<QObject> object;
    std::unique_ptr<QAccessibleEvent> event;
};
std::vector<HeldLineEditEvent> lineEditHeldEvents;
bool lineEditFlushPosted = false;

void lineEditEventGuard(QAccessibleEvent* event);

void forwardLineEditEvent(QAccessibleEvent* event)
{
    if (lineEditNextHandler) {
        lineEditNextHandler(event);
        return;
    }
    // Without a handler, Qt hands the event to the platform's accessibility bridge.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&lineEditEventGuard);
}

// Sends the held events of `object` (of every object when null), oldest first.
void releaseLineEditEvents(const QObject* object)
{
    std::vector<HeldLineEditEvent> due;
    for (auto it = lineEditHeldEvents.begin(); it != lineEditHeldEvents.end();) {
        if (!object || it->object == object) {
            due.push_back(std::move(*it));
            it = lineEditHeldEvents.erase(it);
        } else {
            ++it;
        }
    }
    for (HeldLineEditEvent& held : due) {
        if (held.object)
            forwardLineEditEvent(held.event.get());
    }
}

QLineEdit* hiddenTextEdit(QObject* object)
{
    auto* edit = qobject_cast<QLineEdit*>(object);
    return edit && edit->echoMode() != QLineEdit::Normal ? edit : nullptr;
}

QString maskedText(const QLineEdit* edit, const QString& text)
{
    const QChar mask(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit));
    return QString(text.size(), mask);
}

// The event with the field's mask characters in place of its text; null for other events.
std::unique_ptr<QAccessibleEvent> maskedLineEditEvent(QLineEdit* edit, QAccessibleEvent* event)
{
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
        return std::make_unique<QAccessibleTextInsertEvent>(edit, inserted->changePosition(),
                                                            maskedText(edit, inserted->textInserted()));
    }
    case QAccessible::TextRemoved: {
        const auto* removed = static_cast<QAccessibleTextRemoveEvent*>(event);
        return std::make_unique<QAccessibleTextRemoveEvent>(edit, removed->changePosition(),
                                                            maskedText(edit, removed->textRemoved()));
    }
    case QAccessible::TextUpdated: {
        const auto* updated = static_cast<QAccessibleTextUpdateEvent*>(event);
        return std::make_unique<QAccessibleTextUpdateEvent>(edit, updated->changePosition(),
                                                            maskedText(edit, updated->textRemoved()),
                                                            maskedText(edit, updated->textInserted()));
    }
    default:
        return nullptr;
    }
}

// A copy of a caret or selection report that a line edit sends while it takes the focus; null otherwise.
std::unique_ptr<QAccessibleEvent> heldLineEditEvent(QAccessibleEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(event->object());
    if (!edit || !edit->hasFocus() || lineEditAnnouncedFocus == edit)
        return nullptr;
    if (event->type() == QAccessible::TextCaretMoved) {
        const auto* caret = static_cast<QAccessibleTextCursorEvent*>(event);
        return std::make_unique<QAccessibleTextCursorEvent>(edit, caret->cursorPosition());
    }
    if (event->type() == QAccessible::TextSelectionChanged) {
        const auto* selection = static_cast<QAccessibleTextSelectionEvent*>(event);
        auto copy = std::make_unique<QAccessibleTextSelectionEvent>(edit, selection->selectionStart(),
                                                                    selection->selectionEnd());
        copy->setCursorPosition(selection->cursorPosition());
        return copy;
    }
    return nullptr;
}

// A line edit losing the focus drops its selection (the value Tab selected): the screen reader, still on
// the field until the next one's focus report, would say "Text unselected." each time the focus leaves it.
bool isSelectionLeftBehind(const QAccessibleEvent* event)
{
    const auto* edit = qobject_cast<const QLineEdit*>(event->object());
    return edit && event->type() == QAccessible::TextSelectionChanged && !edit->hasFocus() && !edit->hasSelectedText();
}

void lineEditEventGuard(QAccessibleEvent* event)
{
    if (QuietBuild::mutes(event) || isSelectionLeftBehind(event))
        return;
    if (QLineEdit* edit = hiddenTextEdit(event->object())) {
        if (std::unique_ptr<QAccessibleEvent> masked = maskedLineEditEvent(edit, event)) {
            if (edit->echoMode() != QLineEdit::NoEcho) // nothing shown, nothing told
                forwardLineEditEvent(masked.get());
            return;
        }
    }
    if (std::unique_ptr<QAccessibleEvent> held = heldLineEditEvent(event)) {
        lineEditHeldEvents.push_back({event->object(), std::move(held)});
        // Should the focus report not come (the window is not active), the reports go out a moment later.
        if (!lineEditFlushPosted && QCoreApplication::instance()) {
            lineEditFlushPosted = true;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [] {
                    lineEditFlushPosted = false;
                    releaseLineEditEvents(nullptr);
                },
                Qt::QueuedConnection);
        }
        return;
    }
    if (event->type() == QAccessible::Focus)
        lineEditAnnouncedFocus = event->object();
    forwardLineEditEvent(event);
    if (event->type() == QAccessible::Focus && event->object())
        releaseLineEditEvents(event->object());
}

} // namespace

void installLineEditEventGuard()
{
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(&lineEditEventGuard);
    if (previous != &lineEditEventGuard)
        lineEditNextHandler = previous;
}

} // namespace tolvane
