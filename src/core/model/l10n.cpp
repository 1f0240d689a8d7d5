/*
 * Holds the notification and duration texts as UTF-8 literals, one row per key with both languages
 * side by side, and turns them into a map from locale to key to text on the first call of table().
 * Placeholders in braces, such as {minutes}, are copied as they stand; nothing here fills them in.
 */
#include "model/l10n.h"

namespace tolvane::L10n {
namespace {

struct Row {
    const char* key;
    const char* zhHans;
    const char* en;
};

// Both languages of a row carry the same placeholders, so one set of values fits either text; keep
// them equal when editing.
constexpr Row rows[] = {
    {"notify.sessionStart.title", "专注开始", "Focus started"},
    {"notify.sessionStart.body", "{mode} · {minutes} 分钟，黑名单已生效。",
     "{mode} · {minutes} minutes. The blocklist is live."},
    {"notify.sessionStart.bodyNoDuration", "{mode} 已开始，黑名单已生效。",
     "{mode} is running. The blocklist is live."},
    {"notify.sessionEnd.title", "专注结束", "Focus finished"},
    {"notify.sessionEnd.body", "本次专注 {duration}，可以休息一下了。", "You focused for {duration}. Take a break."},
    {"notify.sessionEnd.bodyNoDuration", "本次专注已结束。", "This focus session has ended."},
    {"notify.blocked.title", "已拦截", "Blocked"},
    {"notify.blocked.body", "{what} 已被拦截。", "{what} was blocked."},
    {"notify.blocked.bodyWithSuppressed", "{what} 已被拦截（另有 {count} 次未提示）。",
     "{what} was blocked ({count} more since the last notice)."},
    {"notify.tamper.title", "检测到异常", "Something changed"},
    {"notify.tamper.bodyNoReason", "本次会话期间检测到系统更改。", "A system change was detected during this session."},
    {"notify.unlockFailed.title", "解锁失败", "Unlock failed"},
    {"notify.unlockFailed.bodyNoReason", "解锁未成功。", "The unlock did not go through."},
    {"notify.mode.frozen", "冻结模式", "Frozen mode"},
    {"notify.mode.exit", "退出模式", "Exit mode"},
    {"duration.zero", "不到一分钟", "less than a minute"},
    {"duration.underMinute", "不到一分钟", "less than a minute"},
    {"duration.minutes", "{count} 分钟", "{count} min"},
    {"duration.hours", "{count} 小时", "{count} h"},
    {"duration.hoursMinutes", "{hours} 小时 {minutes} 分", "{hours} h {minutes} min"},
    {"duration.days", "{count} 天", "{count} d"},
    {"duration.daysHours", "{days} 天 {hours} 小时", "{days} d {hours} h"},
};

Table buildTable()
{
    Table result;
    for (const Row& row : rows) {
        // operator[] creates a locale's inner map at the first row. emplace keeps an existing
        // entry, so a key repeated in rows would silently leave its later texts unused.
        result[Locale::ZhHans].emplace(QString::fromUtf8(row.key), QString::fromUtf8(row.zhHans));
        result[Locale::En].emplace(QString::fromUtf8(row.key), QString::fromUtf8(row.en));
    }
    return result;
}

} // namespace

const Table& table()
{
    // A function-local static is initialised once even if threads race on the first call, and the
    // returned reference stays valid until static destruction at exit.
    static const Table instance = buildTable();
    return instance;
}

} // namespace tolvane::L10n
