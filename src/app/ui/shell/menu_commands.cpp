#include "ui/shell/menu_commands.h"

#include "base/enum_cases.h"
#include "store/state_store.h"
#include "ui/kit/keyboard_layer.h"

#include <QAction>
#include <QWidget>

namespace tolvane {
namespace {

QAction* addCommand(QWidget& window, const QString& name, const QString& text, const QKeySequence& keys)
{
    auto* action = new QAction(text, &window);
    action->setObjectName(name);
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    window.addAction(action);
    return action;
}

// A screen switch under a drawer, a dialog or the wall would take the layer away with the screen that
// opened it (and what was typed in it), or leave the wall over another screen: the layer answers first.
void navigateUncovered(QWidget& window, StateStore& store, ViewID view)
{
    if (KeyboardLayer::topLayer(&window))
        return;
    store.navigate(view);
}

} // namespace

MenuCommands::MenuCommands(QWidget& window, StateStore& store, std::function<void()> escape)
    : QObject(&window)
{
    m_settings = addCommand(window, QStringLiteral("commandSettings"), QStringLiteral("设置…"),
                            QKeySequence(Qt::CTRL | Qt::Key_Comma));
    connect(m_settings, &QAction::triggered, this,
            [&window, &store] { navigateUncovered(window, store, ViewID::Settings); });

    for (const ViewID view : allCases<ViewID>()) {
        const QString digit = shortcutDigit(view);
        QAction* action = addCommand(window, QStringLiteral("commandView") + digit, label(view),
                                     QKeySequence(QStringLiteral("Ctrl+") + digit));
        connect(action, &QAction::triggered, this, [&window, &store, view] { navigateUncovered(window, store, view); });
        m_views[view] = action;
    }

    m_escape = addCommand(window, QStringLiteral("commandEscape"), QString(), QKeySequence(Qt::Key_Escape));
    connect(m_escape, &QAction::triggered, this, [escape = std::move(escape)] {
        if (escape)
            escape();
    });
}

} // namespace tolvane
