#include "ui/shell/menu_commands.h"

#include "base/enum_cases.h"
#include "store/state_store.h"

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

} // namespace

MenuCommands::MenuCommands(QWidget& window, StateStore& store, std::function<void()> escape)
    : QObject(&window)
{
    m_settings = addCommand(window, QStringLiteral("commandSettings"), QStringLiteral("设置…"),
                            QKeySequence(Qt::CTRL | Qt::Key_Comma));
    connect(m_settings, &QAction::triggered, this, [&store] { store.navigate(ViewID::Settings); });

    for (const ViewID view : allCases<ViewID>()) {
        const QString digit = shortcutDigit(view);
        QAction* action = addCommand(window, QStringLiteral("commandView") + digit, label(view),
                                     QKeySequence(QStringLiteral("Ctrl+") + digit));
        connect(action, &QAction::triggered, this, [&store, view] { store.navigate(view); });
        m_views[view] = action;
    }

    m_escape = addCommand(window, QStringLiteral("commandEscape"), QString(), QKeySequence(Qt::Key_Escape));
    connect(m_escape, &QAction::triggered, this, [escape = std::move(escape)] {
        if (escape)
            escape();
    });
}

} // namespace tolvane
