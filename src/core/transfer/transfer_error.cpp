/*
 * Turns a TransferError into the text the user reads: description picks the sentence by kind, and
 * toast puts the failure prefix in front except for an active session. The version goes into the
 * text for TooNew alone, and the part for UnreadablePart alone.
 */
#include "transfer/transfer_error.h"

#include "base/size_limits.h"

namespace tolvane {

QString TransferError::description() const
{
    switch (kind) {
    case Kind::TooNew:
        return QStringLiteral("文件版本（v") + QString::number(version) + QStringLiteral("）高于当前应用支持的版本。");
    case Kind::Unreadable:
        return QStringLiteral("文件无法读取。");
    case Kind::FileTooLarge:
        // Integer division gives whole MiB: 16777216 bytes reads as 16, and a fraction would be
        // cut off.
        return QStringLiteral("文件大于 ") + QString::number(SizeLimits::exportFileBytes / (1024 * 1024)) +
               QStringLiteral(" MiB。");
    case Kind::NotAnExport:
        return QStringLiteral("这不是「澄·境」导出的配置文件。");
    case Kind::Empty:
        return QStringLiteral("文件中没有任何可导入的内容。");
    case Kind::SessionActive:
        return QStringLiteral("专注进行中，无法导入配置");
    case Kind::TooLarge:
        return QStringLiteral("导入后的配置过大，无法保存。");
    case Kind::BlocklistLocked:
        return QStringLiteral("黑名单已锁定，请先在黑名单页输入解锁密码。");
    case Kind::StatsNotSaved:
        return QStringLiteral("统计数据未能保存，未导入任何内容。");
    case Kind::StateNotSaved:
        return QStringLiteral("配置未能保存，未导入任何内容。");
    case Kind::DiskFull:
        return QStringLiteral("磁盘已满，未导入任何内容。");
    case Kind::UnreadablePart:
        return QStringLiteral("「") + label(part.section) + QStringLiteral("」中的 ") + part.member +
               QStringLiteral(" 无法读取，未导入任何内容。");
    }
    // Reached only with a value outside the enumeration. Without a default case, compilers can
    // warn when a new kind has no text.
    return {};
}

QString TransferError::toast() const
{
    if (kind == Kind::SessionActive)
        return description();
    return QStringLiteral("导入失败：") + description();
}

} // namespace tolvane
