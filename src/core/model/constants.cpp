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
    static const QStringList list{
        QStringLiteral("WeChat.exe"),       QStringLiteral("WeChat.app"),   QStringLiteral("Bilibili.exe"),
        QStringLiteral("Bilibili.app"),     QStringLiteral("DingTalk.exe"), QStringLiteral("TencentMeeting.exe"),
        QStringLiteral("Steam.exe"),        QStringLiteral("Discord.app"),  QStringLiteral("QQ.exe"),
        QStringLiteral("NetEaseMusic.exe"),
    };
    return list;
}

} // namespace tolvane
