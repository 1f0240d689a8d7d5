/*
 * Turns the unlock mechanisms into display texts, supplies the word list for the copied phrase,
 * and carries an unlock policy to and from JSON. Reading and tidying are separate steps:
 * fromJson() takes over what the reader gives, and normalized() then brings order, repeats and
 * ranges into line. Code that relies on the limits in UnlockConstants has to go through
 * normalized() first.
 */
#include "model/unlock_policy.h"

#include "base/keyed_reader.h"

#include <algorithm>

namespace tolvane {

// The switch has no default, so a compiler can warn when a new mechanism lacks a text. A value
// outside the enumerators gives an empty string.
QString label(UnlockMechanism mechanism)
{
    switch (mechanism) {
    case UnlockMechanism::Password:
        return QStringLiteral("解锁密码");
    case UnlockMechanism::Text:
        return QStringLiteral("抄写短语");
    case UnlockMechanism::Delay:
        return QStringLiteral("等待倒计时");
    }
    return {};
}

QString detail(UnlockMechanism mechanism)
{
    switch (mechanism) {
    case UnlockMechanism::Password:
        return QStringLiteral("输入自定义密码");
    case UnlockMechanism::Text:
        return QStringLiteral("按原样抄写一段随机短语");
    case UnlockMechanism::Delay:
        return QStringLiteral("等待一段时间后才可解除");
    }
    return {};
}

const QStringList& UnlockConstants::words()
{
    // Built on the first call and kept, so the returned reference stays valid between calls. The
    // adjacent literals join into one string before the split: the blank that ends a line keeps
    // its last word apart from the next line's first.
    static const QStringList list =
        QString::fromUtf8("安静 专注 清晨 书桌 台灯 长夜 呼吸 节拍 远山 潮汐 灯塔 航向 锚点 甲板 风帆 "
                          "罗盘 石阶 松林 溪流 薄雾 霜降 惊蛰 谷雨 小满 白露 寒露 立冬 小雪 冬至 春分 "
                          "夏至 秋分 铅笔 稿纸 墨迹 草稿 章节 段落 注解 目录 齿轮 弹簧 游标 刻度 指针 "
                          "表盘 发条 轴心 陶土 窑火 釉面 刻痕 木纹 榫卯 麻绳 竹篾 低语 回声 寂静 停顿 "
                          "留白 缓慢 踏实 笃定 晨跑 拉伸 深呼吸 小睡 散步 沏茶 煮粥 晒被 诺言 习惯 界限 "
                          "取舍 取舍 克制 耐性 定力 桌角 窗台 门廊 楼梯 阁楼 阳台 走廊 后院")
            .split(u' ');
    return list;
}

UnlockPolicy UnlockPolicy::normalized() const
{
    UnlockPolicy result;
    // A default UnlockPolicy already holds Password. Without this clear, a policy of Text alone
    // would come out as Password and Text.
    result.mechanisms.clear();
    // Walking the known cases instead of the input gives the fixed order and drops repeats: Delay,
    // Text, Delay becomes Text, Delay.
    for (const UnlockMechanism mechanism : allCases<UnlockMechanism>()) {
        if (std::find(mechanisms.begin(), mechanisms.end(), mechanism) != mechanisms.end())
            result.mechanisms.push_back(mechanism);
    }
    if (result.mechanisms.empty())
        result.mechanisms.push_back(UnlockMechanism::Password);
    // Out-of-range numbers move to the nearest limit: a delay of 2 becomes 5 and one of 900
    // becomes 600.
    result.delaySeconds = std::clamp(delaySeconds, UnlockConstants::minDelaySeconds, UnlockConstants::maxDelaySeconds);
    result.textWords = std::clamp(textWords, UnlockConstants::minTextWords, UnlockConstants::maxTextWords);
    return result;
}

std::optional<UnlockPolicy> UnlockPolicy::fromJson(const QJsonValue& json)
{
    // Only a value that is no object is refused here.
    if (!json.isObject())
        return std::nullopt;
    const KeyedReader reader(json.toObject());
    const UnlockPolicy defaults;
    UnlockPolicy policy;
    policy.mechanisms = reader.value("mechanisms", defaults.mechanisms);
    policy.delaySeconds = reader.value("delaySeconds", defaults.delaySeconds);
    policy.textWords = reader.value("textWords", defaults.textWords);
    return policy;
}

QJsonObject UnlockPolicy::toJson() const
{
    return KeyedWriter()
        .set("mechanisms", mechanisms)
        .set("delaySeconds", delaySeconds)
        .set("textWords", textWords)
        .object();
}

} // namespace tolvane
