/*
 * Builds the preset site groups once, on the first call of all(), and looks them up by id. The
 * vector's order is the order in which callers get the groups.
 */
#include "model/quick_groups.h"

namespace tolvane {
namespace {

QStringList sites(const char* spaceSeparated)
{
    // split keeps empty parts, so a doubled space would yield an empty host name. Adjacent
    // literals are joined without a gap, so a line that continues needs its final space: without
    // it "instagram.com" and "reddit.com" would become one name.
    return QString::fromLatin1(spaceSeparated).split(u' ');
}

} // namespace

const std::vector<QuickGroup>& QuickGroups::all()
{
    static const std::vector<QuickGroup> groups{
        {QStringLiteral("social"), QStringLiteral("社交网络"),
         sites("weibo.com douban.com tieba.baidu.com xiaohongshu.com twitter.com facebook.com instagram.com "
               "reddit.com")},
        {QStringLiteral("video"), QStringLiteral("视频娱乐"),
         sites("bilibili.com douyin.com iqiyi.com youku.com youtube.com netflix.com twitch.tv")},
        {QStringLiteral("game"), QStringLiteral("游戏"),
         sites("steampowered.com epicgames.com 4399.com 17173.com taptap.cn nga.cn")},
        {QStringLiteral("shopping"), QStringLiteral("购物电商"),
         sites("taobao.com tmall.com jd.com pinduoduo.com amazon.com smzdm.com")},
        {QStringLiteral("news"), QStringLiteral("新闻资讯"),
         sites("toutiao.com news.qq.com news.163.com sina.com.cn thepaper.cn")},
        {QStringLiteral("adult"), QStringLiteral("成人内容"),
         sites("pornhub.com xvideos.com xnxx.com xhamster.com onlyfans.com")},
    };
    return groups;
}

// Compares ids exactly, case included, and returns a copy of the group, or no value for an unknown
// id.
std::optional<QuickGroup> QuickGroups::group(const QString& id)
{
    for (const QuickGroup& candidate : all()) {
        if (candidate.id == id)
            return candidate;
    }
    return std::nullopt;
}

} // namespace tolvane
