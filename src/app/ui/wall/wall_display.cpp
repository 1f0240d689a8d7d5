/*
 * Derives the wall's display values from a payload and the app state in one pass. The session
 * flags come first, because the badge, the mode label and the choice of actions rest on them.
 */
#include "ui/wall/wall_display.h"

#include "base/text.h"
#include "model/app_info.h"

#include <algorithm>

namespace tolvane {

WallDisplay WallDisplay::of(const WallPayload& wall, const AppState& state)
{
    const FocusSession& session = state.focusSession;
    const Settings& settings = state.settings;
    WallDisplay d;
    d.isSite = wall.kind == BlockKind::Website;
    d.active = session.isActive();
    // Both flags need an active session, so what an ended one left behind cannot lock the wall.
    d.forced = d.active && session.forced;
    // The session's own `locked` field is not consulted.
    d.locked = d.active && (session.forced || session.protection == ProtectionLevel::Strict);
    // The amount is paid, in simulation, as a whole number of yuan: never nothing or less.
    d.penalty = std::max<qint64>(1, settings.penalty);
    d.systemLine = AppInfo::name() + QStringLiteral(" · 拦截");
    d.badge = d.locked ? QStringLiteral("锁定") : QStringLiteral("已拦截");
    // Only a website takes the title from the settings; an application's is fixed.
    if (!d.isSite)
        d.title = QStringLiteral("应用已被拦截");
    else
        d.title = settings.wallMessage.isEmpty() ? QStringLiteral("访问已被拦截")
                                                 : leftGraphemes(settings.wallMessage, maxTitleLength);
    d.targetLine = QStringLiteral("「") + wall.label +
                   (d.isSite ? QStringLiteral("」 在专注期间不可访问") : QStringLiteral("」 在专注期间已被拦截"));
    // A subtitle of nothing but whitespace stays unset; any other is shown untrimmed, up to the
    // limit.
    if (!trimWhitespace(settings.wallSubtitle).isEmpty())
        d.subtitle = leftGraphemes(settings.wallSubtitle, maxSubtitleLength);
    d.modeLabel = d.active ? label(session.mode) : QStringLiteral("—");
    if (!d.locked)
        d.actions = Actions::Release;
    else
        d.actions = d.forced ? Actions::Penalty : Actions::BackOnly;
    return d;
}

} // namespace tolvane
