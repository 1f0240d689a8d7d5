/*
 * Converts the statistics summary, its ranking entries and the recent blocks to and from JSON, and
 * adds up the focus minutes. Entries are strict and fail as a whole, while the summary replaces a
 * member it cannot read with a default and fails just for a value that is not an object. The two
 * ranking types share the NamedCount code and differ in the key that holds the name.
 */
#include "model/stats.h"

#include "base/identifiers.h"
#include "base/keyed_reader.h"
#include "base/named_count.h"

namespace tolvane {

std::optional<TopSite> TopSite::fromJson(const QJsonValue& json)
{
    return NamedCount::decode<TopSite>(json, QStringLiteral("pattern"));
}

QJsonObject TopSite::toJson() const
{
    return NamedCount{pattern, count}.toJson(QStringLiteral("pattern"));
}

std::optional<TopApp> TopApp::fromJson(const QJsonValue& json)
{
    return NamedCount::decode<TopApp>(json, QStringLiteral("name"));
}

QJsonObject TopApp::toJson() const
{
    return NamedCount{name, count}.toJson(QStringLiteral("name"));
}

RecentBlock RecentBlock::create(const QString& label, BlockKind kind, const QString& time)
{
    // The new id keeps two blocks with the same label, kind and time distinct under operator==.
    return RecentBlock{newUuidText(), label, kind, time};
}

std::optional<RecentBlock> RecentBlock::fromJson(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    const KeyedReader reader(json.toObject());
    const auto id = reader.required<QString>("id");
    const auto label = reader.required<QString>("label");
    const auto kind = reader.required<BlockKind>("kind");
    const auto time = reader.required<QString>("time");
    if (!id || !label || !kind || !time)
        return std::nullopt;
    return RecentBlock{*id, *label, *kind, *time};
}

QJsonObject RecentBlock::toJson() const
{
    return KeyedWriter().set("id", id).set("label", label).set("kind", kind).set("time", time).object();
}

qint64 Stats::totalFocusMinutes() const
{
    quint64 sum = 0; // sums of numbers read from files may wrap, but must not be undefined
    // Unsigned wrapping still gives the right sum for negative entries: 30 and -10 add up to 20.
    for (const qint64 minutes : focusMinutes)
        sum += quint64(minutes);
    return qint64(sum);
}

std::optional<Stats> Stats::fromJson(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    const KeyedReader reader(json.toObject());
    // Supplies the fallbacks, so they follow the field initialisers: without "weekly" the result
    // has seven zeros.
    const Stats d;
    Stats s;
    s.todayBlocks = reader.value("todayBlocks", d.todayBlocks);
    s.todaySavedMin = reader.value("todaySavedMin", d.todaySavedMin);
    s.blockRate = reader.value("blockRate", d.blockRate);
    s.weekly = reader.value("weekly", d.weekly);
    s.focusMinutes = reader.value("focusMinutes", d.focusMinutes);
    s.topSites = reader.value("topSites", d.topSites);
    s.topApps = reader.value("topApps", d.topApps);
    return s;
}

// The keys must match those in fromJson(). A mismatch would not fail there but quietly load the
// default.
QJsonObject Stats::toJson() const
{
    return KeyedWriter()
        .set("todayBlocks", todayBlocks)
        .set("todaySavedMin", todaySavedMin)
        .set("blockRate", blockRate)
        .set("weekly", weekly)
        .set("focusMinutes", focusMinutes)
        .set("topSites", topSites)
        .set("topApps", topApps)
        .object();
}

} // namespace tolvane
