#include "transfer/export_bundle.h"

#include "base/iso_date.h"
#include "base/keyed_reader.h"

namespace tolvane {

bool ExportBundle::isEmpty() const
{
    return !settings && !focusConfig && !blocklist && !themes && !schedules && !stats;
}

std::optional<ExportBundle> ExportBundle::fromJson(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    const KeyedReader reader(json.toObject());

    const auto version = reader.required<qint64>("version");
    const auto exportedAtText = reader.required<QString>("exportedAt");
    const auto appVersion = reader.required<QString>("appVersion");
    const auto sections = reader.required<std::vector<TransferSection>>("sections");
    if (!version || !exportedAtText || !appVersion || !sections)
        return std::nullopt;
    const auto exportedAt = parseIsoDate(*exportedAtText);
    if (!exportedAt)
        return std::nullopt;

    const auto settings = reader.optional<Settings>("settings");
    const auto focusConfig = reader.optional<FocusConfig>("focusConfig");
    const auto blocklist = reader.optional<Blocklist>("blocklist");
    const auto themes = reader.optional<QStringList>("themes");
    const auto schedules = reader.optional<std::vector<FocusSchedule>>("schedules");
    const auto stats = reader.optional<StatsSnapshot>("stats");
    if (!settings || !focusConfig || !blocklist || !themes || !schedules || !stats)
        return std::nullopt;

    ExportBundle bundle;
    bundle.version = *version;
    bundle.exportedAt = *exportedAt;
    bundle.appVersion = *appVersion;
    bundle.sections = *sections;
    bundle.settings = *settings;
    bundle.focusConfig = *focusConfig;
    bundle.blocklist = *blocklist;
    bundle.themes = *themes;
    bundle.schedules = *schedules;
    bundle.stats = *stats;
    return bundle;
}

QJsonObject ExportBundle::toJson() const
{
    return KeyedWriter()
        .set("version", version)
        .set("exportedAt", formatIsoDate(exportedAt))
        .set("appVersion", appVersion)
        .set("sections", sections)
        .set("settings", settings)
        .set("focusConfig", focusConfig)
        .set("blocklist", blocklist)
        .set("themes", themes)
        .set("schedules", schedules)
        .set("stats", stats)
        .object();
}

} // namespace tolvane
