/*
 * Joins a fixed Chinese phrase with the failure's message, which is a file path for
 * UnprotectedSource. NotBundled ignores the message and names the build script instead, as
 * UnprotectedSource does too.
 */
#include "helperlink/helper_install_error.h"

namespace tolvane {

QString HelperInstallError::buildScript()
{
    return QStringLiteral("scripts/install");
}

QString HelperInstallError::description() const
{
    switch (kind) {
    case Kind::InstallFailed:
        return QStringLiteral("安装失败：") + message;
    case Kind::UninstallFailed:
        return QStringLiteral("移除失败：") + message;
    case Kind::NotBundled:
        return QStringLiteral("当前构建未包含特权助手，请先运行 ") + buildScript() + QStringLiteral("。");
    case Kind::UnprotectedSource:
        return QStringLiteral("特权助手只能从已安装的程序中安装：") + message +
               QStringLiteral(" 不归 root 所有或可被他人修改。请先运行 ") + buildScript() +
               QStringLiteral(" 安装本程序。");
    }
    // Reached only by a value outside the enumeration.
    return {};
}

} // namespace tolvane
