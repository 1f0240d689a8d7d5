#include "ui/kit/escape_key.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace tolvane::EscapeKey {
namespace {

// Key events travel from the focused control up through its parents, the shortcut check first: the scope
// claims a plain Escape before the window's shortcut takes it, then handles the press.
class EscapeFilter : public QObject {
public:
    EscapeFilter(QWidget* scope, std::function<void()> close)
        : QObject(scope)
        , m_close(std::move(close))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
            return QObject::eventFilter(watched, event);
        event->accept();
        if (type == QEvent::KeyPress && m_close)
            m_close();
        return true;
    }

private:
    std::function<void()> m_close;
};

} // namespace

void closes(QWidget* scope, std::function<void()> close)
{
    scope->installEventFilter(new EscapeFilter(scope, std::move(close)));
}

} // namespace tolvane::EscapeKey
