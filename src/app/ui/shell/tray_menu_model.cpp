/*
 * Derives the whole tray menu from a state and a canStart flag, touching neither widgets nor the
 * store. One branch on whether a session is active decides the status, the command and whether the
 * item is enabled.
 */
#include "ui/shell/tray_menu_model.h"

#include "model/app_info.h"
#include "model/format.h"

namespace tolvane {

TrayMenuModel trayMenuModel(const AppState& state, bool canStart)
{
    const FocusSession& session = state.focusSession;
    TrayMenuModel model;
    model.showWindow = QStringLiteral("显示主窗口");
    model.settings = QStringLiteral("设置…");
    model.quit = QStringLiteral("退出 ") + AppInfo::name();
    model.activeIcon = session.isActive();
    if (session.isActive()) {
        const QString prefix =
            session.state == FocusState::Break ? QStringLiteral("休息中 · ") : QStringLiteral("专注中 · ");
        model.status = prefix + Format::clock(session.remainingSec);
        model.theme = session.theme;
        model.sessionCommand = TraySessionCommand::End;
        // A hard-locked session keeps the End command but greys the item out, and its text says
        // why.
        model.sessionEnabled = !session.isHardLocked();
        model.session = session.isHardLocked() ? QStringLiteral("严格模式 · 无法终止") : QStringLiteral("终止本次专注");
    } else {
        model.status = QStringLiteral("当前未在专注");
        model.sessionCommand = TraySessionCommand::Start;
        model.sessionEnabled = canStart;
        model.session = QStringLiteral("开始 ") + label(state.focusConfig.mode);
    }
    return model;
}

qint64 trayStartSeconds(const FocusConfig& config)
{
    const qint64 minutes = config.mode == FocusMode::Pomodoro ? config.pomodoroMinutes : config.oneoffMinutes;
    // Widened to qint64 before multiplying; 25 minutes give 1500 seconds.
    return minutes * 60;
}

} // namespace tolvane
