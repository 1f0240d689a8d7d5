#include "model/constants.h"

namespace tolvane {

const QStringList& Constants::dayNames()
{
    static const QStringList names = QString::fromUtf8("日 一 二 三 四 五 六").split(u' ');
    return names;
}

const QStringList& Constants::weekOrder()
{
    static const QStringList names = QString::fromUtf8("一 二 三 四 五 六 日").split(u' ');
    return names;
}

const std::vector<Constants::Shortcut>& Constants::shortcuts()
{
    static const std::vector<Shortcut> list{
        {QStringLiteral("Ctrl+,"), QStringLiteral("设置")},
        {QStringLiteral("Ctrl+1"), QStringLiteral("切换到专注")},
        {QStringLiteral("Ctrl+2"), QStringLiteral("切换到黑名单")},
        {QStringLiteral("Ctrl+3"), QStringLiteral("切换到统计")},
        {QStringLiteral("Ctrl+4"), QStringLiteral("切换到设置")},
    };
    return list;
}

const QStringList& Constants::suggestedProcesses()
{
    // The executables of the Linux builds (or, without one, of the common Linux client) of the
    // applications users block most, in the order they are offered. The process monitor ignores case and
    // an extension, so a name from another system stops the Linux program only where it differs from
    // that program's file in nothing else ("WeChat.exe" stops `wechat`).
    static const QStringList list{
        QStringLiteral("wechat"),   QStringLiteral("bilibili"),
        QStringLiteral("dingtalk"), QStringLiteral("wemeetapp"),
        QStringLiteral("steam"),    QStringLiteral("discord"),
        QStringLiteral("qq"),       QStringLiteral("netease-cloud-music"),
    };
    return list;
}

} // namespace tolvane
