/*
 * Turns an export bundle into JSON and back. Reading tells a part that is absent, which is
 * allowed, from one that cannot be read, which refuses the whole bundle. Members that merely fell
 * back to a default do not refuse it; the first such part and member are noted in the bundle
 * instead. Those notes and the count of unreadable events come from reading and are not written
 * out.
 */
#include "transfer/export_bundle.h"

#include "base/iso_date.h"
#include "base/keyed_reader.h"

namespace tolvane {

// Only the parts count: a bundle with a version, a date and listed sections is still empty if it
// carries none of them.
bool ExportBundle::isEmpty() const
{
    return !settings && !focusConfig && !blocklist && !themes && !schedules && !stats;
}

namespace {

// Reads one part as the strict top level asks, and notes the first part in which a member had to fall
// back to its default.
class PartReader {
public:
    explicit PartReader(const QJsonObject& object)
        : m_reader(object)
    {
    }

    // The outer optional is empty when the part cannot be read, the inner one when the part is
    // absent.
    template <class T>
    std::optional<std::optional<T>> read(const char* key, TransferSection section)
    {
        // Must exist before the part is read, as it counts the fallbacks that happen from here on.
        const FallbackWatch watch;
        std::optional<std::optional<T>> part = m_reader.optional<T>(QString::fromLatin1(key));
        noteLosses(watch, section);
        return part;
    }

    std::optional<std::optional<StatsSnapshot>> readStats(qint64& unreadableEvents)
    {
        const FallbackWatch watch;
        const QJsonValue value = m_reader.object().value(QStringLiteral("stats"));
        std::optional<std::optional<StatsSnapshot>> part = std::optional<StatsSnapshot>();
        if (!value.isUndefined() && !value.isNull()) {
            std::optional<StatsSnapshot> stats = StatsSnapshot::fromJson(value, unreadableEvents);
            // The failure has to become an empty outer optional. Assigning `stats` directly would
            // fill the outer one with an empty inner one, which means absent.
            part = stats ? std::optional<std::optional<StatsSnapshot>>(std::move(stats)) : std::nullopt;
        }
        noteLosses(watch, TransferSection::Stats);
        return part;
    }

    const KeyedReader& reader() const { return m_reader; }
    const std::optional<UnreadableMember>& unreadable() const { return m_unreadable; }

private:
    void noteLosses(const FallbackWatch& watch, TransferSection section)
    {
        // The first loss is kept, so the order of the reads in fromJson decides which one is
        // reported.
        if (watch.count() > 0 && !m_unreadable)
            m_unreadable = UnreadableMember{section, watch.firstMember()};
    }

    KeyedReader m_reader;
    std::optional<UnreadableMember> m_unreadable;
};

} // namespace

std::optional<ExportBundle> ExportBundle::fromJson(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    PartReader parts(json.toObject());
    const KeyedReader& reader = parts.reader();

    const auto version = reader.required<qint64>("version");
    const auto exportedAtText = reader.required<QString>("exportedAt");
    const auto appVersion = reader.required<QString>("appVersion");
    const auto sections = reader.required<std::vector<TransferSection>>("sections");
    if (!version || !exportedAtText || !appVersion || !sections)
        return std::nullopt;
    const auto exportedAt = parseIsoDate(*exportedAtText);
    if (!exportedAt)
        return std::nullopt;

    ExportBundle bundle;
    const auto settings = parts.read<Settings>("settings", TransferSection::Settings);
    const auto focusConfig = parts.read<FocusConfig>("focusConfig", TransferSection::FocusConfig);
    const auto themes = parts.read<QStringList>("themes", TransferSection::FocusConfig);
    const auto blocklist = parts.read<Blocklist>("blocklist", TransferSection::Blocklist);
    const auto schedules = parts.read<std::vector<FocusSchedule>>("schedules", TransferSection::Schedules);
    // Writes its count straight into the bundle, which is therefore created before the parts are
    // read.
    const auto stats = parts.readStats(bundle.unreadableEvents);
    // These tests see the outer optionals only, so an absent part passes and stays empty in the
    // bundle.
    if (!settings || !focusConfig || !blocklist || !themes || !schedules || !stats)
        return std::nullopt;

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
    bundle.unreadable = parts.unreadable();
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
