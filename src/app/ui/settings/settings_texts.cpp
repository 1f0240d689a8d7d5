/*
 * Turns settings, policies and helper states into the wording and tones of the settings screen,
 * and holds a few of its rules, such as when settings are locked and how an unlock mechanism is
 * toggled. The functions keep no state and leave their arguments unchanged: callers pass values in
 * and use the returned text, tone or policy. Where several conditions hold at once, the order of
 * the tests decides which one is reported. In the hints that take strictLocked, the lock comes
 * before everything else.
 */
#include "ui/settings/settings_texts.h"

#include "base/text.h"
#include "model/app_info.h"
#include "protection/password_constants.h"
#include "protection/password_hash.h"
#include "transfer/export_bundle.h"

#include <algorithm>

namespace tolvane::SettingsTexts {
namespace {

bool contains(const std::vector<UnlockMechanism>& mechanisms, UnlockMechanism mechanism)
{
    return std::find(mechanisms.begin(), mechanisms.end(), mechanism) != mechanisms.end();
}

} // namespace

bool strictLocked(const AppState& state)
{
    // Both parts are needed: a session marked forced does not lock anything while it is Idle, and
    // one that is running locks only if forced.
    return state.focusSession.forced && state.focusSession.state != FocusState::Idle;
}

QString blacklistLockHint(bool strictLocked, bool hasPassword, bool lockBlacklist)
{
    if (strictLocked)
        return QStringLiteral("专注进行中 · 黑名单密码锁已锁定，不可修改。");
    // Tested before lockBlacklist, so without a password the hint asks for one even if the lock is
    // stored as on.
    if (!hasPassword)
        return QStringLiteral("需要先在上方设置解锁密码，否则开关没有可校验的密码。");
    return lockBlacklist ? QStringLiteral("已开启：黑名单的增删与开关都需要先输入解锁密码。")
                         : QStringLiteral("关闭时黑名单随时可改，仅专注进行中会临时锁定。");
}

QString unlockHint(bool strictLocked, const UnlockPolicy& policy)
{
    if (strictLocked)
        return QStringLiteral("专注进行中 · 解锁方式已锁定，不可修改。");
    // The sentence is built around the joined details and would have a gap after its colon for an
    // empty policy; toggledMechanism avoids that by refusing to remove the last mechanism.
    QStringList details;
    for (const UnlockMechanism mechanism : policy.mechanisms)
        details.append(detail(mechanism));
    return QStringLiteral("解除严格模式前需要：") + details.join(QStringLiteral("，")) +
           QStringLiteral("。可多选，至少保留一项。");
}

QString tamperHint(bool strictLocked, const TamperPolicy& policy)
{
    if (strictLocked)
        return QStringLiteral("专注进行中 · 反制保护已锁定，不可修改。");
    // Each flag converts to 0 or 1, so the sum is the number shown: two switches on give 2.
    const int on = int(policy.blockTaskManager) + int(policy.blockTimeChange) + int(policy.blockInstallers);
    if (on == 0)
        return QStringLiteral("关闭时只检测并记录，不会强制关闭任何程序。");
    return QStringLiteral("已开启 ") + QString::number(on) +
           QStringLiteral(" 项：会话期间相关程序会被立即关闭，未保存的内容可能丢失。仅在你自己的设备上使用。");
}

QString passwordHint(bool strictLocked)
{
    return strictLocked ? QStringLiteral("专注进行中 · 密码已锁定，不可修改。")
                        : QStringLiteral("密码由你自定义，开启严格模式后用于解锁。");
}

QString closingNote(qint64 penalty)
{
    return QStringLiteral(
               "严格模式期间会校验系统时间完整性：检测到时间被修改时，本次会话标记为异常，完成不计入专注统计。"
               "提前终止需支付罚金 ¥") +
           QString::number(penalty) + QStringLiteral("（微信 / 支付宝）。");
}

std::optional<QString> passwordDraftNotice(const QString& draft, const Settings& settings, bool hasPassword)
{
    // Measured in graphemes on what typedText returns, not on the raw draft. Lengths from 1 to
    // minLength - 1 ask for more characters; 0 is an attempt to clear the password, refused only
    // while one exists and strict mode needs it. Any other draft gets no notice.
    const qsizetype length = graphemeCount(PasswordHash::typedText(draft));
    if (length > 0 && length < PasswordConstants::minLength)
        return QStringLiteral("至少 ") + QString::number(PasswordConstants::minLength) + QStringLiteral(" 个字符");
    if (length == 0 && hasPassword && settings.strictModeNeedsPassword())
        return QStringLiteral("严格模式开启时不能清除解锁密码，请先关闭严格模式。");
    return std::nullopt;
}

UnlockPolicy toggledMechanism(const UnlockPolicy& policy, UnlockMechanism mechanism)
{
    std::vector<UnlockMechanism> mechanisms = policy.mechanisms;
    if (contains(mechanisms, mechanism)) {
        // The mechanism is in the list, so a size below 2 means it is the last one, and the policy
        // comes back unchanged. Toggling A turns {A, B} into {B}, but leaves {A} as it is.
        if (mechanisms.size() < 2)
            return policy;
        std::erase(mechanisms, mechanism);
    } else {
        mechanisms.push_back(mechanism);
    }
    // The delay and word count are passed on even if their mechanism was just removed, and
    // normalized() has the last word on the result.
    return UnlockPolicy{mechanisms, policy.delaySeconds, policy.textWords}.normalized();
}

QString helperLabel(const std::optional<HelperStatus>& status)
{
    if (!status)
        return QStringLiteral("未安装");
    // Only an installed, current helper that is stopped gets this label; one that is both stale
    // and stopped falls through to the status's own label.
    if (status->installed && !status->stale && !status->running)
        return QStringLiteral("未运行");
    return status->label();
}

Tone helperTone(const std::optional<HelperStatus>& status)
{
    if (!status || !status->installed)
        return Tone::Neutral;
    // A stale helper and a stopped one both ask for attention; success needs the helper installed,
    // current and running.
    return status->stale || !status->running ? Tone::Attention : Tone::Success;
}

QString helperInstalledToast(const HelperStatus& status)
{
    // The first failing condition is the one reported, so a helper that is both stale and stopped
    // is announced as stale.
    if (!status.installed)
        return QStringLiteral("特权助手未安装：安装后未找到它的文件");
    if (status.stale)
        return QStringLiteral("特权助手已安装，但与当前构建不一致，请修复");
    if (!status.running)
        return QStringLiteral("特权助手已安装，但服务未运行，专注仍会询问密码");
    return QStringLiteral("已安装特权助手 · 之后的专注不再询问密码");
}

QString helperRemovedToast(const HelperStatus& status)
{
    if (status.installed)
        return QStringLiteral("特权助手未移除：移除后仍找到它的文件");
    // Missing files do not prove that the service has ended, so a helper still running without
    // them gets its own message.
    if (status.running)
        return QStringLiteral("特权助手的文件已移除，但服务仍在运行");
    return QStringLiteral("已移除特权助手 · 专注将重新询问密码");
}

Tone extensionTone(const ExtensionStatus& status)
{
    // Stale comes first, so it asks for attention whatever `installed` says.
    if (status.stale)
        return Tone::Attention;
    return status.installed ? Tone::Success : Tone::Neutral;
}

QStringList exportFileFilters()
{
    // Qt takes the pattern from the parentheses, so an extension "abc" has to end up as "(*.abc)".
    return {AppInfo::name() + QStringLiteral("配置文件 (*.") + ExportBundle::fileExtension() + u')',
            QStringLiteral("所有文件 (*)")};
}

QString exportToast(std::size_t sectionCount)
{
    return QStringLiteral("已导出 ") + QString::number(sectionCount) + QStringLiteral(" 个部分");
}

QString exportTooLargeToast()
{
    return QStringLiteral("导出失败：所选内容过大，导出的文件将无法导入");
}

QString importToast(const std::vector<TransferSection>& applied, bool strictModeSwitchedOff, qint64 rulesLeftOut,
                    qint64 eventsLeftOut)
{
    QStringList labels;
    for (const TransferSection section : applied)
        labels.append(label(section));
    // Sections are listed in the order given, and each clause below is added independently. With 3
    // rules and 0 events left out, only the rules clause follows. arg() acts on its own literal,
    // not on the text gathered so far.
    QString text = QStringLiteral("已导入：") + labels.join(QStringLiteral("、"));
    if (strictModeSwitchedOff)
        text += QStringLiteral(" · 未设置解锁密码，已关闭严格模式");
    if (rulesLeftOut > 0)
        text += QStringLiteral(" · %1 条规则无法识别，未导入").arg(rulesLeftOut);
    if (eventsLeftOut > 0)
        text += QStringLiteral(" · %1 条统计记录无法读取，未导入").arg(eventsLeftOut);
    return text;
}

} // namespace tolvane::SettingsTexts
