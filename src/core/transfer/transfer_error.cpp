#include "transfer/transfer_error.h"

namespace tolvane {

QString TransferError::description() const
{
    switch (kind) {
    case Kind::TooNew:
        return QStringLiteral("文件版本（v") + QString::number(version) + QStringLiteral("）高于当前应用支持的版本。");
    case Kind::Unreadable:
        return QStringLiteral("文件无法读取。");
    case Kind::NotAnExport:
        return QStringLiteral("这不是「澄·境」导出的配置文件。");
    case Kind::Empty:
        return QStringLiteral("文件中没有任何可导入的内容。");
    case Kind::SessionActive:
        return QStringLiteral("专注进行中，无法导入配置");
    }
    return {};
}

} // namespace tolvane
