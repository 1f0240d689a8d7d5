/*
 * Builds the tray menu's actions once, then keeps them in step with the store. Each stateChanged
 * runs refresh(), which computes a new model, copies its texts and flags into the actions and
 * updates the icon. Clicks go the other way, to the owner's handlers or to the store, and the
 * session item acts on the model last shown.
 */
#include "ui/shell/tray_menu.h"

#include "model/app_info.h"
#include "store/state_store.h"
#include "ui/shell/menu_text.h"
#include "ui/shell/tray_icon.h"

#include <QAction>
#include <QGuiApplication>
#include <QPalette>
#include <QSystemTrayIcon>

namespace tolvane {
namespace {

QAction* addItem(QMenu& menu, const char* name)
{
    QAction* action = menu.addAction(QString());
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

} // namespace

TrayMenu::TrayMenu(StateStore& store, Handlers handlers, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_handlers(std::move(handlers))
{
    m_menu.setObjectName(QStringLiteral("trayMenu"));
    m_status = addItem(m_menu, "trayStatus");
    // The status and theme lines are there to be read, so they can't be chosen.
    m_status->setEnabled(false);
    m_theme = addItem(m_menu, "trayTheme");
    m_theme->setEnabled(false);
    m_menu.addSeparator();
    m_showWindow = addItem(m_menu, "trayShowWindow");
    m_session = addItem(m_menu, "traySession");
    m_menu.addSeparator();
    m_settings = addItem(m_menu, "traySettings");
    m_quit = addItem(m_menu, "trayQuit");
    m_quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    connect(m_showWindow, &QAction::triggered, this, [this] {
        if (m_handlers.showWindow)
            m_handlers.showWindow();
    });
    connect(m_session, &QAction::triggered, this, [this] { sessionChosen(); });
    connect(m_settings, &QAction::triggered, this, [this] {
        // An empty handler is skipped, and the store still moves to the settings view.
        if (m_handlers.showWindow)
            m_handlers.showWindow();
        m_store.navigate(ViewID::Settings);
    });
    connect(m_quit, &QAction::triggered, this, [this] {
        if (m_handlers.quit)
            m_handlers.quit();
    });

    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_tray = std::make_unique<QSystemTrayIcon>();
        // QSystemTrayIcon does not own its context menu; m_tray is declared after m_menu and so is
        // destroyed before it.
        m_tray->setContextMenu(&m_menu);
        m_tray->setToolTip(AppInfo::name());
    }
    connect(&m_store, &StateStore::stateChanged, this, [this] { refresh(); });
    // Fills the items, which were created without text, and sets the icon before the tray shows
    // it.
    refresh();
    if (m_tray)
        m_tray->show();
}

TrayMenu::~TrayMenu() = default;

void TrayMenu::refresh()
{
    m_model = trayMenuModel(m_store.state(), m_store.canStart());
    m_status->setText(menuText(m_model.status));
    m_theme->setVisible(m_model.theme.has_value());
    m_theme->setText(menuText(m_model.theme.value_or(QString())));
    m_showWindow->setText(menuText(m_model.showWindow));
    m_session->setText(menuText(m_model.session));
    m_session->setEnabled(m_model.sessionEnabled);
    m_settings->setText(menuText(m_model.settings));
    m_quit->setText(menuText(m_model.quit));
    updateIcon();
}

void TrayMenu::sessionChosen()
{
    // The item follows the state it was built from; a change since then refreshed it already.
    if (m_model.sessionCommand == TraySessionCommand::End) {
        m_store.terminateFocus();
        return;
    }
    // Copied, so the arguments do not refer into the store's state while startFocus() works on it.
    const FocusConfig config = m_store.state().focusConfig;
    m_store.startFocus(trayStartSeconds(config), config.mode, config.theme, config.protection);
}

void TrayMenu::updateIcon()
{
    // m_iconActive starts empty and so differs from both true and false: the first refresh sets
    // the icon, later ones only when the flag flips, not for each new remaining time.
    if (!m_tray || m_iconActive == m_model.activeIcon)
        return;
    m_iconActive = m_model.activeIcon;
    // The tray sits on the desktop's panel, so the shield takes the desktop's text colour.
    m_tray->setIcon(trayShieldIcon(m_model.activeIcon, QGuiApplication::palette().color(QPalette::WindowText)));
}

} // namespace tolvane
